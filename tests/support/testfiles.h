// Files for the upload tests: deterministic contents, written into the
// test's own working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// Deterministic bytes without 0xAA, so no stretch of a file can pass for the
// start of a frame when the camera reads it out of turn.
inline std::vector<uint8_t> testFile(size_t size, uint32_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto &b : bytes) {
    x = x * 1103515245u + 12345;
    b = static_cast<uint8_t>(x >> 16);
    if (b == 0xAA) b = 0x55;
  }
  return bytes;
}

inline std::string writeFile(const std::string &name, const std::vector<uint8_t> &bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return name;
}

// The first n bytes of file.
inline std::vector<uint8_t> prefix(const std::vector<uint8_t> &file, size_t n) {
  return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace testsupport
