// A byte source over scripted arrivals and a fake clock, for tests and
// fuzzers: nothing waits in real time.
//
// The clock starts at 0. Each arrival is a run of bytes that lands at once, a
// pause after the previous arrival (or after 0, for the first). A read takes
// what has landed; when that is less than it asks for, it waits: the clock
// moves on to each later landing before the read's deadline (now + read
// limit), and to the deadline itself when the read still lacks bytes. Bytes
// landing exactly at the deadline count as landing after the read. A pause
// moves the clock on. So "the reply is there before the step" is an arrival
// after 0, and "trailing bytes after a pause" an arrival after that pause.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "camera/bytesource.h"

namespace camera {

class BufferSource : public ByteSource {
 public:
  explicit BufferSource(std::chrono::microseconds limit) : readLimit(limit) {}

  // Schedules bytes to land the given time after the previous arrival.
  void arrive(std::chrono::microseconds after, const Bytes &bytes);
  // Pieces a read limit apart, the first with no pause: a collection that
  // starts now reads one piece per attempt.
  void arriveInReads(const std::vector<Bytes> &pieces);

  size_t read(Bytes &buffer, size_t n) override;
  size_t available() override;
  void pause(std::chrono::microseconds time) override;

  std::chrono::microseconds now() const { return clock; }
  // Bytes scheduled and not read yet, landed or not.
  size_t unread() const { return bytes.size() - next; }

 private:
  std::chrono::microseconds readLimit;
  std::chrono::microseconds clock{0};
  std::chrono::microseconds lastArrival{0};
  Bytes bytes;
  std::vector<std::chrono::microseconds> landsAt;  // one per byte, never decreasing
  size_t next = 0;                                 // first byte not read
};

}  // namespace camera
