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

// How long after each upload: in the table of every wait
// (camera/operationlimits.h).

// Sleeps for the interval; false when the wait was stopped meanwhile.
using HeartbeatPause = std::function<bool(std::chrono::milliseconds)>;
// Told before each try, with its number (from 1) and the number of tries.
using HeartbeatTry = std::function<void(int attempt, int tries)>;

// Up to wait.tries times: pauses the interval, then asks answers(); true at
// the first answer. Ends with false as soon as a pause was stopped. Each try
// takes the camera for itself: the pauses are the camera's time, not the
// line's.
bool waitForAnswer(const HeartbeatWait &wait, const HeartbeatPause &pause, const HeartbeatTry &tried,
                   const std::function<bool()> &answers);

// waitForAnswer with the heartbeat as the answer.
bool waitForHeartbeat(CameraSp &camera, const HeartbeatWait &wait, const HeartbeatPause &pause,
                      const HeartbeatTry &tried);

// A pause for waitForAnswer that ends early, with false, once callOff is set
// (looked at every 50 ms).
bool pauseUnlessCalledOff(std::chrono::milliseconds duration, const std::atomic<bool> &callOff);
