// One exchange with the camera and its outcome. A window's exchange never
// waits for the camera: while another thread (another window's worker, an
// upload task) holds it, the exchange is refused at once and nothing is sent.
// The camera layer raises nothing; a lost link is known from the results of
// the operations the steps ran (camera/linklosswatch.h), looked at or not.
#pragma once

#include <functional>
#include <string>

class CameraSp;
namespace camera {
class RunStop;
}

struct ExchangeOutcome {
  enum Kind {
    done,      // the steps ran to their end
    busy,      // another thread holds the camera; the steps did not run
    linkLost,  // the device went away: an operation of the steps ended with a lost link
    failed,    // the window's own steps raised; the port stays usable
    stopped,   // the work was asked to stop (what it did so far may be cut short)
  };
  Kind kind;
  std::string error;  // for the log, for linkLost and failed
};

// Runs steps on a window's worker while holding the camera's operation lock,
// when it can be had without waiting (busy otherwise): for the whole of steps,
// so that no other exchange lands between them, with stop reaching the camera
// meanwhile. stopped when stop was asked before or while the steps ran,
// unless the link went away.
ExchangeOutcome runWindowExchange(CameraSp &camera, camera::RunStop &stop, const std::function<void()> &steps);

// The same without the lock: each operation of the steps takes it itself,
// so that other exchanges may land between them. Never busy.
ExchangeOutcome runWorkerExchange(const std::function<void()> &steps);

