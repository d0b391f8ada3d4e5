// The Windows side of the Wine cases. The executable runs one GoogleTest case
// per call, chosen by the driver with --gtest_filter=Wine.NAME, against the
// COM port the driver mapped onto its simulated camera. It needs no channel
// back: it performs the operation and prints what it saw as result lines,
//   result KEY=VALUE
// which the driver reads together with what the camera received.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace wincase {

// The COM port the driver mapped (the first argument after the gtest flags).
const std::string &port();
// The case's own arguments, after the port; empty when not given.
std::string arg(size_t index);
int intArg(size_t index, int fallback);
unsigned long long unsignedArg(size_t index, unsigned long long fallback);
// An argument given as hexadecimal text, two digits a byte.
std::vector<uint8_t> bytesArg(size_t index);

void result(const std::string &key, const std::string &value);
void result(const std::string &key, long long value);
inline std::string hex(const std::vector<uint8_t> &bytes) { return testsupport::hexText(bytes); }
inline std::string hex(const std::string &bytes) { return testsupport::hexText(testsupport::bytesOf(bytes)); }

// Milliseconds on a steady clock, for the driver's generous time bounds.
long long nowMs();

}  // namespace wincase
