// The Kolva version step of the version query over arbitrary answers, and
// over answers that carry a version of arbitrary text. Invariants: an answer
// is either parsed or comes with the parser's error text; a version written as
// a JSON string (escaped here, not by the parser's library) reads back as that
// text; a version that is no string, or not under result, reads as empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "camera/kolvaversion.h"
#include "fuzz/fuzzsupport.h"

namespace {

// Each input byte as the character of that code point, in UTF-8: any input
// gives valid text, with characters of one and of two bytes.
std::string utf8Text(const uint8_t *data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b < 0x80) {
      text += char(b);
    } else {
      text += char(0xC0 | (b >> 6));
      text += char(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// Quotes and backslashes escaped, control characters as \uXXXX; with
// escapeAll, every character beyond ASCII as \uXXXX too.
std::string jsonString(const uint8_t *data, size_t size, bool escapeAll) {
  std::string out = "\"";
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == '"' || b == '\\') {
      out += '\\';
      out += char(b);
    } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && escapeAll)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(b));
      out += escaped;
    } else {
      out += utf8Text(&b, 1);
    }
  }
  return out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const uint8_t *body = data + 1;
  const size_t bodySize = size - 1;

  const camera::KolvaVersion any =
      camera::kolvaVersionFromAnswer(std::string(reinterpret_cast<const char *>(body), bodySize));
  fuzz::require(any.parsed != !any.error.empty(), "an answer is parsed, or comes with the parser's error");
  fuzz::require(any.parsed || any.version.empty(), "no version from an answer that does not parse");

  const std::string text = utf8Text(body, bodySize);
  const std::string quoted = jsonString(body, bodySize, mode & 2);
  const std::string spaces(mode % 3, ' ');
  const camera::KolvaVersion wrapped = camera::kolvaVersionFromAnswer(
      "{\"timestamp\":1,\"result\":{" + spaces + "\"version\":" + spaces + quoted + "}}");
  fuzz::require(wrapped.parsed && wrapped.version == text, "a version written as a JSON string reads back");

  const std::string notString = mode & 1 ? "[" + quoted + "]" : std::to_string(mode);
  const camera::KolvaVersion other = camera::kolvaVersionFromAnswer("{\"result\":{\"version\":" + notString +
                                                                    "},\"version\":" + quoted + "}");
  fuzz::require(other.parsed && other.version.empty(), "a version that is no string, or not under result, is empty");
  return 0;
}
