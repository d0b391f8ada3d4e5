/*
 * Creates one device-setup set for the ports class, then registers each port in it and writes its
 * values as registry properties. The destructor walks the recorded devices to unregister them
 * unless they are kept. Every call shares the one set handle, so it stays open until the removals
 * are done.
 */
#include "portdevice.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace wincase {

namespace {

const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

}  // namespace

RegisteredPorts::RegisteredPorts(const std::vector<PortDevice> &devices, bool keep)
    : set_(SetupDiCreateDeviceInfoList(&kPortsClass, nullptr)), keep_(keep) {
  if (set_ == INVALID_HANDLE_VALUE) throw std::runtime_error("SetupDiCreateDeviceInfoList failed");
  for (const PortDevice &port : devices) add(port);
}

RegisteredPorts::~RegisteredPorts() {
  // Removal goes through the set, so it has to come before the set is destroyed.
  if (!keep_)
    for (SP_DEVINFO_DATA &device : devices_) SetupDiRemoveDevice(set_, &device);
  // This frees only the in-memory list; registered devices stay in the registry, which is what
  // keeping them relies on.
  SetupDiDestroyDeviceInfoList(set_);
}

void RegisteredPorts::add(const PortDevice &port) {
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  const char *id = port.instanceId ? port.instanceId : "CAMERATEST";
  // With a null instanceId the flag makes id a base for a generated instance id; otherwise id is
  // taken as the complete one.
  if (!SetupDiCreateDeviceInfoA(set_, id, &kPortsClass, nullptr, nullptr, port.instanceId ? 0 : DICD_GENERATE_ID,
                                &device) ||
      !SetupDiRegisterDeviceInfo(set_, &device, 0, nullptr, nullptr, nullptr))
    throw std::runtime_error("cannot register a port device: " + std::to_string(GetLastError()));
  // Recorded only once registered, so the destructor never removes a device that was not.
  devices_.push_back(device);
  if (port.friendlyName) setProperty(device, SPDRP_FRIENDLYNAME, std::string(port.friendlyName) + '\0');
  if (port.maker) setProperty(device, SPDRP_MFG, std::string(port.maker) + '\0');
  if (port.description) setProperty(device, SPDRP_DEVICEDESC, std::string(port.description) + '\0');
  // The hardware ids are a list of strings closed by an empty one.
  if (port.hardwareId)
    setProperty(device, SPDRP_HARDWAREID, std::string(port.hardwareId) + '\0' + "ROOT\\CAMERATEST" + '\0' + '\0');
  if (port.portName) {
    HKEY key = SetupDiCreateDevRegKeyA(set_, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create the hardware key");
    RegSetValueExA(key, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE *>(port.portName),
                   static_cast<DWORD>(std::strlen(port.portName) + 1));
    RegCloseKey(key);
  }
}

// The byte count is value.size(), so callers append the terminator themselves: "FTDI" goes in as 5
// bytes.
void RegisteredPorts::setProperty(SP_DEVINFO_DATA &device, DWORD property, const std::string &value) {
  if (!SetupDiSetDeviceRegistryPropertyA(set_, &device, property, reinterpret_cast<const BYTE *>(value.data()),
                                         static_cast<DWORD>(value.size())))
    throw std::runtime_error("cannot set a device property: " + std::to_string(GetLastError()));
}

}  // namespace wincase
