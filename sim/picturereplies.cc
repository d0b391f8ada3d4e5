#include "sim/picturereplies.h"

#include <ctime>

#include "sim/simmd5.h"

namespace sim {

namespace {

// No picture of the simulator comes near this; it only keeps a silly request
// from making the camera allocate gigabytes.
constexpr uint32_t kMaxFiller = 16u << 20;

// Adds 1 + 1 + 4 + 4 + 16 = 26 bytes. The one-byte id makes an origin record 27 bytes; the seven
// V1 bytes in front make 33.
template <typename Picture>
void appendCommonFields(Bytes &out, const Picture &p) {
  out.push_back(p.triggerMode);
  out.push_back(p.triggerAngle);
  appendLe(out, p.createTime, 4);
  appendLe(out, p.jpeg.size(), 4);
  const Md5Digest md5 = md5Of(p.jpeg);
  out.insert(out.end(), md5.begin(), md5.end());
}

}  // namespace

void storeDuePictures(CameraState &s, std::chrono::steady_clock::time_point now) {
  // The notices arrive in order and wait alike: the due ones come first.
  auto due = s.duePictures.begin();
  for (; due != s.duePictures.end() && due->due <= now; ++due) {
    const uint8_t mode = due->doorOpened ? kDoorOpenTriggerMode : kDoorClosedTriggerMode;
    const uint8_t angle = due->doorOpened ? s.captureAngleA : s.captureAngleB;
    if (hasOriginStore(s.model)) storeOriginPicture(s, mode, angle);
    if (hasV1Store(s.model)) storeV1Picture(s, mode, angle);
  }
  s.duePictures.erase(s.duePictures.begin(), due);
}

Bytes listRecords(const std::vector<OriginPicture> &store) {
  Bytes out;
  for (const OriginPicture &p : store) {
    out.push_back(p.id);
    appendCommonFields(out, p);
  }
  return out;
}

Bytes listRecords(const std::vector<V1Picture> &store) {
  Bytes out;
  for (const V1Picture &p : store) {
    appendLe(out, p.id, 2);
    appendLe(out, p.date, 4);
    out.push_back(p.gid);
    appendCommonFields(out, p);
  }
  return out;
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
    if (ex.state.flipPictureByte && length > 0) data[1 + length / 2] ^= 0x01;
  } else if (length <= kMaxFiller) {
    data.resize(size_t(length) + 1, 0);
  }
  ex.replyPicture(data);
}

uint32_t captureTimeNow() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace sim
