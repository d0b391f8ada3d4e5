// What the two picture stores of the simulated camera answer alike: refusals,
// picture-data replies, little-endian fields, capture times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/camerasim.h"

namespace sim {

void appendLe(Bytes &out, uint32_t value, int width);
uint32_t readLe(const Bytes &data, size_t at, int width);

// The result code a test made the camera answer this request with, else 0.
uint8_t refusalFor(const Exchange &ex);

// Answers a picture-data request: result 0 and exactly the asked bytes of the
// picture. A refusal, an unknown picture (null) or a range outside it gives a
// non-zero result followed by as many zero bytes as were asked, so the frame
// still has the size the tool waits for (up to a sane limit; beyond it the
// result byte alone).
void replyPictureData(Exchange &ex, const Bytes *jpeg, uint32_t offset, uint32_t length);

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

}  // namespace sim
