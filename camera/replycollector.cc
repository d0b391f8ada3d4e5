#include "camera/replycollector.h"

#include <algorithm>
#include <cstdint>

namespace camera {

namespace {

// Bytes the reply still needs before resyncAndCheck can decide: the header
// first, then the rest of the announced frame. Zero when the buffer already
// holds all it announces (or more: such a reply never completes).
size_t bytesStillNeeded(const Bytes &reply, const FrameShape &shape) {
  if (reply.size() <= kFrameHeaderSize) return kFrameHeaderSize + 1 - reply.size();
  uint64_t expected = shape.announcedSize(reply);
  return expected > reply.size() ? static_cast<size_t>(std::min<uint64_t>(expected - reply.size(), SIZE_MAX)) : 0;
}

}  // namespace

std::chrono::microseconds ReplyCollector::quietGapAt(uint32_t baudRate) {
  // Ten bits per character, three characters.
  return std::chrono::microseconds(std::max<uint64_t>(2000, 30'000'000ull / std::max(baudRate, 1u)));
}

bool ReplyCollector::collect(Bytes &reply, int32_t readSize, int32_t attempts, const FrameShape &shape) {
  const size_t size = readSize > 0 ? static_cast<size_t>(readSize) : 0;
  const bool frameAware = mode == ReplyCollection::frameAware;
  for (int32_t i = 0; i < attempts; ++i) {
    // One attempt takes up to size bytes within one read limit, as a plain
    // read of size bytes would; frame-aware it asks for them in the pieces the
    // frame still needs, so it returns as soon as the frame is in.
    size_t taken = 0;
    for (;;) {
      size_t want = size - taken;
      size_t need = frameAware ? bytesStillNeeded(reply, shape) : 0;
      if (need > 0) want = std::min(want, need);
      size_t got = source.read(reply, want);
      taken += got;
      if (resyncAndCheck(reply, shape)) {
        // A plain read would have ended here too: its share of the attempt is in.
        if (!frameAware || taken >= size) return true;
        // Complete by size; it is the reply only if nothing follows in the same
        // burst, as far as the plain read of this attempt would have taken it.
        source.pause(quietGap);
        size_t more = std::min(source.available(), size - taken);
        if (more == 0) return true;
        taken += source.read(reply, more);  // now longer than announced: never accepted
      }
      if (!frameAware || got < want || taken >= size) break;
    }
  }
  return false;
}

}  // namespace camera
