// Port listing on Linux: the virtual ports that running camera simulators
// publish, then the serial devices the kernel exposes under /sys/class/tty.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "serial/serial.h"

namespace serial {

namespace {

std::vector<std::string> entriesOf(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string readLine(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool exists(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A folder only this user can change: anyone else could plant links there.
bool isPrivateFolder(const std::string &dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void appendVirtualPorts(const std::string &dir, std::vector<SerialPortEntry> &out) {
  if (dir.empty() || !isPrivateFolder(dir)) return;
  for (const std::string &name : entriesOf(dir)) {
    if (name[0] == '.') continue;  // a link still being published
    std::string path = dir + "/" + name;
    struct stat link {}, target {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
    if (::stat(path.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) continue;  // stale or not a device
    SerialPortEntry entry;
    entry.portName = path;
    entry.friendlyName = "Camera simulator (" + name + ")";
    entry.kind = PortKind::simulatedCamera;
    out.push_back(entry);
  }
}

// Walks up from a tty's device folder to the USB device that carries it (the
// folder with idVendor and idProduct) and reads its strings; the files a
// device does not give (serial numbers are optional) read as empty.
void readUsbIdentity(const std::string &deviceLink, SerialPortEntry &entry) {
  char *real = ::realpath(deviceLink.c_str(), nullptr);
  if (!real) return;
  std::string dir = real;
  std::free(real);
  for (int depth = 0; depth < 6 && dir.size() > 1; ++depth) {
    if (exists(dir + "/idVendor") && exists(dir + "/idProduct")) {
      entry.kind = PortKind::usbAdapter;
      entry.product = readLine(dir + "/product");
      entry.manufacturer = readLine(dir + "/manufacturer");
      entry.vidPid = readLine(dir + "/idVendor") + ":" + readLine(dir + "/idProduct");
      entry.serialNumber = readLine(dir + "/serial");
      entry.friendlyName = entry.product;
      entry.hardwareId = entry.vidPid;
      return;
    }
    dir = dir.substr(0, dir.find_last_of('/'));
  }
}

void appendTtyDevices(const std::string &sysfsRoot, std::vector<SerialPortEntry> &out) {
  for (const std::string &name : entriesOf(sysfsRoot)) {
    if (name.find("LPT") != std::string::npos) continue;
    std::string base = sysfsRoot + "/" + name;
    if (!exists(base + "/device")) continue;  // virtual consoles and ptys have no device
    if (exists(base + "/type") && readLine(base + "/type") == "0") continue;  // placeholder UART
    SerialPortEntry entry;
    entry.portName = name;
    readUsbIdentity(base + "/device", entry);
    if (entry.friendlyName.empty()) {
      std::string driver = base + "/device/driver";
      char *real = ::realpath(driver.c_str(), nullptr);
      if (real) {
        std::string d = real;
        std::free(real);
        entry.friendlyName = d.substr(d.find_last_of('/') + 1);
      }
    }
    out.push_back(entry);
  }
}

}  // namespace

std::string virtualPortDir() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/camera-ports";
  return "/tmp/camera-ports-" + std::to_string(::getuid());
}

std::vector<SerialPortEntry> listSerialPorts(const std::string &sysfsRoot, const std::string &virtualDir) {
  std::vector<SerialPortEntry> out;
  appendVirtualPorts(virtualDir, out);
  appendTtyDevices(sysfsRoot, out);
  return out;
}

namespace {
std::mutex rootsMutex;
std::string sysfsOverride;
std::string virtualOverride;
}  // namespace

void setListingRoots(const std::string &sysfsRoot, const std::string &virtualDir) {
  std::lock_guard<std::mutex> lock(rootsMutex);
  sysfsOverride = sysfsRoot;
  virtualOverride = virtualDir;
}

std::vector<SerialPortEntry> listSerialPorts() {
  std::string sysfs, virt;
  {
    std::lock_guard<std::mutex> lock(rootsMutex);
    sysfs = sysfsOverride.empty() ? "/sys/class/tty" : sysfsOverride;
    virt = virtualOverride.empty() ? virtualPortDir() : virtualOverride;
  }
  return listSerialPorts(sysfs, virt);
}

}  // namespace serial
