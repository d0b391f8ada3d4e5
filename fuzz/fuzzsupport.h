// What the fuzz targets share: a quiet camera log, invariant checks that stop
// the run with the broken invariant named, and reply collection over a byte
// stream cut into reads the way a port hands them over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "camera/cameraframe.h"
#include "camera/cameralog.h"

namespace fuzz {

// The camera layer logs every dropped byte; a fuzz run would drown in it.
inline void quietCameraLog() {
  static const bool quiet = [] {
    camera::setLogSink([](const std::string &) {});
    return true;
  }();
  (void)quiet;
}

inline void require(bool holds, const char *invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

// Appends the stream to a buffer in reads of 1 to 23 bytes (their sizes follow
// from cutSeed) and runs one collection step after each, as the exchanges do.
// Returns the first frame accepted, after checking what acceptance promises:
// the buffer starts with the magic, holds exactly the size its header
// announces, and is long enough for its header and checksum.
inline std::optional<camera::Bytes> collectFrame(const uint8_t *data, size_t size, unsigned cutSeed,
                                                 const camera::FrameShape &shape) {
  camera::Bytes buffer;
  size_t pos = 0;
  for (unsigned step = 0; pos < size; ++step) {
    size_t piece = 1 + ((cutSeed * 31u + step * 17u) % 23u);
    if (piece > size - pos) piece = size - pos;
    buffer.insert(buffer.end(), data + pos, data + pos + piece);
    pos += piece;
    if (!camera::resyncAndCheck(buffer, shape)) continue;
    require(buffer.size() > camera::kFrameHeaderSize, "an accepted frame holds more than its header");
    require(buffer[0] == shape.magic0 && buffer[1] == shape.magic1, "an accepted frame starts with the magic");
    require(buffer.size() == shape.announcedSize(buffer), "an accepted frame has exactly its announced size");
    return buffer;
  }
  return std::nullopt;
}

}  // namespace fuzz
