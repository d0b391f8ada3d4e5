// The origin picture store: capture, list, delete and picture data with 8-bit
// picture ids and 27-byte list records. Pell and 动销-静态 answer these at
// 0x06 to 0x09; Orlo numbers them 0x16 to 0x19 and does not know the plain
// codes (so the tool's one-call takePic, which always sends the plain codes,
// gets no answer from it).
#include <algorithm>

#include "sim/commands.h"
#include "sim/picturereplies.h"
#include "sim/testcard.h"

namespace sim {

namespace {

constexpr uint8_t kAllPictures = 0xFF;

void capture(Exchange &ex) {
  if (uint8_t refused = refusalFor(ex)) {
    ex.reply(Bytes{refused, 0});
    return;
  }
  ex.reply(Bytes{0, storeOriginPicture(ex.state, kCommandTriggerMode, kCommandTriggerAngle)});
}

// One id, or 0xFF for all.
void remove(Exchange &ex) {
  const Bytes &d = ex.request.data;
  replyDelete(ex, d.size() == 1, ex.state.originPictures,
              [&](const OriginPicture &p) { return d[0] == kAllPictures || p.id == d[0]; });
}

// Id, offset (4), length (4).
void pictureData(Exchange &ex) {
  const Bytes &d = ex.request.data;
  if (d.size() != 9) {
    ex.reply(Bytes{1});
    return;
  }
  replyStoredPictureData(ex, ex.state.originPictures, d[0], readLe(d, 1, 4), readLe(d, 5, 4));
}

}  // namespace

uint8_t storeOriginPicture(CameraState &s, uint8_t triggerMode, uint8_t triggerAngle) {
  OriginPicture picture;
  picture.id = takeFreeId(s.originPictures, s.nextOriginPictureId, uint8_t(kAllPictures - 1));
  picture.triggerMode = triggerMode;
  picture.triggerAngle = triggerAngle;
  picture.createTime = captureTimeNow();
  picture.jpeg = makeTestCard(picture.id, picture.createTime, s.captureWidth, s.captureHeight, s.captureFault);
  s.originPictures.push_back(picture);
  return picture.id;
}

bool hasOriginStore(Model model) {
  return model == Model::pell || model == Model::dongxiaoStatic || model == Model::orlo;
}

void installOriginPictureCommands(CommandTable &table, Model model) {
  if (!hasOriginStore(model)) return;
  const uint8_t base = model == Model::orlo ? 0x16 : 0x06;
  table.camera[base] = capture;
  table.camera[uint8_t(base + 1)] = [](Exchange &ex) { replyList(ex, ex.state.originPictures); };
  table.camera[uint8_t(base + 2)] = remove;
  table.camera[uint8_t(base + 3)] = pictureData;
}

}  // namespace sim
