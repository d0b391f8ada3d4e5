// The stop of one window's (or one task's) work on the camera. Asked from any
// thread, it reaches the camera's running operation (CameraSp::requestStop)
// only while the work holds the camera's operation lock, so that it never
// stops what another window runs.
//
// The camera drops a request that lands between two operations of the work
// when the next one starts; whoever asks repeats request() until the work has
// ended (WindowWorkers and the main window's upload do so every
// kStopRepeat), and the work looks at requested() between its steps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class CameraSp;

class WorkStop {
 public:
  static constexpr std::chrono::milliseconds kStopRepeat{25};

  // On the working thread, right after it took the camera's operation lock,
  // and right before it lets it go.
  void holding(CameraSp &camera);
  void letGo();

  void request();
  bool requested() const;
  // Once the work has ended: the next work starts unstopped.
  void clear();

  // On the working thread: sleeps for duration, woken at once by a request.
  // False when stopped.
  bool pause(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex;
  std::condition_variable wake;
  CameraSp *held = nullptr;
  bool asked = false;
};
