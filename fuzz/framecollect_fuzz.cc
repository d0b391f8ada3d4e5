// Reply collection over an arbitrary byte stream cut into arbitrary reads, for
// both dialects. Invariants: nothing is read past the buffer (ASan), and an
// accepted frame starts with its magic and holds exactly the size it announces
// (checked in collectFrame); a camera frame is at least 10 bytes, a Kolva
// frame at least 14 (its body offset and CRC), so the readers that follow
// never reach before the start or past the end.
#include <cstddef>
#include <cstdint>

#include "camera/kolva.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::quietCameraLog();
  // The first byte chooses where the stream is cut into reads.
  if (size == 0) return 0;
  if (auto frame = fuzz::collectFrame(data + 1, size - 1, data[0], camera::kCameraFrame))
    fuzz::require(frame->size() >= camera::kFrameOverhead, "a camera frame holds header and checksum");
  if (auto frame = fuzz::collectFrame(data + 1, size - 1, data[0], camera::kKolvaFrame))
    fuzz::require(frame->size() >= camera::kKolvaBodyOffset + 2, "a Kolva frame holds header and CRC");
  return 0;
}
