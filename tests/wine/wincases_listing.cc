// The port listing. Wine's device-setup set has no port devices of its own,
// so a fixture registers some in the ports class, with the values a port
// driver leaves there, and removes them again.
#include "serial/windowsapi.h"
#include <setupapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "camera/camerasp.h"
#include "serial/serial.h"
#include "wincase.h"

namespace {

using wincase::result;

const GUID kPortsClass = {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// A value left out (nullptr) is not written at all. A device without an
// instance id gets one generated (ROOT\PORTS\0000); the others are USB
// adapters as their drivers register them.
struct FixturePort {
  const char *portName;
  const char *friendlyName;
  const char *hardwareId;
  const char *instanceId = nullptr;
  const char *maker = nullptr;
  const char *description = nullptr;
};

const FixturePort kFixture[] = {
    {"COM21", "Camera test port (COM21)", "CAMERATEST\\PORT21"},
    {"LPT3", "Camera test printer port (LPT3)", "CAMERATEST\\LPT3"},
    {nullptr, "Camera test device without a port name", "CAMERATEST\\NONAME"},
    {"COM22", nullptr, "CAMERATEST\\PORT22"},
    {"COM23", "Camera test port (COM23)", nullptr},
    {"COM24", "Camera test USB Serial Port (COM24)", "USB\\VID_10C4&PID_EA60&REV_0100",
     "USB\\VID_10C4&PID_EA60\\CAMTEST0001", "Silicon Labs", "CP210x USB to UART Bridge"},
    // Windows generated the last part: the adapter has no serial number.
    {"COM25", "Camera test USB-SERIAL CH340 (COM25)", "USB\\VID_1A86&PID_7523&REV_0254",
     "USB\\VID_1A86&PID_7523\\5&CAMTEST&0&2", "wch.cn", nullptr},
};

class RegisteredPorts {
 public:
  RegisteredPorts() : set_(SetupDiCreateDeviceInfoList(&kPortsClass, nullptr)) {
    if (set_ == INVALID_HANDLE_VALUE) throw std::runtime_error("SetupDiCreateDeviceInfoList failed");
    for (const FixturePort &port : kFixture) add(port);
  }
  ~RegisteredPorts() {
    for (SP_DEVINFO_DATA &device : devices_) SetupDiRemoveDevice(set_, &device);
    SetupDiDestroyDeviceInfoList(set_);
  }
  RegisteredPorts(const RegisteredPorts &) = delete;
  RegisteredPorts &operator=(const RegisteredPorts &) = delete;

 private:
  void add(const FixturePort &port) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    const char *id = port.instanceId ? port.instanceId : "CAMERATEST";
    if (!SetupDiCreateDeviceInfoA(set_, id, &kPortsClass, nullptr, nullptr, port.instanceId ? 0 : DICD_GENERATE_ID,
                                  &device) ||
        !SetupDiRegisterDeviceInfo(set_, &device, 0, nullptr, nullptr, nullptr))
      throw std::runtime_error("cannot register a port device: " + std::to_string(GetLastError()));
    devices_.push_back(device);
    if (port.friendlyName) setProperty(device, SPDRP_FRIENDLYNAME, std::string(port.friendlyName) + '\0');
    if (port.maker) setProperty(device, SPDRP_MFG, std::string(port.maker) + '\0');
    if (port.description) setProperty(device, SPDRP_DEVICEDESC, std::string(port.description) + '\0');
    // The hardware ids are a list of strings closed by an empty one.
    if (port.hardwareId) setProperty(device, SPDRP_HARDWAREID, std::string(port.hardwareId) + '\0' + "ROOT\\CAMERATEST" + '\0' + '\0');
    if (port.portName) {
      HKEY key = SetupDiCreateDevRegKeyA(set_, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
      if (key == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create the hardware key");
      RegSetValueExA(key, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE *>(port.portName),
                     static_cast<DWORD>(std::strlen(port.portName) + 1));
      RegCloseKey(key);
    }
  }
  void setProperty(SP_DEVINFO_DATA &device, DWORD property, const std::string &value) {
    if (!SetupDiSetDeviceRegistryPropertyA(set_, &device, property, reinterpret_cast<const BYTE *>(value.data()),
                                           static_cast<DWORD>(value.size())))
      throw std::runtime_error("cannot set a device property: " + std::to_string(GetLastError()));
  }

  HDEVINFO set_;
  std::vector<SP_DEVINFO_DATA> devices_;
};

// Prints every listed port as "port" (name|friendly name|hardware id) and as
// "usb" (name|kind|product|maker|VID:PID|serial number|description), and the
// names CameraSp::getPorts gives as "name", all in list order.
TEST(Wine, Listing) {
  RegisteredPorts fixture;
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts()) {
    result("port", entry.portName + "|" + entry.friendlyName + "|" + entry.hardwareId);
    result("usb", entry.portName + "|" + std::to_string(static_cast<int>(entry.kind)) + "|" + entry.product + "|" +
                      entry.manufacturer + "|" + entry.vidPid + "|" + entry.serialNumber + "|" +
                      serial::describePort(entry));
  }
  for (const std::string &name : CameraSp::getPorts()) result("name", name);
}

}  // namespace
