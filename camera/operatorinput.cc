#include "camera/operatorinput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "camera/utf8file.h"

namespace camera {

namespace {

// Longer entries are refused as over-long before they are read as numbers.
constexpr size_t kMaxByteText = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ByteEntry refused(const char *why) { return ByteEntry{std::nullopt, why}; }

constexpr const char *kByteRange = "请输入 0–255 的整数";

}  // namespace

ByteEntry parseByteEntry(const std::string &text, bool hexAllowed) {
  if (text.empty()) return refused("不能为空，请输入 0–255 的整数");
  if (text.size() > kMaxByteText) return refused("过长，请输入 0–255 的整数");
  if (text[0] == '-') return refused("不能为负数，请输入 0–255 的整数");
  unsigned value = 0;
  if (hexAllowed && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (size_t i = 2; i < text.size(); ++i) {
      const int digit = hexDigit(text[i]);
      if (digit < 0) return refused(kByteRange);
      value = value * 16 + unsigned(digit);
    }
  } else {
    for (char c : text) {
      if (!isDigit(c)) return refused(kByteRange);
      value = value * 10 + unsigned(c - '0');
    }
  }
  if (value > 255) return refused("超出范围，请输入 0–255 的整数");
  return ByteEntry{static_cast<uint8_t>(value), {}};
}

ByteEntry parseHexAddress(const std::string &text) {
  if (text.empty() || text.size() > 2) return refused(kHexAddressRule);
  unsigned value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return refused(kHexAddressRule);
    value = value * 16 + unsigned(digit);
  }
  return ByteEntry{static_cast<uint8_t>(value), {}};
}

std::string modelNameRefusal(const std::string &name) {
  if (name.empty() || name.size() > kMaxModelName || name.find("..") != std::string::npos) return kModelNameRule;
  for (char c : name) {
    const bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
                         c == '.';
    if (!allowed) return kModelNameRule;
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
    check.refusal = "文件不存在";
    return check;
  }
  if (error || fs::is_directory(status) || !openUtf8File(utf8Path, "rb")) {
    check.refusal = "无法读取";
    return check;
  }
  const uintmax_t size = fs::file_size(path, error);
  if (error) {
    check.refusal = "无法读取";
    return check;
  }
  check.size = size;
  if (size == 0)
    check.refusal = "文件为空";
  else if (size >= kMaxUploadSize)
    check.refusal = "文件过大";
  return check;
}

std::string serialNumberRefusal(const std::string &sn) {
  if (sn.empty()) return "序列号为空";
  if (sn.size() > kMaxSerialNumber) return "序列号过长（最多 64 个字符）";
  for (char c : sn)
    if (c <= ' ' || c > '~') return "序列号只能包含可见的 ASCII 字符，不含空格";
  return {};
}

double estimatedUploadSeconds(uint64_t size, uint32_t baudRate, UploadLine line) {
  constexpr double kBitsPerByte = 10;
  const double baud = baudRate > 0 ? double(baudRate) : 1.0;
  if (line == UploadLine::raw) {
    const uint64_t chunks = (size + 511) / 512;
    return 2.0 + double(size) * kBitsPerByte / baud + double(chunks) * 0.001;
  }
  const uint64_t chunks = (size + 1023) / 1024;
  const double lineBytes = double(size) + double(chunks) * (18 + 15);
  return 1.0 + lineBytes * kBitsPerByte / baud;
}

std::string durationText(double seconds) {
  const auto whole = static_cast<uint64_t>(std::ceil(std::max(seconds, 1.0)));
  if (whole < 60) return "约 " + std::to_string(whole) + " 秒";
  const uint64_t minutes = (whole + 59) / 60;
  if (minutes < 60) return "约 " + std::to_string(minutes) + " 分钟";
  const std::string hours = "约 " + std::to_string(minutes / 60) + " 小时";
  return minutes % 60 ? hours + " " + std::to_string(minutes % 60) + " 分钟" : hours;
}

}  // namespace camera
