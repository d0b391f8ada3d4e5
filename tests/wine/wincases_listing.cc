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

// A value left out (nullptr) is not written at all.
struct FixturePort {
  const char *portName;
  const char *friendlyName;
  const char *hardwareId;
};

const FixturePort kFixture[] = {
    {"COM21", "Camera test port (COM21)", "CAMERATEST\\PORT21"},
    {"LPT3", "Camera test printer port (LPT3)", "CAMERATEST\\LPT3"},
    {nullptr, "Camera test device without a port name", "CAMERATEST\\NONAME"},
    {"COM22", nullptr, "CAMERATEST\\PORT22"},
    {"COM23", "Camera test port (COM23)", nullptr},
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
    if (!SetupDiCreateDeviceInfoA(set_, "CAMERATEST", &kPortsClass, nullptr, nullptr, DICD_GENERATE_ID, &device) ||
        !SetupDiRegisterDeviceInfo(set_, &device, 0, nullptr, nullptr, nullptr))
      throw std::runtime_error("cannot register a port device: " + std::to_string(GetLastError()));
    devices_.push_back(device);
    if (port.friendlyName) setProperty(device, SPDRP_FRIENDLYNAME, std::string(port.friendlyName) + '\0');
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

// Prints every listed port as "port" (name|friendly name|hardware id) and the
// names CameraSp::getPorts gives as "name", both in list order.
TEST(Wine, Listing) {
  RegisteredPorts fixture;
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts())
    result("port", entry.portName + "|" + entry.friendlyName + "|" + entry.hardwareId);
  for (const std::string &name : CameraSp::getPorts()) result("name", name);
}

}  // namespace
