// One exchange with the camera and its outcome. A window's exchange never
// waits for the camera: while another thread (another window's worker, an
// upload task) holds it, the exchange is refused at once and nothing is sent.
// Nothing raised by the camera or serial layer leaves here.
#pragma once

#include <functional>
#include <string>

class CameraSp;
class WorkStop;

struct ExchangeOutcome {
  enum Kind {
    done,      // the steps ran to their end
    busy,      // another thread holds the camera; the steps did not run
    linkLost,  // the device went away: the serial layer failed a read or write
               // (raised, or swallowed by an operation that marks the link lost)
    failed,    // the steps raised something else; the port stays usable
    stopped,   // the work was asked to stop (what it did so far may be cut short)
  };
  Kind kind;
  std::string error;  // what was raised, for linkLost and failed
};

// Runs steps on a window's worker while holding the camera's operation lock,
// when it can be had without waiting (busy otherwise): for the whole of steps,
// so that no other exchange lands between them, with stop reaching the camera
// meanwhile. stopped when stop was asked before or while the steps ran,
// unless the link went away.
ExchangeOutcome runWindowExchange(CameraSp &camera, WorkStop &stop, const std::function<void()> &steps);

// The same for an update task, which waits for the camera: each operation of
// the steps takes the lock itself. Never busy.
ExchangeOutcome runWorkerExchange(CameraSp &camera, const std::function<void()> &steps);

// The text of the exception being handled: a standard exception, a plain
// character string or a string object (the kinds the camera layer raises).
// Call it only inside a catch block.
std::string raisedText();
