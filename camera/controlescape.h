// Texts the camera sent, made safe to show and to keep as text: a camera may
// send any byte in a version or serial number, and a NUL or an escape
// sequence must neither move an operator's terminal nor turn a log file into
// binary.
#pragma once

#include <string>

namespace camera {

// The text with every control character written as \xNN (C0 with NUL, DEL,
// and the C1 controls of UTF-8 as their two bytes); every other byte as it is.
std::string escapeControls(const std::string &text);

}  // namespace camera
