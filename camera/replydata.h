// Reading the data bytes of a complete camera-frame reply (as checkData left
// it: magic first, checksum last). Data bytes 0 to N - 1 lie between the
// 8-byte header and the checksum; an index at or beyond N is absent, never the
// checksum or whatever follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace camera {

// N, the number of data bytes of the frame.
size_t replyDataLength(const std::vector<uint8_t> &frame);

// Data byte index; nothing when the frame is too short to hold it.
std::optional<uint8_t> replyDataByte(const std::vector<uint8_t> &frame, size_t index);

// The 32-bit little-endian number in data bytes index to index + 3; nothing
// when the frame is too short to hold all four.
std::optional<uint32_t> replyDataLe32(const std::vector<uint8_t> &frame, size_t index);

// The value of an item reply: data bytes 2 to N - 1, empty when N <= 2.
std::vector<uint8_t> replyValue(const std::vector<uint8_t> &frame);

// The text a value carries: its bytes up to the first zero byte, or all of them.
std::string textUpToZero(const std::vector<uint8_t> &value);

}  // namespace camera
