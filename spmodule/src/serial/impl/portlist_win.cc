// Port listing on Windows: the present devices of the ports device class, with
// the port name from each device's hardware key, its friendly name, hardware
// id, maker and description from the device properties, and what a USB
// adapter is from its device instance id.
#include "serial/windowsapi.h"
#include <cfgmgr32.h>
#include <setupapi.h>

#include <optional>

#include "serial/impl/usbinstanceid.h"
#include "serial/serial.h"

namespace serial {

namespace {

// The ports device class: serial and parallel ports.
const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

constexpr DWORD kValueSize = 256;

// A value the platform reported as length bytes of buffer. The length
// includes the terminating zero; a value stored without one keeps its last
// character, and a list of strings (the hardware ids) gives its first.
std::string valueText(const char *buffer, DWORD length) {
  if (length == 0 || length > kValueSize) return std::string();
  std::string text(buffer, length);
  return text.substr(0, text.find('\0'));
}

// The "PortName" value of the device's hardware key; none when it cannot be read.
std::optional<std::string> portNameOf(HDEVINFO set, SP_DEVINFO_DATA &device) {
  HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return std::nullopt;
  char buffer[kValueSize] = {};
  DWORD length = sizeof buffer;
  LONG result = RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &length);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return valueText(buffer, length);
}

std::string propertyOf(HDEVINFO set, SP_DEVINFO_DATA &device, DWORD property) {
  char buffer[kValueSize] = {};
  DWORD length = 0;
  if (!SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr, reinterpret_cast<BYTE *>(buffer),
                                         sizeof buffer, &length))
    return std::string();
  return valueText(buffer, length);
}

std::string instanceIdOf(HDEVINFO set, SP_DEVINFO_DATA &device) {
  char buffer[MAX_DEVICE_ID_LEN + 1] = {};
  if (!SetupDiGetDeviceInstanceIdA(set, &device, buffer, static_cast<DWORD>(sizeof buffer), nullptr)) return std::string();
  return buffer;
}

std::string parentInstanceIdOf(DEVINST device) {
  DEVINST parent = 0;
  char buffer[MAX_DEVICE_ID_LEN + 1] = {};
  if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS ||
      CM_Get_Device_IDA(parent, buffer, static_cast<ULONG>(sizeof buffer), 0) != CR_SUCCESS)
    return std::string();
  return buffer;
}

SerialPortEntry entryOf(HDEVINFO set, SP_DEVINFO_DATA &device, const std::string &name) {
  SerialPortEntry entry;
  entry.portName = name;
  entry.friendlyName = propertyOf(set, device, SPDRP_FRIENDLYNAME);
  entry.hardwareId = propertyOf(set, device, SPDRP_HARDWAREID);
  // A driver that makes its own bus (FTDI's FTDIBUS\VID_0403+PID_6001+...)
  // puts the port on a device of its own; the USB device is its parent.
  detail::UsbInstanceId usb = detail::parseUsbInstanceId(instanceIdOf(set, device));
  if (!usb.usb) usb = detail::parseUsbInstanceId(parentInstanceIdOf(device.DevInst));
  // A hardware id (USB\VID_0403&PID_6001&REV_0600) has no serial number.
  if (!usb.usb) usb = detail::parseUsbInstanceId(entry.hardwareId);
  if (!usb.usb) return entry;
  entry.kind = PortKind::usbAdapter;
  entry.product = propertyOf(set, device, SPDRP_DEVICEDESC);
  if (entry.product.empty()) entry.product = entry.friendlyName;
  entry.manufacturer = propertyOf(set, device, SPDRP_MFG);
  entry.vidPid = usb.vidPid;
  entry.serialNumber = usb.serialNumber;
  return entry;
}

}  // namespace

// Running simulators publish their ports on Linux only.
std::string virtualPortDir() { return std::string(); }

std::vector<SerialPortEntry> listSerialPorts() {
  std::vector<SerialPortEntry> out;
  HDEVINFO set = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return out;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    std::optional<std::string> name = portNameOf(set, device);
    if (!name) continue;
    if (name->find("LPT") != std::string::npos) continue;  // parallel ports share the class
    out.push_back(entryOf(set, device, *name));
  }
  SetupDiDestroyDeviceInfoList(set);
  return out;
}

// The folders are where Linux finds its ports; Windows has the one
// device-setup set, so both forms list it.
std::vector<SerialPortEntry> listSerialPorts(const std::string &, const std::string &) { return listSerialPorts(); }

void setListingRoots(const std::string &, const std::string &) {}

}  // namespace serial
