// The simulator's own MD5 (RFC 1321), for the digests in its picture records.
// Apart from the tool's on purpose: the oracle must not share the code under test.
#pragma once

#include <array>
#include <cstdint>

#include "sim/simframe.h"

namespace sim {

std::array<uint8_t, 16> md5Of(const Bytes &bytes);

}  // namespace sim
