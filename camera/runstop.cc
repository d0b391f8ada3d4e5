#include "camera/runstop.h"

#include "camera/camerasp.h"

namespace camera {

void RunStop::hold(CameraSp &camera) {
  std::lock_guard<std::mutex> lock(mutex);
  held = &camera;
  camera.runStop = this;
}

void RunStop::letGo() {
  std::lock_guard<std::mutex> lock(mutex);
  if (held) held->runStop = nullptr;
  held = nullptr;
}

// Set before the camera is asked: an operation starting meanwhile sees the
// one or the other.
void RunStop::request() {
  asked.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> lock(mutex);
  // Under the lock: the run cannot let the camera go meanwhile.
  if (held) held->requestStop();
  wake.notify_all();
}

void RunStop::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  asked.store(false, std::memory_order_release);
}

bool RunStop::pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex);
  return !wake.wait_for(lock, duration, [this] { return requested(); });
}

}  // namespace camera
