/*
 * Forwards reads and availability checks to the port and sleeps the calling thread for the
 * requested pause.
 */
#include "camera/serialsource.h"

#include <thread>

#include "serial/serial.h"

namespace camera {

size_t SerialSource::read(Bytes &buffer, size_t n) { return port.read(buffer, n); }

size_t SerialSource::available() { return port.available(); }

void SerialSource::pause(std::chrono::microseconds time) { std::this_thread::sleep_for(time); }

}  // namespace camera
