// Waiting for the camera to come back after an upload: it restarts once it
// has a new system or application image and answers no heartbeat meanwhile.
#pragma once

#include <atomic>
#include <chrono>

class CameraSp;

struct HeartbeatWait {
  int tries;
  std::chrono::milliseconds interval;  // before each try
};

// The first try 3 s after a system firmware upload, the last about 120 s after it.
constexpr HeartbeatWait kFirmwareHeartbeatWait{40, std::chrono::milliseconds(3000)};
// After an application upload every 2 s for about 16 s.
constexpr HeartbeatWait kAppHeartbeatWait{8, std::chrono::milliseconds(2000)};

// Runs on a pool worker. Up to wait.tries times: sleeps the interval, then asks
// for a heartbeat; true at the first answer. Ends with false as soon as
// callOff is set (it is looked at while sleeping), so the wait never holds up
// the closing of the port. What the heartbeat raises passes on.
bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const std::atomic<bool> &callOff);
