/*
 * Builds and parses two kinds of frame. The encoders lay out header and payload, then append a CRC
 * over all the bytes before it. The take functions work on a receive buffer: they drop bytes ahead
 * of the magic, leave an incomplete frame in place for a later call, and remove a complete one as
 * they decode it. A frame whose CRC is wrong is removed and returned too, so callers must look at
 * crcOk.
 */
#include "sim/simframe.h"

#include <array>

namespace sim {

namespace {

// Table-driven, unlike the tool's bitwise routine.
const std::array<uint16_t, 256> &xmodemTable() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      // This CRC shifts left, so the index starts in the high byte. Bits pushed above bit 15 stay
      // in v until the cast drops them: entry 1 ends as 0x11021 and is stored as 0x1021.
      unsigned v = i << 8;
      for (int b = 0; b < 8; ++b) v = (v & 0x8000) ? (v << 1) ^ 0x1021 : v << 1;
      t[i] = static_cast<uint16_t>(v);
    }
    return t;
  }();
  return table;
}

const std::array<uint16_t, 256> &modbusTable() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      // The mirror image of the table above: the index stays in the low byte and bits leave to the
      // right, so entry 128 becomes 0xA001.
      unsigned v = i;
      for (int b = 0; b < 8; ++b) v = (v & 1) ? (v >> 1) ^ 0xA001 : v >> 1;
      t[i] = static_cast<uint16_t>(v);
    }
    return t;
  }();
  return table;
}

void eraseFront(Bytes &b, size_t n) { b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

}  // namespace

uint16_t crcXmodem(const Bytes &bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>((crc << 8) ^ xmodemTable()[((crc >> 8) ^ bytes[i]) & 0xFF]);
  return crc;
}

uint16_t crcModbus(const Bytes &bytes, size_t count) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ modbusTable()[(crc ^ bytes[i]) & 0xFF]);
  return crc;
}

Bytes encodeFrame(uint8_t address, uint8_t command, const Bytes &data) {
  Bytes f{0xAA, 0x5A, address, command};
  appendLe(f, data.size(), 4);
  f.insert(f.end(), data.begin(), data.end());
  uint16_t crc = crcXmodem(f, f.size());
  appendLe(f, crc, 2);
  return f;
}

Bytes encodeKolvaReply(const Bytes &body) {
  // The count takes in the eight bytes after the length field. A 2-byte body gives 10, and 16
  // bytes in total. The body may have at most 65527 bytes, or the count no longer fits its two
  // bytes.
  size_t l = body.size() + 8;
  Bytes f{0x01, 0x17, static_cast<uint8_t>(l >> 8), static_cast<uint8_t>(l), 0, 0, 0, 0, 0, 0, 0, 0};
  f.insert(f.end(), body.begin(), body.end());
  uint16_t crc = crcModbus(f, f.size());
  appendLe(f, crc, 2);
  return f;
}

std::optional<Decoded> takeCameraFrame(Bytes &input) {
  size_t start = 0;
  while (start + 1 < input.size() && !(input[start] == 0xAA && input[start + 1] == 0x5A)) ++start;
  // The scan stops at the last byte and keeps it, since it may be the first half of a magic still
  // arriving.
  eraseFront(input, start);
  if (input.size() < 8) return std::nullopt;
  const uint64_t n = readLe(input, 4, 4);
  // No request of this tool carries more than a few kilobytes; a huge length
  // is noise that happened to start with the magic.
  if (n > (1u << 20)) {
    // Only one byte goes, because a real frame may begin inside the supposed header. Each retry
    // shortens the input, so the recursion ends.
    eraseFront(input, 1);
    return takeCameraFrame(input);
  }
  // Eight header bytes and two CRC bytes surround the data: with n = 3 it waits for 13 bytes.
  if (input.size() < n + 10) return std::nullopt;
  Decoded d;
  d.raw.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n + 10));
  d.address = d.raw[2];
  d.command = d.raw[3];
  d.data.assign(d.raw.begin() + 8, d.raw.begin() + 8 + static_cast<std::ptrdiff_t>(n));
  uint16_t crc = crcXmodem(d.raw, n + 8);
  d.crcOk = readLe(d.raw, n + 8, 2) == crc;
  eraseFront(input, n + 10);
  return d;
}

std::optional<Decoded> takeKolvaFrame(Bytes &input) {
  size_t start = 0;
  while (start + 1 < input.size() && !(input[start] == 0x01 && input[start + 1] == 0x17)) ++start;
  eraseFront(input, start);
  if (input.size() < 20) return std::nullopt;
  size_t counted = size_t(input[10]) << 8 | input[11];  // bytes from offset 12 to the end of the body
  // The count includes the eight bytes at offsets 12 to 19. A smaller one would put the end of the
  // body before its start at offset 20.
  if (counted < 8) {
    eraseFront(input, 1);
    return takeKolvaFrame(input);
  }
  // A 5-byte body has a count of 13, so the frame is 27 bytes and the body lies at offsets 20 to
  // 24.
  size_t total = 12 + counted + 2;
  if (input.size() < total) return std::nullopt;
  Decoded d;
  d.raw.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(total));
  d.address = d.raw[0];
  d.command = d.raw[1];
  d.data.assign(d.raw.begin() + 20, d.raw.end() - 2);
  uint16_t crc = crcModbus(d.raw, total - 2);
  d.crcOk = readLe(d.raw, total - 2, 2) == crc;
  eraseFront(input, total);
  return d;
}

}  // namespace sim
