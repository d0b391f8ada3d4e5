// Collects the windows' debug lines (qDebug and friends) while it lives, and
// still passes them on to the handler that was installed before.
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class QtLogCapture {
 public:
  QtLogCapture() {
    active() = this;
    previous_ = qInstallMessageHandler(&QtLogCapture::handle);
  }
  ~QtLogCapture() {
    qInstallMessageHandler(previous_);
    active() = nullptr;
  }
  QtLogCapture(const QtLogCapture &) = delete;
  QtLogCapture &operator=(const QtLogCapture &) = delete;

  QStringList lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
  }
  bool has(const QString &line) const { return lines().contains(line); }
  void clear() {
    QMutexLocker lock(&mutex_);
    lines_.clear();
  }

 private:
  static QtLogCapture *&active() {
    static QtLogCapture *capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    QtLogCapture *capture = active();
    if (!capture) return;
    {
      QMutexLocker lock(&capture->mutex_);
      capture->lines_.append(message);
    }
    if (capture->previous_) capture->previous_(type, context, message);
  }

  mutable QMutex mutex_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace testsupport
