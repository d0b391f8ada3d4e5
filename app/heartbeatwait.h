// Waiting for the camera to come back after an upload: it restarts once it
// has a new system or application image and answers no heartbeat meanwhile.
#pragma once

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

// Sleeps for the interval; false when the wait was stopped meanwhile.
using HeartbeatPause = std::function<bool(std::chrono::milliseconds)>;
// Told before each try, with its number (from 1) and the number of tries.
using HeartbeatTry = std::function<void(int attempt, int tries)>;

// Runs on a worker. Up to wait.tries times: pauses the interval, then asks
// for a heartbeat (each one takes the camera for itself: the pauses are the
// camera's time, not the line's); true at the first answer. Ends with false
// as soon as a pause was stopped. What the heartbeat raises passes on.
bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const HeartbeatPause &pause,
                      const HeartbeatTry &tried);
