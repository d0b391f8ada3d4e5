// Byte fields of the camera link: little-endian numbers read from and
// appended to byte buffers, and bytes as hexadecimal text. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camera {

using Bytes = std::vector<uint8_t>;

// The number of width bytes (at most 4) at p, least significant first.
uint32_t littleEndian(const uint8_t *p, size_t width);

// The 32-bit number at offset at; the caller has made sure the 4 bytes are there.
inline uint32_t readLe32(const Bytes &bytes, size_t at) { return littleEndian(bytes.data() + at, 4); }

void appendLe16(Bytes &bytes, uint16_t value);
void appendLe32(Bytes &bytes, uint32_t value);

// Two lowercase hexadecimal digits per byte, no separators.
std::string toHex(const uint8_t *data, size_t size);

// Hexadecimal text to bytes, two digits at a time, stopping at the first pair
// that is not hexadecimal.
Bytes hexToBytes(const std::string &hex);

}  // namespace camera
