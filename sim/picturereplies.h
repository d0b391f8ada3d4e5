// What the two picture stores of the simulated camera answer alike: refusals,
// picture-data replies, list records, capture times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/camerasim.h"

namespace sim {

// The result code a test made the camera answer this request with, else 0.
uint8_t refusalFor(const Exchange &ex);

// Answers a picture-data request: result 0 and exactly the asked bytes of the
// picture. A refusal, an unknown picture (null) or a range outside it gives a
// non-zero result followed by as many zero bytes as were asked, so the frame
// still has the size the tool waits for (up to a sane limit; beyond it the
// result byte alone).
void replyPictureData(Exchange &ex, const Bytes *jpeg, uint32_t offset, uint32_t length);

// The list records of a store, as the list reply carries them after its count
// byte. Origin: id, then the common part; V1: id (2), date (4), gid, then the
// common part. The common part: trigger mode, trigger angle, creation time
// (4), size (4), MD5 (16).
Bytes listRecords(const std::vector<OriginPicture> &store);
Bytes listRecords(const std::vector<V1Picture> &store);

// Answers a list request: the count byte, then the records.
template <typename Picture>
void replyList(Exchange &ex, const std::vector<Picture> &store) {
  Bytes data{static_cast<uint8_t>(std::min<size_t>(store.size(), 255))};
  const Bytes records = listRecords(store);
  data.insert(data.end(), records.begin(), records.end());
  ex.reply(data);
}

// Answers a delete request: result 1 for a malformed one, a refusal's code,
// else 0 once the pictures `named` picks are gone. Deleting a picture that is
// not there succeeds: afterwards it is not there.
template <typename Picture, typename Named>
void replyDelete(Exchange &ex, bool wellFormed, std::vector<Picture> &store, Named named) {
  if (!wellFormed) {
    ex.reply(Bytes{1});
    return;
  }
  if (uint8_t refused = refusalFor(ex)) {
    ex.reply(Bytes{refused});
    return;
  }
  store.erase(std::remove_if(store.begin(), store.end(), named), store.end());
  ex.reply(Bytes{0});
}

// Answers a picture-data request for the picture of this id, if stored.
template <typename Picture, typename Id>
void replyStoredPictureData(Exchange &ex, const std::vector<Picture> &store, Id id, uint32_t offset,
                            uint32_t length) {
  auto it = std::find_if(store.begin(), store.end(), [&](const Picture &p) { return p.id == id; });
  replyPictureData(ex, it == store.end() ? nullptr : &it->jpeg, offset, length);
}

// The capture time of a new picture: now, in seconds since the epoch.
uint32_t captureTimeNow();

// A store keeps this many pictures; a capture into a full store drops the oldest.
constexpr size_t kPictureStoreSize = 32;

// Makes room for one more picture and returns the id it gets: the first id
// from the counter on, cycling through 1..last, that no stored picture holds
// (there is one, the store being far smaller than the id range). The counter
// moves past the id taken.
template <typename Picture, typename Id>
Id takeFreeId(std::vector<Picture> &store, Id &next, Id last) {
  while (store.size() >= kPictureStoreSize) store.erase(store.begin());
  for (;;) {
    Id id = next >= 1 && next <= last ? next : Id(1);
    next = id == last ? Id(1) : Id(id + 1);
    bool used = false;
    for (const Picture &p : store) used = used || p.id == id;
    if (!used) return id;
  }
}

// Trigger fields of a picture taken by command.
constexpr uint8_t kCommandTriggerMode = 2;
constexpr uint8_t kCommandTriggerAngle = 30;
// Trigger modes of the pictures the door notices make the camera take.
constexpr uint8_t kDoorOpenTriggerMode = 0;
constexpr uint8_t kDoorClosedTriggerMode = 1;

// Whether a model's camera has the origin store (originpictures.cc) and the
// V1 store (v1pictures.cc).
bool hasOriginStore(Model model);
bool hasV1Store(Model model);

// Takes a test card now (at the camera's capture size, with its capture
// fault) into the origin or the V1 store, with these trigger fields; returns
// the id it got.
uint8_t storeOriginPicture(CameraState &s, uint8_t triggerMode, uint8_t triggerAngle);
uint16_t storeV1Picture(CameraState &s, uint8_t triggerMode, uint8_t triggerAngle);

// Stores the door-driven pictures due by now (CameraState::duePictures) in
// the stores the model has.
void storeDuePictures(CameraState &s, std::chrono::steady_clock::time_point now);

}  // namespace sim
