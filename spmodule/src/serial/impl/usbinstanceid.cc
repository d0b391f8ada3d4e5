/*
 * Splits a Windows device instance id by plain string search: the bus prefix and hex ids are
 * matched in an upper-cased copy, so their letter case does not matter, while the serial number is
 * cut from the untouched input and keeps its case.
 */
#include "serial/impl/usbinstanceid.h"

#include <cctype>

namespace serial {
namespace detail {

namespace {

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The four hex digits after key (VID_ or PID_) in the upper-cased id, in
// lower case; empty when they are not there.
std::string fourHexAfter(const std::string &id, const std::string &key) {
  size_t at = id.find(key);
  if (at == std::string::npos || id.size() < at + key.size() + 4) return std::string();
  std::string digits = id.substr(at + key.size(), 4);
  for (char &c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string();
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digits;
}

}  // namespace

UsbInstanceId parseUsbInstanceId(const std::string &instanceId) {
  UsbInstanceId out;
  const std::string id = upper(instanceId);
  if (id.compare(0, 4, "USB\\") != 0) return out;
  out.usb = true;
  size_t second = id.find('\\', 4);
  // In USB\VID_0403&PID_6001\A50285BI the second backslash is at index 21, so 21 - 4 = 17
  // characters are taken. Searching only this part keeps a serial number containing VID_ from
  // matching.
  std::string hardware = id.substr(4, second == std::string::npos ? std::string::npos : second - 4);
  std::string vid = fourHexAfter(hardware, "VID_");
  std::string pid = fourHexAfter(hardware, "PID_");
  if (!vid.empty() && !pid.empty()) out.vidPid = vid + ":" + pid;
  if (second != std::string::npos) {
    std::string last = instanceId.substr(instanceId.find_last_of('\\') + 1);
    if (last.find('&') == std::string::npos) out.serialNumber = last;
  }
  return out;
}

}  // namespace detail
}  // namespace serial
