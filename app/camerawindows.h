// The windows opened with the camera of the open port. Closing the port ends
// them before the camera goes, so that no window ever holds a camera that is
// gone: every window still open is closed and deleted at once (a window merely
// closed could still run its timers, and a deferred deletion waits for the
// outermost event loop), then every registered wait runs, so that no pool
// worker a window started still uses the camera.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class CameraWindows {
 public:
  // Returns once every pool worker the window started has ended. It runs
  // after the window is gone, and also for a window the operator closed
  // earlier, so it holds what it needs itself (the workers' futures), never
  // the window. Such workers hand their results back without waiting for the
  // interface thread.
  using WaitForWorkers = std::function<void()>;

  void add(QWidget *window, WaitForWorkers waitForWorkers = {});

  // Called from the main window's own handlers only, never from inside a
  // handler of a listed window (that window is deleted here). The list is
  // empty afterwards.
  void endAll();

 private:
  struct Entry {
    QPointer<QWidget> window;
    WaitForWorkers waitForWorkers;
  };
  std::vector<Entry> entries;
};
