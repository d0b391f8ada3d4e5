/*
 * Each remember function reads a stored value and applies it if usable, then attaches a Keeper
 * that writes the current value at every hide. Restore and save meet only in the key from keyOf,
 * so windows of one class share an entry and the last hidden wins. QSettings needs the
 * application's names set beforehand.
 */
#include "windowlayer/windowsize.h"

#include <QEvent>
#include <QSettings>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <utility>

namespace {

QString keyOf(const QWidget *window, const char *what) {
  return QStringLiteral("windows/%1/%2").arg(QLatin1String(window->metaObject()->className()), QLatin1String(what));
}

// Writes what the window is as it hides.
class Keeper : public QObject {
 public:
  Keeper(QWidget *window, const char *what, std::function<QVariant(const QWidget *)> read)
      : QObject(window), what(what), read(std::move(read)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Hide) {
      auto *window = static_cast<QWidget *>(watched);
      QSettings().setValue(keyOf(window, what), read(window));
    }
    return false;
  }

 private:
  // Not copied, so it must outlive the window; the callers pass string literals.
  const char *what;
  std::function<QVariant(const QWidget *)> read;
};

}  // namespace

void rememberWindowSize(QWidget *window) {
  const QSize size = QSettings().value(keyOf(window, "size")).toSize();
  // With nothing stored, toSize gives an invalid size and the window keeps its own.
  if (size.isValid()) window->resize(size);
  new Keeper(window, "size", [](const QWidget *w) { return QVariant(w->size()); });
}

void rememberWindowPosition(QWidget *window) {
  const QVariant kept = QSettings().value(keyOf(window, "position"));
  if (kept.isValid() && QGuiApplication::screenAt(kept.toPoint())) window->move(kept.toPoint());
  new Keeper(window, "position", [](const QWidget *w) { return QVariant(w->pos()); });
}

void rememberColumnWidths(QWidget *window, QHeaderView *header) {
  const QByteArray kept = QSettings().value(keyOf(window, "columns")).toByteArray();
  if (!kept.isEmpty()) header->restoreState(kept);
  // The lambda holds header by pointer, so header must still exist whenever window hides.
  new Keeper(window, "columns", [header](const QWidget *) { return QVariant(header->saveState()); });
}

void centreOn(QWidget *window, const QWidget *over) {
  const QRect frame = over->frameGeometry();
  // For a 200x100 frame the subtracted centre is (99, 49): centred on (499, 399), it moves to
  // (400, 350).
  window->move(frame.center() - QRect(QPoint(), window->frameGeometry().size()).center());
}
