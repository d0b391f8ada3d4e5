// Where reply collection takes its bytes from: the serial port in the product
// (SerialSource), a scripted buffer with a fake clock in tests and fuzzers
// (BufferSource).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace camera {

using Bytes = std::vector<uint8_t>;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Appends up to n bytes to buffer and returns how many. Returns as soon as
  // n bytes are in, else once the current read limit has passed, with what
  // arrived (possibly nothing).
  virtual size_t read(Bytes &buffer, size_t n) = 0;
  // Bytes a read would take at once, without waiting.
  virtual size_t available() = 0;
  // Lets the given time pass (the quiet gap after a frame).
  virtual void pause(std::chrono::microseconds time) = 0;
};

}  // namespace camera
