// The simulated Kolva camera's reading of request bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/simframe.h"

namespace sim {

// The decimal number after the first occurrence of key ("offset": with its
// quotes and colon) and any spaces; nothing when the key or the digits are
// missing.
std::optional<uint64_t> kolvaRequestNumber(const Bytes &body, const std::string &key);

}  // namespace sim
