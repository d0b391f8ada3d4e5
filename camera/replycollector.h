// Collecting one reply frame from a byte source, in attempts of one read
// limit each, resynchronising on the frame's magic after every read
// (resyncAndCheck). The exchanges of CameraSp collect from the port; tests and
// fuzzers from a BufferSource.
#pragma once

#include <chrono>
#include <cstdint>

#include "camera/bytesource.h"
#include "camera/cameraframe.h"

namespace camera {

// frameAware reads no more than the frame still needs and takes it as complete
// once no further byte follows within the quiet gap; plain reads up to the
// read size on every attempt and so waits out the read limit on each.
enum class ReplyCollection { frameAware, plain };

class ReplyCollector {
 public:
  ReplyCollector(ByteSource &input, ReplyCollection collection, std::chrono::microseconds gap)
      : source(input), mode(collection), quietGap(gap) {}

  // A few character times at the baud rate, never below 2 ms: a pause that
  // long ends a frame on a serial bus.
  static std::chrono::microseconds quietGapAt(uint32_t baudRate);

  // Up to attempts attempts, each taking up to readSize bytes within one read
  // limit, appended to reply. True once reply holds exactly one frame of the
  // shape, starting at its magic; bytes beyond the frame's end make it never
  // complete.
  bool collect(Bytes &reply, int32_t readSize, int32_t attempts, const FrameShape &shape);

 private:
  ByteSource &source;
  ReplyCollection mode;
  std::chrono::microseconds quietGap;
};

}  // namespace camera
