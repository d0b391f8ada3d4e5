#include "camera/operatorinput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "camera/operatortext.h"
#include "camera/utf8file.h"

namespace camera {

namespace {

// Longer entries are refused as over-long before they are read as numbers.
constexpr size_t kMaxByteText = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for a character that is no digit, so callers must test the sign before converting to
// unsigned.
int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ByteEntry refused(TextId why) { return ByteEntry{std::nullopt, text(why)}; }

}  // namespace

ByteEntry parseByteEntry(const std::string &text, bool hexAllowed) {
  if (text.empty()) return refused(TextId::byteEmpty);
  if (text.size() > kMaxByteText) return refused(TextId::byteTooLong);
  if (text[0] == '-') return refused(TextId::byteNegative);
  unsigned value = 0;
  if (hexAllowed && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (size_t i = 2; i < text.size(); ++i) {
      const int digit = hexDigit(text[i]);
      if (digit < 0) return refused(TextId::byteRange);
      value = value * 16 + unsigned(digit);
    }
  } else {
    for (char c : text) {
      if (!isDigit(c)) return refused(TextId::byteRange);
      value = value * 10 + unsigned(c - '0');
    }
  }
  if (value > 255) return refused(TextId::byteOutOfRange);
  return ByteEntry{static_cast<uint8_t>(value), {}};
}

ByteEntry parseHexAddress(const std::string &text) {
  if (text.empty() || text.size() > 2) return refused(TextId::hexAddressRule);
  unsigned value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return refused(TextId::hexAddressRule);
    value = value * 16 + unsigned(digit);
  }
  return ByteEntry{static_cast<uint8_t>(value), {}};
}

std::string modelNameRefusal(const std::string &name) {
  if (name.empty() || name.size() > kMaxModelName || name.find("..") != std::string::npos) return text(TextId::modelNameRule);
  for (char c : name) {
    const bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
                         c == '.';
    if (!allowed) return text(TextId::modelNameRule);
  }
  return {};
}

UploadFileCheck checkUploadFile(const std::string &utf8Path) {
  namespace fs = std::filesystem;
  UploadFileCheck check;
  std::error_code error;
  const fs::path path = fs::u8path(utf8Path);
  const fs::file_status status = fs::status(path, error);
  if (utf8Path.empty() || status.type() == fs::file_type::not_found) {
    check.refusal = text(TextId::fileMissing);
    return check;
  }
  if (error || fs::is_directory(status) || !openUtf8File(utf8Path, "rb")) {
    check.refusal = text(TextId::fileUnreadable);
    return check;
  }
  const uintmax_t size = fs::file_size(path, error);
  if (error) {
    check.refusal = text(TextId::fileUnreadable);
    return check;
  }
  check.size = size;
  if (size == 0)
    check.refusal = text(TextId::fileEmpty);
  else if (size >= kMaxUploadSize)
    check.refusal = text(TextId::fileTooLarge);
  return check;
}

std::string serialNumberRefusal(const std::string &sn) {
  if (sn.empty()) return text(TextId::serialNumberEmpty);
  if (sn.size() > kMaxSerialNumber) return text(TextId::serialNumberTooLong);
  for (char c : sn)
    if (c <= ' ' || c > '~') return text(TextId::serialNumberCharacters);
  return {};
}

double estimatedUploadSeconds(uint64_t size, uint32_t baudRate, UploadLine line) {
  constexpr double kBitsPerByte = 10;
  const double baud = baudRate > 0 ? double(baudRate) : 1.0;
  if (line == UploadLine::raw) {
    // Rounds up to whole chunks: 11520 bytes make 23, so at 115200 baud the result is 2 + 1 +
    // 0.023 seconds.
    const uint64_t chunks = (size + 511) / 512;
    return 2.0 + double(size) * kBitsPerByte / baud + double(chunks) * 0.001;
  }
  const uint64_t chunks = (size + 1023) / 1024;
  const double lineBytes = double(size) + double(chunks) * (18 + 15);
  return 1.0 + lineBytes * kBitsPerByte / baud;
}

std::string durationText(double seconds) {
  const auto whole = static_cast<uint64_t>(std::ceil(std::max(seconds, 1.0)));
  if (whole < 60) return text(TextId::aboutSeconds, {std::to_string(whole)});
  const uint64_t minutes = (whole + 59) / 60;
  if (minutes < 60) return text(TextId::aboutMinutes, {std::to_string(minutes)});
  if (minutes % 60 == 0) return text(TextId::aboutHours, {std::to_string(minutes / 60)});
  return text(TextId::aboutHoursAndMinutes, {std::to_string(minutes / 60), std::to_string(minutes % 60)});
}

}  // namespace camera
