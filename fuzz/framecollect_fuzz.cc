// Reply collection over an arbitrary byte stream cut into arbitrary reads, for
// both dialects. Invariants: nothing is read past the buffer (ASan), and an
// accepted frame starts with its magic and holds exactly the size it announces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camera/cameraframe.h"
#include "camera/cameralog.h"

namespace {

void check(const uint8_t *data, size_t size, const camera::FrameShape &shape) {
  // The first byte chooses where the stream is cut into reads.
  if (size == 0) return;
  const unsigned cutSeed = data[0];
  ++data;
  --size;
  camera::Bytes buffer;
  size_t pos = 0;
  unsigned step = 0;
  while (pos < size) {
    size_t piece = 1 + ((cutSeed * 31u + step * 17u) % 23u);
    ++step;
    if (piece > size - pos) piece = size - pos;
    buffer.insert(buffer.end(), data + pos, data + pos + piece);
    pos += piece;
    if (camera::resyncAndCheck(buffer, shape)) {
      if (buffer.size() < 9 || buffer[0] != shape.magic0 || buffer[1] != shape.magic1) std::abort();
      if (buffer.size() != shape.announcedSize(buffer)) std::abort();
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    camera::setLogSink([](const std::string &) {});
    return true;
  }();
  (void)quiet;
  check(data, size, camera::kCameraFrame);
  check(data, size, camera::kKolvaFrame);
  return 0;
}
