/*
 * Reads single bytes, numbers, item values and text out of a reply frame. The frame readers take
 * their bound from replyDataLength(), so header and checksum bytes are not handed out as data.
 */
#include "camera/replydata.h"

#include <algorithm>

#include "camera/bytes.h"
#include "camera/cameraframe.h"

namespace camera {

size_t replyDataLength(const std::vector<uint8_t> &frame) {
  // Compared before subtracting, because an unsigned difference would wrap for a frame shorter
  // than the overhead.
  return frame.size() > kFrameOverhead ? frame.size() - kFrameOverhead : 0;
}

std::optional<uint8_t> replyDataByte(const std::vector<uint8_t> &frame, size_t index) {
  if (index >= replyDataLength(frame)) return std::nullopt;
  return frame[kFrameHeaderSize + index];
}

std::optional<uint32_t> replyDataLe32(const std::vector<uint8_t> &frame, size_t index) {
  // With N = 6, index 2 passes and index 3 does not.
  if (index + 4 > replyDataLength(frame)) return std::nullopt;
  return littleEndian(frame.data() + kFrameHeaderSize + index, 4);
}

std::vector<uint8_t> replyValue(const std::vector<uint8_t> &frame) {
  size_t n = replyDataLength(frame);
  if (n <= 2) return {};
  auto first = frame.begin() + static_cast<std::ptrdiff_t>(kFrameHeaderSize + 2);
  return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(n - 2));
}

std::string textUpToZero(const std::vector<uint8_t> &value) {
  return std::string(value.begin(), std::find(value.begin(), value.end(), uint8_t{0}));
}

}  // namespace camera
