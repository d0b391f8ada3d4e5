// The stop of one run on a camera (a window's work, an upload task, a
// command of camera-cli): owned by the caller, asked from any thread.
//
// While the run holds a camera (between hold() and letGo(), on the run's
// thread, under the camera's operation lock), a request stops the camera's
// running operation (CameraSp::requestStop) and every operation the run
// starts after it ends at once as stopped: a request made between two steps
// is never lost, so nobody needs to repeat it. A request never reaches an
// operation of another run. The run looks at requested() between its steps.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CameraSp;

namespace camera {

class RunStop {
 public:
  RunStop() = default;
  RunStop(const RunStop &) = delete;
  RunStop &operator=(const RunStop &) = delete;

  void hold(CameraSp &camera);
  void letGo();

  void request();
  bool requested() const { return asked.load(std::memory_order_acquire); }
  // Once the run has ended: the next run starts unstopped.
  void clear();

  // On the run's thread: sleeps for duration, woken at once by a request.
  // False when stopped.
  bool pause(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex;
  std::condition_variable wake;
  CameraSp *held = nullptr;  // under mutex
  std::atomic<bool> asked{false};
};

}  // namespace camera
