// The real reply collection over an arbitrary byte stream cut into arbitrary
// reads, in both modes and for both dialects. Invariants: nothing is read past
// the buffer (ASan); an accepted frame starts with its magic and holds exactly
// the size it announces (requireWholeFrame); a camera frame is at least 10
// bytes, a Kolva frame at least 14 (its body offset and CRC), so the readers
// that follow never reach before the start or past the end; an attempt takes
// no more than its read size; and when the pieces land a read limit apart
// (each read sees whole pieces) both modes accept the same frame.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "camera/kolva.h"
#include "fuzz/fuzzsupport.h"

namespace {

using camera::ReplyCollection;
using std::chrono::microseconds;

// Pauses before each piece, drawn from the seed: none, within the quiet gap,
// past it within a read, and past a whole read.
microseconds pauseBefore(unsigned seed, size_t piece) {
  static const microseconds pauses[] = {microseconds(0), microseconds(1000), std::chrono::milliseconds(20),
                                        fuzz::kReadLimit, std::chrono::milliseconds(130)};
  return pauses[(seed * 7u + piece * 13u + (seed >> 3) * piece) % 5u];
}

void collectBothModes(const std::vector<camera::Bytes> &pieces, unsigned timingSeed, const camera::FrameShape &shape,
                      size_t minimumSize) {
  const int32_t attempts = static_cast<int32_t>(pieces.size());
  std::optional<camera::Bytes> accepted[2];
  for (ReplyCollection mode : {ReplyCollection::frameAware, ReplyCollection::plain}) {
    camera::BufferSource apart(fuzz::kReadLimit);
    apart.arriveInReads(pieces);
    auto frame = fuzz::collectFrom(apart, attempts, shape, mode);
    if (frame) fuzz::require(frame->size() >= minimumSize, "a frame holds header and checksum");
    accepted[mode == ReplyCollection::plain] = frame;

    camera::BufferSource paused(fuzz::kReadLimit);
    size_t total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      paused.arrive(pauseBefore(timingSeed, i), pieces[i]);
      total += pieces[i].size();
    }
    if (auto late = fuzz::collectFrom(paused, attempts, shape, mode))
      fuzz::require(late->size() >= minimumSize, "a frame holds header and checksum");
    fuzz::require(total - paused.unread() <= size_t(attempts) * fuzz::kReadSize, "an attempt takes at most its read size");
  }
  fuzz::require(accepted[0] == accepted[1], "with whole pieces per read both modes accept the same frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::quietCameraLog();
  // The first byte chooses where the stream is cut into reads, the second the
  // pauses between them.
  if (size < 2) return 0;
  const std::vector<camera::Bytes> pieces = fuzz::cutIntoPieces(data + 2, size - 2, data[0]);
  collectBothModes(pieces, data[1], camera::kCameraFrame, camera::kFrameOverhead);
  collectBothModes(pieces, data[1], camera::kKolvaFrame, camera::kKolvaBodyOffset + 2);
  return 0;
}
