// One exchange of the interface thread with the camera. The interface thread
// never waits for the camera: while another thread (a pool worker, an upload
// task) holds it, the exchange is refused at once and nothing is sent. Nothing
// raised by the camera or serial layer leaves here.
#pragma once

#include <functional>
#include <string>

class CameraSp;

struct ExchangeOutcome {
  enum Kind {
    done,      // the steps ran to their end
    busy,      // another thread holds the camera; the steps did not run
    linkLost,  // the device went away: the serial layer failed a read or write
               // (raised, or swallowed by an operation that marks the link lost)
    failed,    // the steps raised something else; the port stays usable
  };
  Kind kind;
  std::string error;  // what was raised, for linkLost and failed
};

// Runs steps while holding the camera's operation lock, when it can be had
// without waiting.
ExchangeOutcome runInterfaceExchange(CameraSp &camera, const std::function<void()> &steps);

// The same for a pool worker or a task thread, which may wait for the camera:
// each operation of the steps takes the lock itself. Never busy.
ExchangeOutcome runWorkerExchange(CameraSp &camera, const std::function<void()> &steps);

// The text of the exception being handled: a standard exception, a plain
// character string or a string object (the kinds the camera layer raises).
// Call it only inside a catch block.
std::string raisedText();
