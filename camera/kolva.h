// Pure functions of the Kolva dialect: no port, no state. CameraSp's Kolva
// exchanges use them; tests and fuzzers call them directly.
//
// Request: 01 17, 8 zero bytes, n + 8 (16-bit big-endian), FD FC FB FA,
// 64 00, n (16-bit little-endian), the n-byte JSON body, CRC-16/MODBUS of
// everything before it, low byte first. Replies are Kolva frames (see
// kKolvaFrame in cameraframe.h); picture replies carry the marker "<<BINARY>>"
// after their JSON, then picture bytes, then the two CRC bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace camera {

using Bytes = std::vector<uint8_t>;

// The body of the version request when the caller gives none (50 bytes).
extern const char kKolvaPropertyBody[];
// Every picture request is this text, with the offset and length numbers
// replaced after the first (111 bytes as it stands: offset 0, length 500).
extern const char kKolvaPictureTemplate[];
extern const char kKolvaOffsetKey[];  // "offset":
extern const char kKolvaLengthKey[];  // "length":
extern const char kKolvaSizeKey[];    // "size":
extern const char kKolvaMarker[];     // <<BINARY>>

// Offset at which reply bodies start: 01 17, L, 8 bytes the camera fills.
constexpr size_t kKolvaBodyOffset = 12;

// Initial value 0xFFFF, reflected polynomial 0xA001, no final XOR.
uint16_t crc16Modbus(const uint8_t *data, size_t length);

// The request frame for a body of n bytes: n + 22 bytes. Only the low 16
// bits of n + 8 and of n go on the line.
Bytes buildKolvaRequest(const Bytes &body);

// The text with the decimal digits after the first occurrence of key (and
// any spaces after it) replaced by value; the run of digits may be empty.
// Empty when key does not occur.
Bytes setJsonNumber(const std::string &json, const std::string &key, uint32_t value);

// The total picture size announced in a first picture reply: the number after
// the first size key, spaces skipped. Nothing when the key is missing, no
// digits follow, or the number is negative or beyond a signed 32-bit number.
std::optional<uint32_t> readKolvaSize(const Bytes &reply);

// The picture bytes of a picture reply: everything after the first marker up
// to the two CRC bytes (none when the marker is followed by two bytes or
// fewer). Nothing when the reply has no marker.
std::optional<Bytes> kolvaPictureBytes(const Bytes &reply);

}  // namespace camera
