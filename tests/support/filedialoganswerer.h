// Answers the open-file dialogs that open while it lives, from a timer, with
// the answers queued: a path to choose, or an empty one to cancel.
#pragma once

#include <QApplication>
#include <QFileDialog>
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
  // The captions and filters of the dialogs answered, in order.
  const QStringList &captions() const { return captions_; }
  const QStringList &filters() const { return filters_; }

 private:
  void answerShownDialogs() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
      auto *dialog = qobject_cast<QFileDialog *>(window);
      if (!dialog || !dialog->isVisible() || dialog == lastAnswered_ || answers_.isEmpty()) continue;
      lastAnswered_ = dialog;
      captions_.append(dialog->windowTitle());
      filters_.append(dialog->nameFilters().join(";;"));
      const QString path = answers_.takeFirst();
      if (path.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(path);
        dialog->accept();
      }
    }
  }

  QTimer timer_;
  QStringList answers_;
  QStringList captions_;
  QStringList filters_;
  QPointer<QFileDialog> lastAnswered_;
};

}  // namespace testsupport
