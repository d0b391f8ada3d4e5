// Windows keeps a few names for its devices in every folder: a file or
// folder named CON, PRN, AUX, NUL, COM0-COM9 or LPT0-LPT9, in any case and
// with any extension ("COM7", "nul.txt"), is the device, not a file. Such a
// folder can never be created, so a name made from a port's name ("COM7")
// must step around them.
#pragma once

#include <string>

namespace cli {

// Whether name (a single folder or file name) is one of the device names.
bool isWindowsDeviceName(const std::string &name);

// name itself, or, when it is a device name, the same with "_" after its
// device part: "COM7" -> "COM7_", "aux.log" -> "aux_.log".
std::string besideDeviceNames(const std::string &name);

}  // namespace cli
