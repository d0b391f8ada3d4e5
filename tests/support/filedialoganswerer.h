// Answers the open-file dialogs that open while it lives, from a timer, with
// the answers queued: a path to choose, or an empty one to cancel.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace testsupport {

class FileDialogAnswerer : public QObject {
 public:
  FileDialogAnswerer() {
    connect(&timer_, &QTimer::timeout, this, &FileDialogAnswerer::answerShownDialogs);
    timer_.start(20);
  }

  void choose(const QString &path) { answers_.append(path); }
  void cancel() { answers_.append(QString()); }
  // The captions, filters and starting folders of the dialogs answered, in order.
  const QStringList &captions() const { return captions_; }
  const QStringList &filters() const { return filters_; }
  const QStringList &folders() const { return folders_; }

 private:
  void answerShownDialogs() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<QFileDialog *>(window);
      if (!dialog || !dialog->isVisible()) continue;
      if (dialog != answering_) {
        if (answers_.isEmpty()) continue;
        answering_ = dialog;
        path_ = answers_.takeFirst();
        captions_.append(dialog->windowTitle());
        filters_.append(dialog->nameFilters().join(";;"));
        folders_.append(dialog->directory().absolutePath());
      }
      // Again at each turn until it closes: a dialog still reading its
      // folder takes no selection yet.
      if (path_.isEmpty()) {
        dialog->reject();
      } else {
        // As typed into the file name field, which the dialog takes before
        // any selection in its list.
        if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit")) name->setText(path_);
        // QFileDialog's own accept (it checks the file) is reached through
        // QDialog's public one.
        static_cast<QDialog *>(dialog)->accept();
      }
    }
  }

  QTimer timer_;
  QStringList answers_;
  QStringList captions_;
  QStringList filters_;
  QStringList folders_;
  QPointer<QFileDialog> answering_;
  QString path_;
};

}  // namespace testsupport
