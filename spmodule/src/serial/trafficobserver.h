// The traffic tap of a serial port: an observer the port calls for every run
// of bytes written, read or discarded. No Qt, no camera knowledge.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

enum class TrafficDirection { written, read, discarded };

// One run of bytes as the port moved it. data and operation are valid only
// during the call that hands the run over.
struct TrafficRun {
  TrafficDirection direction;
  // std::chrono::steady_clock, in microseconds since its epoch, taken when
  // the bytes had moved.
  int64_t timestampUs;
  const uint8_t *data;
  size_t size;
  // The name the caller gave the running operation (Serial::setOperationName),
  // or null when none.
  const char *operation;
};

// Called on the thread that moves the bytes, while it holds the port's read
// or write lock: an observer must return at once and never block or call
// back into the port.
class TrafficObserver {
 public:
  virtual ~TrafficObserver();
  virtual void onTraffic(const TrafficRun &run) noexcept = 0;
};

// Microseconds on the clock of TrafficRun::timestampUs.
int64_t trafficClockUs();

}  // namespace serial
