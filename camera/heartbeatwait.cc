#include "camera/heartbeatwait.h"

#include <algorithm>
#include <thread>

#include "camera/camerasp.h"

namespace {

// How often a sleeping wait looks whether it was called off.
constexpr std::chrono::milliseconds kCallOffCheck{50};

// False when called off before the time was up.
bool sleepUnlessCalledOff(std::chrono::milliseconds duration, const std::atomic<bool> &callOff) {
  const auto until = std::chrono::steady_clock::now() + duration;
  for (;;) {
    if (callOff) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kCallOffCheck));
  }
}

}  // namespace

bool waitForAnswer(const HeartbeatWait &wait, const std::atomic<bool> &callOff, const std::function<bool()> &answers) {
  for (int i = 0; i < wait.tries; ++i) {
    if (!sleepUnlessCalledOff(wait.interval, callOff)) return false;
    if (answers()) return true;
  }
  return false;
}

bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const std::atomic<bool> &callOff) {
  return waitForAnswer(wait, callOff, [&camera] { return camera.testHeartBeat(); });
}
