// The line a technician reads beside a port's name.
#include "serial/serial.h"

namespace serial {

std::string describePort(const SerialPortEntry &entry, const PortWords &words) {
  switch (entry.kind) {
    case PortKind::simulatedCamera: return words.simulatedCamera;
    case PortKind::other: return entry.friendlyName;
    case PortKind::usbAdapter: break;
  }
  std::string line;
  // An empty part leaves no stray comma: "FT232R USB UART", no maker and "0403:6001" give "FT232R
  // USB UART, 0403:6001".
  auto add = [&line](const std::string &part) {
    if (part.empty()) return;
    if (!line.empty()) line += ", ";
    line += part;
  };
  add(entry.product.empty() ? entry.friendlyName : entry.product);
  add(entry.manufacturer);
  add(entry.vidPid);
  // Tested here because the joined text is never empty, so add would let a label without a number
  // through.
  if (!entry.serialNumber.empty()) add(words.serialNumber + " " + entry.serialNumber);
  return line;
}

}  // namespace serial
