// Bytes as upper-case hexadecimal text, two digits each: how both sides of the
// Wine cases write byte vectors in results and arguments, and read them back.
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

// The bytes of such text (either case); reading stops at the first pair that is
// not hexadecimal.
inline std::vector<uint8_t> hexTextBytes(const std::string &text) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}
