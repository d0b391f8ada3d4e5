// The simulated camera's own MD5 (RFC 1321), by which it recognises the file
// it is sent. Written apart from the tool's routine on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

using UploadDigest = std::array<uint8_t, 16>;

UploadDigest uploadMd5(const std::vector<uint8_t> &data);

}  // namespace sim
