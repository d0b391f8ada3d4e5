// What a Windows device instance id tells of a USB device, apart from the
// device-setup calls that read it, so that every platform tests it.
#pragma once

#include <string>

namespace serial {
namespace detail {

struct UsbInstanceId {
  bool usb = false;          // the id names a device of the USB bus ("USB\...")
  std::string vidPid;        // "0403:6001" (lower case), empty when the id has no VID_ and PID_
  std::string serialNumber;  // the device's own serial number, or empty
};

// Reads USB\VID_0403&PID_6001\A50285BI. The part after the last '\' is the
// device's serial number unless it holds an '&': then Windows generated it
// (5&2C3A4E1&0&2), because the device has no serial number or is one
// function of a composite device. Anything not of the USB bus is usb == false
// with nothing read.
UsbInstanceId parseUsbInstanceId(const std::string &instanceId);

}  // namespace detail
}  // namespace serial
