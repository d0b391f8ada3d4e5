// The port listing: a fixture registers port devices (portdevice.h) and
// removes them again.
#include <gtest/gtest.h>

#include "camera/camerasp.h"
#include "serial/serial.h"
#include "portdevice.h"
#include "wincase.h"

namespace {

using wincase::result;

const std::vector<wincase::PortDevice> kFixture = {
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

// Prints every listed port as "port" (name|friendly name|hardware id) and as
// "usb" (name|kind|product|maker|VID:PID|serial number|description), and the
// names CameraSp::getPorts gives as "name", all in list order.
TEST(Wine, Listing) {
  wincase::RegisteredPorts fixture(kFixture);
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts()) {
    result("port", entry.portName + "|" + entry.friendlyName + "|" + entry.hardwareId);
    result("usb", entry.portName + "|" + std::to_string(static_cast<int>(entry.kind)) + "|" + entry.product + "|" +
                      entry.manufacturer + "|" + entry.vidPid + "|" + entry.serialNumber + "|" +
                      serial::describePort(entry));
  }
  for (const std::string &name : CameraSp::getPorts()) result("name", name);
}

}  // namespace
