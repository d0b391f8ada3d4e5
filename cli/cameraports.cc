#include "cli/cameraports.h"

#include <algorithm>
#include <cstdlib>

#include "cli/devicenames.h"

namespace cli {

namespace {

std::string environment(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

void useListingRootsFromEnvironment() {
  serial::setListingRoots(environment("CAMERA_CLI_SYSFS_ROOT"), environment("CAMERA_CLI_PORT_FOLDER"));
}

bool isCameraPort(const serial::SerialPortEntry &entry, const std::vector<std::string> &usbIds) {
  if (entry.kind == serial::PortKind::simulatedCamera) return true;
  return entry.kind == serial::PortKind::usbAdapter &&
         (usbIds.empty() || std::find(usbIds.begin(), usbIds.end(), entry.vidPid) != usbIds.end());
}

std::vector<serial::SerialPortEntry> cameraPorts(const std::vector<std::string> &usbIds) {
  std::vector<serial::SerialPortEntry> ports;
  for (serial::SerialPortEntry &entry : serial::listSerialPorts())
    if (isCameraPort(entry, usbIds)) ports.push_back(std::move(entry));
  return ports;
}

std::string portFolderName(const std::string &portName) {
  const size_t slash = portName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? portName : portName.substr(slash + 1);
  for (char &c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    if (!safe) c = '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return "port";
  return besideDeviceNames(name);
}

}  // namespace cli
