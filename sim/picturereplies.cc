#include "sim/picturereplies.h"

#include <ctime>

namespace sim {

namespace {

// No picture of the simulator comes near this; it only keeps a silly request
// from making the camera allocate gigabytes.
constexpr uint32_t kMaxFiller = 16u << 20;

}  // namespace

void appendLe(Bytes &out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t readLe(const Bytes &data, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint32_t(data[at + i]) << (8 * i);
  return value;
}

uint8_t refusalFor(const Exchange &ex) {
  auto it = ex.state.pictureRefusals.find(ex.request.command);
  return it == ex.state.pictureRefusals.end() ? 0 : it->second;
}

void replyPictureData(Exchange &ex, const Bytes *jpeg, uint32_t offset, uint32_t length) {
  uint8_t result = refusalFor(ex);
  if (result == 0 && (!jpeg || offset > jpeg->size() || length > jpeg->size() - offset)) result = 1;
  Bytes data{result};
  if (result == 0) {
    data.insert(data.end(), jpeg->begin() + offset, jpeg->begin() + offset + length);
  } else if (length <= kMaxFiller) {
    data.resize(size_t(length) + 1, 0);
  }
  ex.reply(data);
}

uint32_t captureTimeNow() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace sim
