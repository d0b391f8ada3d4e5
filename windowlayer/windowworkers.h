// The pool workers a window starts and their way back to it. The window and
// the wait hook it gives to CameraWindows share this holder, so the hook can
// still wait once the window is gone.
//
// Everything that passes between the interface thread and a worker (the
// work, its result, the end of the work) passes through the holder's own
// lock; Qt carries only the wake-ups (a task of the global pool, a queued
// call of the mailbox), with nothing of ours in them. So the order of every
// hand-over is one that ThreadSanitizer can see, also with a Qt built without
// it. A result reaches the window only while the window exists: the window's
// destructor takes the same lock to say it is going, and the mailbox goes
// with the window. Workers never wait for the interface thread, so waiting
// for them there cannot deadlock.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class WindowWorkers : public std::enable_shared_from_this<WindowWorkers> {
  struct Passkey {};

 public:
  // On the window's thread, in the window's constructor.
  static std::shared_ptr<WindowWorkers> create(QObject *window);
  explicit WindowWorkers(Passkey) {}

  // Runs work on the global thread pool and hands its result to deliver on
  // the window's thread. A result that can no longer reach the window is
  // dropped; so is everything when work raises (the line "worker failed:").
  // Interface thread only.
  template <typename Work, typename Deliver>
  void start(Work work, Deliver deliver) {
    queueJob([self = shared_from_this(), work = std::move(work), deliver = std::move(deliver)] {
      auto result = work();
      self->post([deliver, result = std::move(result)] { deliver(result); });
    });
  }

  // Hands call to the window's thread, from any thread (a task thread's
  // progress, say); dropped once the window is gone.
  void post(std::function<void()> call);

  // Called by the window's destructor: nothing reaches the window afterwards.
  void windowGone();
  // False once the window is gone: a worker may skip the rest of its work.
  bool windowAlive() const;
  // Returns once every worker started here has ended.
  void waitForAll();
  // waitForAll as a hook that keeps this holder alive (for CameraWindows).
  std::function<void()> waitHook();

 private:
  class Mailbox;
  class Task;

  void queueJob(std::function<void()> job);
  // Runs on a pool thread: takes the oldest job and runs it.
  void runJob();
  // Runs on the window's thread, woken by the mailbox.
  void deliverAll();

  mutable std::mutex mutex;
  std::condition_variable allEnded;
  Mailbox *mailbox = nullptr;  // a child of the window; null once the window is gone
  std::deque<std::function<void()>> jobs;
  std::vector<std::function<void()>> deliveries;
  int running = 0;  // jobs queued and not yet ended
};
