// The V1 picture store: capture, list, delete and picture data at 0xC6 to
// 0xC9, with 16-bit picture ids, each picture named by id, date and group,
// and 33-byte list records. 动销-动态 speaks only this set; 动销-静态 speaks it
// beside the origin set (its main window takes pictures with the origin
// commands, its picture list window uses these), each set with its own store.
#include <algorithm>

#include "sim/commands.h"
#include "sim/picturereplies.h"
#include "sim/testcard.h"

namespace sim {

namespace {

constexpr uint16_t kAllPictures = 0xFFFF;

void capture(Exchange &ex) {
  if (uint8_t refused = refusalFor(ex)) {
    ex.reply(Bytes{refused});
    return;
  }
  storeV1Picture(ex.state, kCommandTriggerMode, kCommandTriggerAngle);
  ex.reply(Bytes{0});
}

// FF FF for all, or id (2), date (4), gid naming one picture.
void remove(Exchange &ex) {
  const Bytes &d = ex.request.data;
  const bool all = d.size() == 2 && readLe(d, 0, 2) == kAllPictures;
  const bool one = d.size() == 7;
  replyDelete(ex, all || one, ex.state.v1Pictures, [&](const V1Picture &p) {
    return all || (p.id == readLe(d, 0, 2) && p.date == readLe(d, 2, 4) && p.gid == d[6]);
  });
}

// Id (2), offset (4), length (4).
void pictureData(Exchange &ex) {
  const Bytes &d = ex.request.data;
  if (d.size() != 10) {
    ex.reply(Bytes{1});
    return;
  }
  replyStoredPictureData(ex, ex.state.v1Pictures, static_cast<uint16_t>(readLe(d, 0, 2)), readLe(d, 2, 4),
                         readLe(d, 6, 4));
}

}  // namespace

// A picture taken is an action of its own: its date is the capture time, its
// group counts the pictures of that date before it.
uint16_t storeV1Picture(CameraState &s, uint8_t triggerMode, uint8_t triggerAngle) {
  V1Picture picture;
  picture.id = takeFreeId(s.v1Pictures, s.nextV1PictureId, uint16_t(kAllPictures - 1));
  picture.createTime = captureTimeNow();
  picture.date = picture.createTime;
  picture.gid = static_cast<uint8_t>(std::count_if(s.v1Pictures.begin(), s.v1Pictures.end(),
                                                   [&](const V1Picture &p) { return p.date == picture.date; }));
  picture.triggerMode = triggerMode;
  picture.triggerAngle = triggerAngle;
  picture.jpeg = makeTestCard(picture.id, picture.createTime, s.captureWidth, s.captureHeight, s.captureFault);
  s.v1Pictures.push_back(picture);
  return picture.id;
}

bool hasV1Store(Model model) { return model == Model::dongxiaoStatic || model == Model::dongxiaoDynamic; }

void installV1PictureCommands(CommandTable &table, Model model) {
  if (!hasV1Store(model)) return;
  table.camera[0xC6] = capture;
  table.camera[0xC7] = [](Exchange &ex) { replyList(ex, ex.state.v1Pictures); };
  table.camera[0xC8] = remove;
  table.camera[0xC9] = pictureData;
}

}  // namespace sim
