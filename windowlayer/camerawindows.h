// What a port session started with the camera of the open port: the windows
// opened with it and the work started on it outside any window (the main
// window's pool workers, the upload tasks), and the pool their workers run
// on. Closing the port ends them before the camera goes, so that nothing ever
// holds a camera that is gone: first every call-off runs, then every window
// still open is closed and deleted at once (a window merely closed could still
// run its timers, and a deferred deletion waits for the outermost event loop;
// a window's going stops its work and waits for it), then every wait runs in
// the order added, so that no worker or task still uses the camera.
#pragma once

#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <vector>

class CameraWindows {
 public:
  CameraWindows();

  // Returns once the work (a pool worker or a task) has ended. It runs after
  // the windows are gone, so it holds what it needs itself (the workers'
  // holder, the task), never a window. Such work hands its results back
  // without waiting for the interface thread.
  using WaitForWorkers = std::function<void()>;
  // Asks work to end early, from the interface thread; it never waits.
  using CallOff = std::function<void()>;

  // A window whose going stops its work and waits for it.
  void add(QWidget *window);
  // Work outside any window; either hook may be empty.
  void addWork(CallOff callOff, WaitForWorkers waitForWork);

  // Called from the main window's own handlers only, never from inside a
  // handler of a listed window (that window is deleted here). The list is
  // empty afterwards.
  void endAll();

  // The session's own pool: a window's worker never waits for the camera,
  // so one thread for each window and a few for the owner's own work keep
  // every window's work from waiting for another's.
  QThreadPool &workerPool() { return pool; }

 private:
  struct Entry {
    QPointer<QWidget> window;
    CallOff callOff;
    WaitForWorkers waitForWorkers;
  };
  void sizePool();

  std::vector<Entry> entries;
  QThreadPool pool;
};
