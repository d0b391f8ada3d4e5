#include "cli/cameraports.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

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

std::string safeFolderName(const std::string &text) {
  std::string name = text;
  for (char &c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    if (!safe) c = '_';
  }
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return "port";
  return besideDeviceNames(name);
}

std::string portFolderName(const std::string &portName) {
  const size_t slash = portName.find_last_of("/\\");
  return safeFolderName(slash == std::string::npos ? portName : portName.substr(slash + 1));
}

std::vector<std::string> portFolderNames(const std::vector<std::string> &portNames) {
  std::map<std::string, int> uses;
  for (const std::string &port : portNames) ++uses[portFolderName(port)];
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string &port : portNames) {
    std::string name = portFolderName(port);
    if (uses[name] > 1) {
      const size_t first = port.find_first_not_of("/\\.");
      name = safeFolderName(first == std::string::npos ? port : port.substr(first));
    }
    // Names that still meet (a port named twice, or "/a_b/x" beside "/a/b_x") are numbered.
    const std::string stem = name;
    for (int n = 2; !taken.insert(name).second; ++n) name = stem + "-" + std::to_string(n);
    names.push_back(name);
  }
  return names;
}

}  // namespace cli
