// The origin picture store: capture, list, delete and picture data with 8-bit
// picture ids and 27-byte list records. Pell and 动销-静态 answer these at
// 0x06 to 0x09; Orlo numbers them 0x16 to 0x19 and does not know the plain
// codes (so the tool's one-call takePic, which always sends the plain codes,
// gets no answer from it).
#include <algorithm>

#include "sim/commands.h"
#include "sim/picturereplies.h"
#include "sim/simmd5.h"
#include "sim/testcard.h"

namespace sim {

namespace {

constexpr uint8_t kAllPictures = 0xFF;

void capture(Exchange &ex) {
  if (uint8_t refused = refusalFor(ex)) {
    ex.reply(Bytes{refused, 0});
    return;
  }
  CameraState &s = ex.state;
  OriginPicture picture;
  picture.id = takeFreeId(s.originPictures, s.nextOriginPictureId, uint8_t(kAllPictures - 1));
  picture.triggerMode = kCommandTriggerMode;
  picture.triggerAngle = kCommandTriggerAngle;
  picture.createTime = captureTimeNow();
  picture.jpeg = makeTestCard(picture.id, picture.createTime);
  s.originPictures.push_back(picture);
  ex.reply(Bytes{0, picture.id});
}

// Count byte, then per picture: id, trigger mode, trigger angle, creation
// time (4), size (4), MD5 (16).
void list(Exchange &ex) {
  const auto &store = ex.state.originPictures;
  Bytes data{static_cast<uint8_t>(std::min<size_t>(store.size(), 255))};
  for (const OriginPicture &p : store) {
    data.push_back(p.id);
    data.push_back(p.triggerMode);
    data.push_back(p.triggerAngle);
    appendLe(data, p.createTime, 4);
    appendLe(data, static_cast<uint32_t>(p.jpeg.size()), 4);
    auto md5 = md5Of(p.jpeg);
    data.insert(data.end(), md5.begin(), md5.end());
  }
  ex.reply(data);
}

// One id, or 0xFF for all. Deleting a picture that is not there succeeds:
// afterwards it is not there.
void remove(Exchange &ex) {
  const Bytes &d = ex.request.data;
  if (d.size() != 1) {
    ex.reply(Bytes{1});
    return;
  }
  if (uint8_t refused = refusalFor(ex)) {
    ex.reply(Bytes{refused});
    return;
  }
  auto &store = ex.state.originPictures;
  if (d[0] == kAllPictures) {
    store.clear();
  } else {
    store.erase(std::remove_if(store.begin(), store.end(), [&](const OriginPicture &p) { return p.id == d[0]; }),
                store.end());
  }
  ex.reply(Bytes{0});
}

// Id, offset (4), length (4).
void pictureData(Exchange &ex) {
  const Bytes &d = ex.request.data;
  if (d.size() != 9) {
    ex.reply(Bytes{1});
    return;
  }
  const auto &store = ex.state.originPictures;
  auto it = std::find_if(store.begin(), store.end(), [&](const OriginPicture &p) { return p.id == d[0]; });
  replyPictureData(ex, it == store.end() ? nullptr : &it->jpeg, readLe(d, 1, 4), readLe(d, 5, 4));
}

}  // namespace

void installOriginPictureCommands(CommandTable &table, Model model) {
  uint8_t base;
  switch (model) {
    case Model::pell:
    case Model::dongxiaoStatic: base = 0x06; break;
    case Model::orlo: base = 0x16; break;
    default: return;
  }
  table.camera[base] = capture;
  table.camera[uint8_t(base + 1)] = list;
  table.camera[uint8_t(base + 2)] = remove;
  table.camera[uint8_t(base + 3)] = pictureData;
}

}  // namespace sim
