/*
 * Turns a read's timeouts into a total deadline, fixed at construction, and a gap limit that
 * restarts with each reported arrival; waitMs measures what is left of both.
 */
#include "serial/impl/readlimits.h"

#include <algorithm>
#include <climits>

namespace serial {
namespace detail {

int msUntil(Clock::time_point now, Clock::time_point then) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(then - now).count();
  if (left <= 0) return 0;
  // 1 to 1000 microseconds give 1 ms, 1001 give 2; the cap keeps a distant deadline within int.
  return static_cast<int>(std::min<long long>((left + 999) / 1000, INT_MAX));
}

// The total grows with the bytes requested: constant 100, multiplier 10 and n 20 put the deadline
// 300 ms after start.
ReadLimits::ReadLimits(const PortTimeouts &timeouts, size_t n, Clock::time_point start)
    : returnAtOnce_(timeouts.interByteTimeout == PortTimeouts::max() && timeouts.readTotalConstant == 0 &&
                    timeouts.readTotalMultiplier == 0),
      hasTotal_(timeouts.readTotalConstant != 0 || timeouts.readTotalMultiplier != 0),
      hasGap_(timeouts.interByteTimeout != PortTimeouts::max() && timeouts.interByteTimeout != 0),
      gap_(timeouts.interByteTimeout),
      deadline_(start + std::chrono::milliseconds(static_cast<long long>(timeouts.readTotalConstant) +
                                                  static_cast<long long>(timeouts.readTotalMultiplier) *
                                                      static_cast<long long>(n))),
      lastByte_(start) {}

int ReadLimits::waitMs(Clock::time_point now) const {
  int wait = -1;
  if (hasTotal_) {
    wait = msUntil(now, deadline_);
    if (wait == 0) return 0;
  }
  // Before the first byte only the total limit counts, so a silent line never ends the read by its
  // gap.
  if (hasGap_ && anyByte_) {
    int gap = msUntil(now, lastByte_ + gap_);
    if (gap == 0) return 0;
    // Without a total, wait is still -1, which a plain min would keep, losing the gap.
    wait = wait < 0 ? gap : std::min(wait, gap);
  }
  return wait;
}

}  // namespace detail
}  // namespace serial
