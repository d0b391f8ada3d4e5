// The pool workers a window starts and their way back to it. The window and
// the wait hook it gives to CameraWindows share this holder, so the hook can
// still wait once the window is gone.
//
// A worker hands its result back by a zero-delay single-shot call bound to the
// window. It posts that call under the holder's lock, and the window's
// destructor takes the same lock to say it is going: so a call is either
// posted while the window still exists (and dropped by Qt if the window is
// deleted before it runs) or not posted at all. Workers never wait for the
// interface thread, so waiting for them there cannot deadlock.
#pragma once

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <QtConcurrent>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DialogWorkers : public std::enable_shared_from_this<DialogWorkers> {
 public:
  explicit DialogWorkers(QObject *window) : window(window) {}

  // Runs work on the global thread pool and hands its result to deliver on
  // the window's thread. A result that can no longer reach the window is
  // dropped; so is everything when work raises (the line "worker failed:").
  // Interface thread only.
  template <typename Work, typename Deliver>
  void start(Work work, Deliver deliver) {
    std::shared_ptr<DialogWorkers> self = shared_from_this();
    QFuture<void> future = QtConcurrent::run([self, work = std::move(work), deliver = std::move(deliver)] {
      try {
        auto result = work();
        self->handBack([deliver, result = std::move(result)] { deliver(result); });
      } catch (...) {
        logWorkerFailure();
      }
    });
    forgetFinished();
    futures.push_back(future);
  }

  // Called by the window's destructor: nothing reaches the window afterwards.
  void windowGone();
  // False once the window is gone: a worker may skip the rest of its work.
  bool windowAlive() const;
  // Returns once every worker started here has ended. Interface thread only.
  void waitForAll();
  // waitForAll as a hook that keeps this holder alive (for CameraWindows).
  std::function<void()> waitHook() {
    return [self = shared_from_this()] { self->waitForAll(); };
  }

 private:
  void handBack(std::function<void()> call);
  // Inside a catch block only.
  static void logWorkerFailure();
  void forgetFinished();

  mutable std::mutex mutex;
  QObject *window;  // null once the window is gone
  std::vector<QFuture<void>> futures;
};
