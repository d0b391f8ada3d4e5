// The time limits of one read, as PortTimeouts defines them, for the read
// loops of every platform: they read what is there, then ask how long they
// may wait for more.
#pragma once

#include <chrono>
#include <cstddef>

#include "serial/serial.h"

namespace serial {
namespace detail {

using Clock = std::chrono::steady_clock;

// Milliseconds from now until then, at least 0, rounded up so a wait never
// ends a little early and spins.
int msUntil(Clock::time_point now, Clock::time_point then);

class ReadLimits {
 public:
  ReadLimits(const PortTimeouts &timeouts, size_t n, Clock::time_point start);

  // The maximum gap with both totals zero: take what is buffered, never wait.
  bool returnsAtOnce() const { return returnAtOnce_; }
  void byteArrived(Clock::time_point when) {
    anyByte_ = true;
    lastByte_ = when;
  }
  // Milliseconds the read may still wait for bytes: -1 without limit, 0 when
  // the read is over (its total limit or its inter-byte gap has passed).
  int waitMs(Clock::time_point now) const;

 private:
  bool returnAtOnce_;
  bool hasTotal_;
  bool hasGap_;
  std::chrono::milliseconds gap_;
  Clock::time_point deadline_;
  bool anyByte_ = false;
  Clock::time_point lastByte_;
};

}  // namespace detail
}  // namespace serial
