// The faults the simulated camera can put into its replies, and what each
// makes of a reply on the line: a pure function, so its shapes are tested
// apart from the threads that send them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sim/simbytes.h"

namespace sim {

// Faults applied to replies, one reply per count.
enum class Fault {
  silence,       // no reply at all
  noise,         // a few bytes that cannot start a frame, before the frame
  split,         // the frame in three pieces with pauses between them
  trailing,      // extra bytes after the frame, in the same burst
  badChecksum,   // checksum bytes flipped
  wrongAddress,  // byte 2 changed
  truncate,      // the last bytes left out
  hangUp,        // close the master instead of replying: the tool's port is hung up
  wrongCommand,  // byte 3 changed
  none,          // the reply as it is: holds the place of a reply a later fault must not hit
  // The reply held for lateReply, longer than the tool's read limit: it
  // lands in the next exchange.
  lateReply,
  // The frame, then after trailingPause (longer than the reply collection's
  // quiet gap) the trailing bytes.
  trailingAfterPause,
  // The next picture-data reply held for firstByteDelay, as a camera that
  // needs time to start a large picture. Other replies pass it unfaulted.
  lateFirstByte,
};

const char *faultName(Fault fault);
std::optional<Fault> faultByName(const std::string &name);

// The pauses the faults put on the line.
struct FaultTimings {
  std::chrono::milliseconds splitPause{60};  // between the pieces of a split reply
  std::chrono::milliseconds lateReply{1500};
  std::chrono::milliseconds trailingPause{100};
  std::chrono::milliseconds firstByteDelay{3000};
};

// What goes on the line for one reply: its pieces in order, each after its
// pause; then, with hangUp, the line is closed. No pieces and no hang-up:
// the camera stays silent.
struct Delivery {
  struct Piece {
    std::chrono::milliseconds pauseBefore{0};
    Bytes bytes;
  };
  std::vector<Piece> pieces;
  bool hangUp = false;
};

// The reply as the fault shapes it. cameraFrame: the reply is a camera frame
// (address at byte 2, command at byte 3), not a Kolva frame or raw bytes.
Delivery shapeReply(std::optional<Fault> fault, Bytes reply, bool cameraFrame, const FaultTimings &timings);

}  // namespace sim
