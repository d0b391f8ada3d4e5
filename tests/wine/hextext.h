// Bytes as upper-case hexadecimal text, two digits each: how both sides of the
// Wine cases write byte vectors in results and compare them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string hexText(const std::vector<uint8_t> &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}
