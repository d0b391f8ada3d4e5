// What the fuzz targets share: a quiet camera log, invariant checks that stop
// the run with the broken invariant named, and the real reply collection over
// a byte stream cut into reads the way a port hands them over.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "camera/buffersource.h"
#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/replycollector.h"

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

// The stream as pieces of 1 to 23 bytes; their sizes follow from cutSeed.
inline std::vector<camera::Bytes> cutIntoPieces(const uint8_t *data, size_t size, unsigned cutSeed) {
  std::vector<camera::Bytes> pieces;
  for (size_t pos = 0, step = 0; pos < size; ++step) {
    size_t piece = std::min<size_t>(1 + ((cutSeed * 31u + step * 17u) % 23u), size - pos);
    pieces.emplace_back(data + pos, data + pos + piece);
    pos += piece;
  }
  return pieces;
}

// What acceptance promises: the buffer starts with the magic, holds exactly
// the size its header announces, and is longer than its header.
inline void requireWholeFrame(const camera::Bytes &frame, const camera::FrameShape &shape) {
  require(frame.size() > camera::kFrameHeaderSize, "an accepted frame holds more than its header");
  require(frame[0] == shape.magic0 && frame[1] == shape.magic1, "an accepted frame starts with the magic");
  require(frame.size() == shape.announcedSize(frame), "an accepted frame has exactly its announced size");
}

// A property read's port: 50 ms reads at 9600 baud, reads of up to 1024 bytes.
constexpr std::chrono::microseconds kReadLimit = std::chrono::milliseconds(50);
constexpr uint32_t kBaudRate = 9600;
constexpr int32_t kReadSize = 1024;

// Collects from the source with the real reply collection, one attempt per
// scheduled piece; the frame accepted, checked by requireWholeFrame.
inline std::optional<camera::Bytes> collectFrom(camera::BufferSource &source, int32_t attempts,
                                                const camera::FrameShape &shape, camera::ReplyCollection mode) {
  camera::Bytes buffer;
  camera::ReplyCollector collector(source, mode, camera::ReplyCollector::quietGapAt(kBaudRate));
  if (!collector.collect(buffer, kReadSize, attempts, shape)) return std::nullopt;
  requireWholeFrame(buffer, shape);
  return buffer;
}

// The stream cut into pieces that land one read limit apart, as a port hands
// over a reply that comes in bursts.
inline std::optional<camera::Bytes> collectFrame(const uint8_t *data, size_t size, unsigned cutSeed,
                                                 const camera::FrameShape &shape,
                                                 camera::ReplyCollection mode = camera::ReplyCollection::frameAware) {
  const std::vector<camera::Bytes> pieces = cutIntoPieces(data, size, cutSeed);
  camera::BufferSource source(kReadLimit);
  source.arriveInReads(pieces);
  return collectFrom(source, static_cast<int32_t>(pieces.size()), shape, mode);
}

}  // namespace fuzz
