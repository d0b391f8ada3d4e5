// The simulator's own MD5 (RFC 1321): the digests in its picture records, and
// how the camera recognises the file it is sent. Apart from the tool's on
// purpose: the oracle must not share the code under test.
#pragma once

#include <array>
#include <cstdint>

#include "sim/simbytes.h"

namespace sim {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5Of(const Bytes &bytes);

}  // namespace sim
