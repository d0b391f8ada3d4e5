/*
 * One mutex guards the flag and the held camera together; the flag outlasts letGo, so a stop asked
 * between two holds still counts until clear.
 */
#include "windowlayer/workstop.h"

#include "camera/camerasp.h"

void WorkStop::holding(CameraSp &camera) {
  std::lock_guard<std::mutex> lock(mutex);
  held = &camera;
}

void WorkStop::letGo() {
  std::lock_guard<std::mutex> lock(mutex);
  held = nullptr;
}

void WorkStop::request() {
  std::lock_guard<std::mutex> lock(mutex);
  asked = true;
  // Under the lock: the work cannot let the camera go meanwhile.
  if (held) held->requestStop();
  wake.notify_all();
}

bool WorkStop::requested() const {
  std::lock_guard<std::mutex> lock(mutex);
  return asked;
}

void WorkStop::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  asked = false;
}

bool WorkStop::pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex);
  // The flag is tested before sleeping, so an earlier request returns false at once.
  return !wake.wait_for(lock, duration, [this] { return asked; });
}
