#include "camera/heartbeatwait.h"

#include <algorithm>
#include <thread>

#include "camera/camerasp.h"

namespace {

// How often a sleeping wait looks whether it was called off.
constexpr std::chrono::milliseconds kCallOffCheck{50};

}  // namespace

bool waitForAnswer(const HeartbeatWait &wait, const HeartbeatPause &pause, const HeartbeatTry &tried,
                   const std::function<bool()> &answers) {
  for (int i = 0; i < wait.tries; ++i) {
    if (!pause(wait.interval)) return false;
    tried(i + 1, wait.tries);
    if (answers()) return true;
  }
  return false;
}

bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const HeartbeatPause &pause,
                      const HeartbeatTry &tried) {
  return waitForAnswer(wait, pause, tried, [&camera] { return camera.testHeartBeat().ok(); });
}

bool pauseUnlessCalledOff(std::chrono::milliseconds duration, const std::atomic<bool> &callOff) {
  const auto until = std::chrono::steady_clock::now() + duration;
  for (;;) {
    if (callOff) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    // Sleeping in slices lets a set callOff end the wait early, and the last slice is cut to the
    // time left: 120 ms becomes 50, 50 and 20.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kCallOffCheck));
  }
}
