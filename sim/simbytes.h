// The simulated camera's bytes: little-endian fields as its frames carry them.
// Its own, like its codec, apart from the tool's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// The low `width` bytes of value, lowest first, appended to out.
inline void appendLe(Bytes &out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes littleEndian(uint64_t value, int width) {
  Bytes out;
  appendLe(out, value, width);
  return out;
}

// The `width` bytes at `at`, lowest first; the caller has checked the size.
inline uint32_t readLe(const Bytes &data, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint32_t(data[at + static_cast<size_t>(i)]) << (8 * i);
  return value;
}

}  // namespace sim
