// The camera work of one window, over its workers (windowlayer/windowworkers.h):
// one run at a time, with a typed result for the window. A run takes the
// camera without waiting (busy at once) and holds it for all of its steps;
// the window can stop it, and closing the window stops it and waits for it.
//
// A child of the window; created in the window's constructor, after the
// window's parent is set.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "windowlayer/interfaceexchange.h"
#include "windowlayer/windowworkers.h"

class CameraSp;
class QLabel;
class QWidget;

class CameraWork : public QObject {
 public:
  // What a run's steps may ask on the worker.
  class Control {
   public:
    explicit Control(WindowWorkers &workers) : workers(workers) {}
    // The window stopped the run: its remaining steps should not run.
    bool stopped() const { return workers.stopping(); }
    // A pause between steps, cut short by a stop (false then).
    bool pause(std::chrono::milliseconds duration) const { return workers.pauseUnlessStopped(duration); }
    // The run's stop, for a runner of the camera layer's that takes one.
    camera::RunStop &runStop() const { return workers.runStop(); }
    // Hands call to the window's thread (progress, say); dropped once the
    // window is gone.
    void post(std::function<void()> call) const { workers.post(std::move(call)); }

   private:
    WindowWorkers &workers;
  };

  // camera is not owned; null when no port was open (nothing starts then).
  CameraWork(QObject *window, CameraSp *camera);
  // Stops the run and waits for it (within the camera's stop bound).
  ~CameraWork() override;

  CameraSp *camera() const { return cam; }
  // A run was started and its end not yet delivered.
  bool running() const { return runningNow; }

  // Starts steps on a worker unless a run is running (a second press never
  // starts a second run) or there is no camera; false then. steps(CameraSp &,
  // const Control &) runs holding the camera and returns a result;
  // deliver(const ExchangeOutcome &, const Result &) gets it on the window's
  // thread (a default result when the steps did not run or raised).
  // Interface thread only.
  template <typename Steps, typename Deliver>
  bool start(Steps steps, Deliver deliver);

  // Asks the running run to stop; never waits.
  void stop() { workers->stop(); }

 private:
  CameraSp *cam;
  std::shared_ptr<WindowWorkers> workers;
  bool runningNow = false;
};

template <typename Steps, typename Deliver>
bool CameraWork::start(Steps steps, Deliver deliver) {
  using Result = decltype(steps(std::declval<CameraSp &>(), std::declval<const Control &>()));
  if (!cam || runningNow) return false;
  runningNow = true;
  // Written by the steps before the end is handed over, read after: the
  // hand-over orders the two. Shared: a result may be a list of owned
  // records, which cannot be copied.
  auto result = std::make_shared<Result>();
  workers->startExchange(
      *cam,
      [result, steps = std::move(steps), control = Control(*workers)](CameraSp &camera) {
        *result = steps(camera, control);
      },
      [this, result, deliver = std::move(deliver)](const ExchangeOutcome &outcome) {
        runningNow = false;
        deliver(outcome, *result);
      });
  return true;
}

// Tells the operator how a settings window's exchange ended, as every window
// does (windowlayer/outcomereport.h): busy in hint (a window without a status
// line passes null and shows nothing), a lost link to the main window, any
// other failure only logged.
void tellOutcome(QWidget *window, QLabel *hint, const ExchangeOutcome &outcome);
