// SHA-256 (FIPS 180-4): the digest a record names its plan file by, so that
// a line can tell which plan, to the byte, a camera was tested with. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace station {

// The digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(const std::uint8_t *data, std::size_t size);
inline std::string sha256Hex(const std::string &bytes) {
  return sha256Hex(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

}  // namespace station
