// The pool workers a window starts and their way back to it. The window and
// the wait hook it gives to CameraWindows share this holder, so the hook can
// still wait once the window is gone.
//
// Workers run on the pool of the window's port session
// (CameraHost::workerPool), never on the global pool. An exchange a window
// starts takes the camera's operation lock without waiting: when another
// thread holds it the window is told so at once ("摄像头忙，请稍后再试"); once
// taken, it holds the lock for all of its steps.
//
// Everything that passes between the interface thread and a worker (the
// work, its result, the end of the work) passes through the holder's own
// lock; Qt carries only the wake-ups (a task of the pool, a queued call of
// the mailbox), with nothing of ours in them. So the order of every hand-over
// is one that ThreadSanitizer can see, also with a Qt built without it. A
// result reaches the window only while the window exists: the window's
// destructor takes the same lock to say it is going, and the mailbox goes
// with the window. Workers never wait for the interface thread, so waiting
// for them there cannot deadlock.
#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "camera/runstop.h"

class CameraSp;
class QThreadPool;
struct ExchangeOutcome;

class WindowWorkers : public std::enable_shared_from_this<WindowWorkers> {
  struct Passkey {};

 public:
  // On the window's thread, in the window's constructor (once its parent is set).
  static std::shared_ptr<WindowWorkers> create(QObject *window);
  WindowWorkers(Passkey, QThreadPool &pool) : pool(pool) {}

  // Runs work on a worker and hands its result to deliver on the window's
  // thread. A result that can no longer reach the window is dropped; so is
  // everything when work raises (the line "worker failed:"). Interface
  // thread only.
  template <typename Work, typename Deliver>
  void start(Work work, Deliver deliver) {
    queueJob([self = shared_from_this(), work = std::move(work), deliver = std::move(deliver)] {
      auto result = work();
      self->post([deliver, result = std::move(result)] { deliver(result); });
    });
  }

  // One exchange of the window on a worker (runWindowExchange): steps run
  // holding the camera's lock, taken without waiting; ended gets the outcome
  // on the window's thread. What steps found goes back through what both
  // share (written before ended runs, read in it). The camera must outlive
  // the worker: closing the port waits for it. Interface thread only.
  void startExchange(CameraSp &camera, std::function<void(CameraSp &)> steps,
                     std::function<void(const ExchangeOutcome &)> ended);

  // Asks the running work to stop (its run stop, camera/runstop.h); never
  // waits. Interface thread only.
  void stop();
  // On a worker: the work was asked to stop; its remaining steps should not run.
  bool stopping() const { return workStop.requested(); }
  // On a worker: a pause between steps, cut short by a stop (false then).
  bool pauseUnlessStopped(std::chrono::milliseconds duration) { return workStop.pause(duration); }
  // On a worker: the stop of the running work, for a runner of the camera layer.
  camera::RunStop &runStop() { return workStop; }

  // Hands call to the window's thread, from any thread (a task thread's
  // progress, say); dropped once the window is gone.
  void post(std::function<void()> call);

  // Called by the window's destructor: nothing reaches the window afterwards,
  // and its work is asked to stop.
  void windowGone();
  // False once the window is gone: a worker may skip the rest of its work.
  bool windowAlive() const;
  // Returns once every worker started here has ended.
  void waitForAll();
  // Asks the work to stop, and returns once it has ended; from any thread
  // but a worker of this holder.
  void stopAndWaitForAll();

 private:
  class Mailbox;
  class Task;

  void queueJob(std::function<void()> job);
  // Runs on a pool thread: takes the oldest job and runs it.
  void runJob();
  // Runs on the window's thread, woken by the mailbox.
  void deliverAll();

  QThreadPool &pool;
  camera::RunStop workStop;
  mutable std::mutex mutex;
  std::condition_variable allEnded;
  Mailbox *mailbox = nullptr;  // a child of the window; null once the window is gone
  std::deque<std::function<void()>> jobs;
  std::vector<std::function<void()>> deliveries;
  int running = 0;  // jobs queued and not yet ended
};
