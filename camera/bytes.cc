/*
 * Converts between numbers, raw bytes and hexadecimal text, keeping no state between calls.
 */
#include "camera/bytes.h"

namespace camera {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint32_t littleEndian(const uint8_t *p, size_t width) {
  uint32_t value = 0;
  // Widths above 4 are cut to 4, which keeps the shift within 32 bits. The cast comes before the
  // shift so that a top byte of 0x80 or more is not shifted as a signed int.
  for (size_t i = 0; i < width && i < 4; ++i) value |= uint32_t(p[i]) << (8 * i);
  return value;
}

void appendLe16(Bytes &bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void appendLe32(Bytes &bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string toHex(const uint8_t *data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (const uint8_t *end = data + size; data != end; ++data) {
    const uint8_t byte = *data;
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

Bytes hexToBytes(const std::string &hex) {
  Bytes bytes;
  // An odd last digit has no partner and is ignored: "a5f" gives the single byte 0xA5, from 10 <<
  // 4 | 5.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return bytes;
}

}  // namespace camera
