#include "windowlayer/filedialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QScreen>
#include <algorithm>

namespace {

// What a window manager's title bar takes beside the title: the window's
// icon and its buttons.
constexpr int kTitleBarRoom = 160;

// Widens dialog, as it is shown, to what its combo boxes (the folder it is
// in, its file types) and its title need, within the screen's free room.
class FitWhenShown : public QObject {
 public:
  explicit FitWhenShown(QFileDialog *dialog) : QObject(dialog), dialog(dialog) { dialog->installEventFilter(this); }

 protected:
  // The dialog's widgets are laid out by now and not yet on the screen.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == dialog && event->type() == QEvent::Show) {
      dialog->removeEventFilter(this);
      fit();
    }
    return false;
  }

 private:
  void fit() const {
    int wanted = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + kTitleBarRoom;
    // A combo box grows as much as its window does.
    for (const QComboBox *combo : dialog->findChildren<QComboBox *>())
      if (combo->isVisibleTo(dialog))
        wanted = std::max(wanted, dialog->width() + combo->sizeHint().width() - combo->width());
    const QRect room = dialog->screen()->availableGeometry();
    wanted = std::min(wanted, room.width());
    if (wanted <= dialog->width()) return;
    // Grown on both sides, and kept on the screen.
    QRect frame = dialog->geometry();
    frame.adjust(-(wanted - frame.width()) / 2, 0, 0, 0);
    frame.setWidth(wanted);
    if (frame.right() > room.right()) frame.moveRight(room.right());
    if (frame.left() < room.left()) frame.moveLeft(room.left());
    dialog->setGeometry(frame);
  }

  QFileDialog *dialog;
};

QString run(QFileDialog &dialog) {
  new FitWhenShown(&dialog);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

}  // namespace

QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder, const QString &filter) {
  QFileDialog dialog(parent, caption, folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return run(dialog);
}

QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &start, const QString &filter) {
  QFileDialog dialog(parent, caption, start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return run(dialog);
}

QString chooseFolder(QWidget *parent, const QString &caption, const QString &folder) {
  QFileDialog dialog(parent, caption, folder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return run(dialog);
}
