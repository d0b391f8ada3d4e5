// The ports camera-cli may pick by itself: simulated cameras and USB serial
// adapters. Any other serial device (an on-board UART, the system console)
// is never picked or swept; a port named with --port is opened by its name.
#pragma once

#include <string>
#include <vector>

#include "serial/serial.h"

namespace cli {

// Tests point the listing at fixture trees, never at this machine's ports:
// CAMERA_CLI_SYSFS_ROOT (the sysfs tty folder) and CAMERA_CLI_PORT_FOLDER (the
// simulators' virtual-port folder), each the real one when unset.
void useListingRootsFromEnvironment();

// usbIds: the adapters a station uses ("1a86:7523"); empty: every USB
// adapter. Simulated cameras are camera ports whatever it holds.
bool isCameraPort(const serial::SerialPortEntry &entry, const std::vector<std::string> &usbIds);
// The listed ports that are camera ports, in the listing's order.
std::vector<serial::SerialPortEntry> cameraPorts(const std::vector<std::string> &usbIds);

// The picture folder name of a port: the last part of its name ("ttyUSB0",
// "COM7", "camera-sim"), with every character but ASCII letters, digits, "-",
// "_" and "." made "_"; "port" when nothing usable is left. Never a Windows
// device name: a port "COM7" has its pictures in "COM7_".
std::string portFolderName(const std::string &portName);

}  // namespace cli
