// Checks of what an operator types or chooses, before anything is sent to the
// camera: byte values, the model name, upload files, the serial number, and
// the line time of an upload. Qt-free, so that the windows and the
// command-line program refuse the same entries with the same reasons.
// Every refusal is a text for the operator from the text table
// (camera/operatortext.h), in textLanguage(); an empty text means the entry
// is good.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "camera/operatortext.h"

namespace camera {

// A byte value typed as text: whole numbers 0 to 255 in decimal; with
// hexAllowed also "0x" or "0X" and one or two hexadecimal digits (addresses).
// Nothing else: no sign, no spaces, no leading or trailing characters.
struct ByteEntry {
  std::optional<uint8_t> value;
  std::string refusal;  // set exactly when value is not
};
ByteEntry parseByteEntry(const std::string &text, bool hexAllowed = false);
// A slave address typed in hexadecimal without a prefix (the window shows
// "0x" before the field): one or two hexadecimal digits, either case.
ByteEntry parseHexAddress(const std::string &text);

// The model name the camera stores its model under: 1 to kMaxModelName ASCII
// letters, digits, "_", "-" and "."; never ".." (nor so a path separator, a
// control character or a space, which are outside the allowed characters).
constexpr size_t kMaxModelName = 64;
std::string modelNameRefusal(const std::string &name);

// An upload file, by its UTF-8 path: refused when it does not exist
// ("文件不存在"), is a folder or cannot be opened for reading ("无法读取"),
// is empty ("文件为空") or holds kMaxUploadSize bytes or more ("文件过大":
// the protocol's sizes and offsets are signed 32-bit on the camera's side).
constexpr uint64_t kMaxUploadSize = uint64_t(1) << 31;
struct UploadFileCheck {
  uint64_t size = 0;
  std::string refusal;
};
UploadFileCheck checkUploadFile(const std::string &utf8Path);

// The serial number written with setSn: 1 to kMaxSerialNumber bytes of
// printable ASCII without spaces (the camera stores it as a zero-terminated
// text and getSn reads it back in a reply of at most 100 bytes; the window
// generates 16 hexadecimal digits).
constexpr size_t kMaxSerialNumber = 64;
std::string serialNumberRefusal(const std::string &sn);

// The time an upload of size bytes takes on the line at baudRate: 10 bit
// times a byte (8N1) plus the protocol's own costs (raw: the query's 2 s wait
// and a pause of at least 1 ms after each 512-byte chunk; V1: the 1 s wait
// after the query, the 18-byte frame around each 1024-byte chunk and the
// camera's 16-byte acknowledgement of it). A rough figure for the operator.
enum class UploadLine { raw, v1 };
double estimatedUploadSeconds(uint64_t size, uint32_t baudRate, UploadLine line);
// "约 20 秒", "约 3 分钟", "约 2 小时 5 分钟".
std::string durationText(double seconds);

}  // namespace camera
