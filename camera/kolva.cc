/*
 * Builds Kolva request frames, edits numbers in their JSON text and extracts the announced size
 * and picture bytes from replies. The text must be final before buildKolvaRequest frames it, since
 * both length fields and the CRC depend on it. Keys and marker are found by byte search instead of
 * parsing, so binary data after the JSON does no harm.
 */
#include "camera/kolva.h"

#include <algorithm>
#include <cstring>

namespace camera {

const char kKolvaPropertyBody[] = R"({"timestamp":1,"seqNum":1,"cmdType":145,"info":""})";
const char kKolvaPictureTemplate[] =
    R"({"timestamp":0,"seqNum":0,"cmdType":156,"subType":0,"info":{"open_count":10,"angle":9,"offset":0,"length":500}})";
const char kKolvaOffsetKey[] = R"("offset":)";
const char kKolvaLengthKey[] = R"("length":)";
const char kKolvaSizeKey[] = R"("size":)";
const char kKolvaMarker[] = "<<BINARY>>";

namespace {

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The first byte after the first occurrence of key in [begin, end) and the
// spaces that follow it; nothing when the key does not occur.
template <typename It>
std::optional<It> afterKey(It begin, It end, const std::string &key) {
  It at = std::search(begin, end, key.begin(), key.end());
  if (at == end) return std::nullopt;
  at += static_cast<std::ptrdiff_t>(key.size());
  while (at != end && *at == ' ') ++at;
  return at;
}

}  // namespace

uint16_t crc16Modbus(const uint8_t *data, size_t length) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

Bytes buildKolvaRequest(const Bytes &body) {
  const size_t n = body.size();
  // Counts what follows this field up to the CRC: six fixed bytes, the two-byte body length and
  // the body. A 50-byte body gives 58, sent as 00 3A, while its own length goes out low byte first
  // as 32 00.
  const size_t counted = n + 8;
  Bytes frame{0x01, 0x17, 0, 0, 0, 0, 0, 0, 0, 0,
              static_cast<uint8_t>(counted >> 8), static_cast<uint8_t>(counted),
              0xFD, 0xFC, 0xFB, 0xFA, 0x64, 0x00,
              static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  frame.insert(frame.end(), body.begin(), body.end());
  uint16_t crc = crc16Modbus(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

Bytes setJsonNumber(const std::string &json, const std::string &key, uint32_t value) {
  auto found = afterKey(json.begin(), json.end(), key);
  if (!found) return {};
  auto digits = *found;
  // Only the old digits are dropped, so the text may change length: replacing 0 by 500 adds two
  // bytes.
  auto rest = std::find_if_not(digits, json.end(), [](char c) { return isDigit(static_cast<uint8_t>(c)); });
  std::string number = std::to_string(value);
  Bytes out(json.begin(), digits);
  out.insert(out.end(), number.begin(), number.end());
  out.insert(out.end(), rest, json.end());
  return out;
}

std::optional<uint32_t> readKolvaSize(const Bytes &reply) {
  auto found = afterKey(reply.begin(), reply.end(), kKolvaSizeKey);
  if (!found) return std::nullopt;
  auto at = *found;
  // A sign is no digit: a negative size is as unreadable as none.
  uint64_t size = 0;
  auto digit = at;
  for (; digit != reply.end() && isDigit(*digit); ++digit) {
    size = size * 10 + (*digit - '0');
    // Checking after each digit stops a long run of digits before the 64-bit sum could overflow.
    if (size > 0x7FFFFFFF) return std::nullopt;
  }
  if (digit == at) return std::nullopt;
  return static_cast<uint32_t>(size);
}

std::optional<Bytes> kolvaPictureBytes(const Bytes &reply) {
  const size_t markerSize = std::strlen(kKolvaMarker);
  auto at = std::search(reply.begin(), reply.end(), kKolvaMarker, kKolvaMarker + markerSize);
  if (at == reply.end()) return std::nullopt;
  size_t from = static_cast<size_t>(at - reply.begin()) + markerSize;
  // Too few bytes for any picture data still means the marker was there, hence an empty result
  // instead of nullopt. The check also keeps end() - 2 from falling before the start of the range.
  if (reply.size() - from <= 2) return Bytes{};
  return Bytes(reply.begin() + static_cast<std::ptrdiff_t>(from), reply.end() - 2);
}

}  // namespace camera
