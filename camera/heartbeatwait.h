// Waiting for the camera to come back after an upload: it restarts once it
// has a new system or application image and answers nothing meanwhile. The
// window and the command-line program wait alike.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

class CameraSp;

struct HeartbeatWait {
  int tries;
  std::chrono::milliseconds interval;  // before each try
};

// The first try 3 s after a system firmware upload, the last about 120 s after it.
constexpr HeartbeatWait kFirmwareHeartbeatWait{40, std::chrono::milliseconds(3000)};
// After an application upload every 2 s for about 16 s.
constexpr HeartbeatWait kAppHeartbeatWait{8, std::chrono::milliseconds(2000)};

// Up to wait.tries times: sleeps the interval, then asks answers(); true at
// the first answer. Ends with false as soon as callOff is set (it is looked at
// while sleeping), so the wait never holds up the closing of the port. What
// answers() raises passes on.
bool waitForAnswer(const HeartbeatWait &wait, const std::atomic<bool> &callOff, const std::function<bool()> &answers);

// waitForAnswer with the heartbeat as the answer.
bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const std::atomic<bool> &callOff);
