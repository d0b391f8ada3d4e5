// The traffic decoder over arbitrary bytes. Invariants: every input byte comes
// out exactly once, in order, across frames, noise and an unfinished frame; a
// frame holds exactly the size its header announces, its data within it; an
// unfinished frame is only ever the last item; and the stream fed in pieces
// cut anywhere gives the items of the whole (adjacent noise joined).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "camera/cameraframe.h"
#include "camera/trafficdecoder.h"
#include "fuzz/fuzzsupport.h"

namespace {

using camera::Bytes;
using camera::TrafficItem;
using Kind = TrafficItem::Kind;

uint64_t announcedSize(const TrafficItem &item) {
  const Bytes &b = item.bytes;
  if (item.kind == Kind::cameraFrame) return camera::cameraFrameSize(b);
  const bool request = b[2] == 0 && b[3] == 0;
  return item.length + (request ? 14u : 6u);
}

void checkItems(const std::vector<TrafficItem> &items, const uint8_t *data, size_t size) {
  size_t at = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TrafficItem &item = items[i];
    fuzz::require(!item.bytes.empty(), "no item is empty");
    fuzz::require(item.bytes.size() <= size - at, "items hold no more bytes than came");
    fuzz::require(Bytes(data + at, data + at + item.bytes.size()) == item.bytes, "items are the input, in order");
    at += item.bytes.size();
    fuzz::require(item.kind != Kind::incomplete || i + 1 == items.size(), "an unfinished frame comes last");
    if (item.kind == Kind::cameraFrame || item.kind == Kind::kolvaFrame) {
      fuzz::require(item.bytes.size() == announcedSize(item), "a frame has exactly its announced size");
      fuzz::require(item.data.size() < item.bytes.size(), "a frame's data lies within it");
    }
  }
  fuzz::require(at == size, "every input byte comes out");
}

bool sameItems(const std::vector<TrafficItem> &a, const std::vector<TrafficItem> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes || a[i].commandName != b[i].commandName ||
        a[i].checksumOk != b[i].checksumOk || a[i].data != b[i].data)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte chooses the cuts, the second the extra-add value.
  if (size < 2) return 0;
  const unsigned cutSeed = data[0];
  const uint8_t extraAdd = data[1];
  data += 2;
  size -= 2;

  const auto whole = camera::decodeTraffic(data, size, extraAdd, true);
  fuzz::require(whole.used == size, "an ending stream is decoded whole");
  checkItems(whole.items, data, size);

  camera::TrafficDecoder decoder(extraAdd);
  std::vector<TrafficItem> pieces;
  for (const camera::Bytes &piece : fuzz::cutIntoPieces(data, size, cutSeed)) {
    auto items = decoder.feed(piece.data(), piece.size());
    pieces.insert(pieces.end(), items.begin(), items.end());
  }
  auto rest = decoder.finish();
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  checkItems(pieces, data, size);
  fuzz::require(sameItems(camera::joinNoise(pieces), camera::joinNoise(whole.items)), "cut anywhere, the items are those of the whole");
  return 0;
}
