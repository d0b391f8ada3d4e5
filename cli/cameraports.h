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

// A text made a folder name: every character but ASCII letters, digits, "-",
// "_" and "." made "_"; "port" when nothing usable is left; never a Windows
// device name ("COM7" -> "COM7_").
std::string safeFolderName(const std::string &text);

// The picture folder name of a port: the last part of its name ("ttyUSB0",
// "COM7", "camera-sim") made safe.
std::string portFolderName(const std::string &portName);

// The folder names of a run's ports, in their order: each port's own name,
// and where two ports share that (one basename in two folders), the whole
// name made safe ("/a/x/ttyUSB0" -> "a_x_ttyUSB0"). No two are the same.
std::vector<std::string> portFolderNames(const std::vector<std::string> &portNames);

}  // namespace cli
