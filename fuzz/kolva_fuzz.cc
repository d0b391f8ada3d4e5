// The Kolva readers: marker extraction and size reading over replies the
// Kolva collection accepted from an arbitrary stream and over arbitrary
// buffers, and setJsonNumber over arbitrary text. Each result is compared
// with the rule worked out again by plain string search. Invariants besides:
// picture bytes never include the CRC; a size is never negative or beyond a
// signed 32-bit number; a number written by setJsonNumber reads back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "camera/kolva.h"
#include "camera/picturerecords.h"
#include "fuzz/fuzzsupport.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Where the number after the first key starts (spaces skipped), or npos.
size_t numberAfter(const std::string &text, const std::string &key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return at;
  at += key.size();
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

size_t digitsEnd(const std::string &text, size_t at) {
  while (at < text.size() && digit(text[at])) ++at;
  return at;
}

void checkPictureBytes(const camera::Bytes &reply) {
  const std::string text(reply.begin(), reply.end());
  const size_t marker = text.find(camera::kKolvaMarker);
  const std::optional<camera::Bytes> piece = camera::kolvaPictureBytes(reply);
  fuzz::require(piece.has_value() == (marker != std::string::npos), "picture bytes exactly when there is a marker");
  if (!piece) return;
  const size_t from = marker + std::strlen(camera::kKolvaMarker);
  const size_t expected = reply.size() - from > 2 ? reply.size() - from - 2 : 0;
  fuzz::require(piece->size() == expected, "picture bytes run from the marker to the CRC");
  fuzz::require(text.compare(from, expected, std::string(piece->begin(), piece->end())) == 0,
                "picture bytes are the reply's bytes after the first marker");
}

void checkSize(const camera::Bytes &reply) {
  const std::string text(reply.begin(), reply.end());
  const std::optional<uint32_t> size = camera::readKolvaSize(reply);
  const size_t at = numberAfter(text, camera::kKolvaSizeKey);
  if (at == std::string::npos) {
    fuzz::require(!size, "no size without the size key");
    return;
  }
  std::string digits = text.substr(at, digitsEnd(text, at) - at);
  if (digits.empty()) {
    fuzz::require(!size, "no size without digits after the key");
    return;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  const bool fits = digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
  fuzz::require(size.has_value() == fits, "a size is read exactly when it fits a signed 32-bit number");
  if (size) fuzz::require(std::to_string(*size) == digits, "the size is the number after the key");
}

void checkSetJsonNumber(const std::string &json, const std::string &key, uint32_t value) {
  const camera::Bytes out = camera::setJsonNumber(json, key, value);
  const size_t at = numberAfter(json, key);
  if (at == std::string::npos) {
    fuzz::require(out.empty(), "no body when the key is missing");
    return;
  }
  const std::string expected = json.substr(0, at) + std::to_string(value) + json.substr(digitsEnd(json, at));
  fuzz::require(std::string(out.begin(), out.end()) == expected, "only the digits after the first key change");
  if (key == camera::kKolvaSizeKey && value <= 0x7FFFFFFF)
    fuzz::require(camera::readKolvaSize(out) == value, "a size written reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::quietCameraLog();
  if (size < 5) return 0;
  const unsigned seed = data[0];
  const uint32_t value = camera::littleEndian(data + 1, 4);
  data += 5;
  size -= 5;

  const camera::Bytes raw(data, data + size);
  checkPictureBytes(raw);
  checkSize(raw);
  if (auto frame = fuzz::collectFrame(data, size, seed, camera::kKolvaFrame)) {
    checkPictureBytes(*frame);
    checkSize(*frame);
  }

  const char *const keys[] = {camera::kKolvaOffsetKey, camera::kKolvaLengthKey, camera::kKolvaSizeKey};
  const std::string json(raw.begin(), raw.end());
  checkSetJsonNumber(json, keys[seed % 3], value);
  checkSetJsonNumber(camera::kKolvaPictureTemplate, keys[seed % 3], value);
  return 0;
}
