// Bytes as the tests write and read them: little-endian fields, joined
// pieces, text, and upper-case hexadecimal text (how both sides of the Wine
// cases pass byte vectors). Standard C++ only: the Windows side of the Wine
// cases includes it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// The low `width` bytes of value, lowest first.
inline Bytes littleEndian(uint64_t value, size_t width) {
  Bytes out;
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

// The `width` bytes at `at`, lowest first; throws when they are not all there.
inline uint32_t readLe(const Bytes &bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint32_t(bytes.at(at + i)) << (8 * i);
  return value;
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes joined(const Bytes &a, const Bytes &b) { return joined({a, b}); }

// Bytes of a text, zero bytes included.
inline Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

inline std::string hexText(const Bytes &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

// The bytes of such text (either case); reading stops at the first pair that
// is not hexadecimal.
inline Bytes hexTextBytes(const std::string &text) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace testsupport
