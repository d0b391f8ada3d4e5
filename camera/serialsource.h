// The serial port as a byte source: reads within the port's read timeouts,
// pauses on the steady clock.
#pragma once

#include "camera/bytesource.h"

namespace serial {
class Serial;
}

namespace camera {

class SerialSource : public ByteSource {
 public:
  explicit SerialSource(serial::Serial &serialPort) : port(serialPort) {}

  size_t read(Bytes &buffer, size_t n) override;
  size_t available() override;
  void pause(std::chrono::microseconds time) override;

 private:
  serial::Serial &port;
};

}  // namespace camera
