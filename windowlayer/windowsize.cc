/*
 * Saves a window's size in QSettings whenever it is hidden and restores it on the next
 * rememberWindowSize() call for that class.
 */
#include "windowlayer/windowsize.h"

#include <QEvent>
#include <QSettings>
#include <QSize>
#include <QWidget>

namespace {

// Windows of the same class share one entry.
QString keyOf(const QWidget *window) {
  return QStringLiteral("windows/%1/size").arg(QLatin1String(window->metaObject()->className()));
}

class SizeKeeper : public QObject {
 public:
  explicit SizeKeeper(QWidget *window) : QObject(window) { window->installEventFilter(this); }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Hide) {
      auto *window = static_cast<QWidget *>(watched);
      QSettings().setValue(keyOf(window), window->size());
    }
    return false;
  }
};

}  // namespace

void rememberWindowSize(QWidget *window) {
  const QSize size = QSettings().value(keyOf(window)).toSize();
  // With nothing stored the size is invalid, and the window keeps its own.
  if (size.isValid()) window->resize(size);
  // Owned by the window as its child.
  new SizeKeeper(window);
}
