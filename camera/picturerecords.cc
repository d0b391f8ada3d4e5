/*
 * Locates the records of a list reply by position, and gathers a picture frame portion by portion
 * until it is full, stopped or silent too long.
 */
#include "camera/picturerecords.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace camera {

std::vector<size_t> recordOffsets(size_t frameSize, size_t recordSize) {
  std::vector<size_t> offsets;
  // A zero record size would loop forever, and a shorter frame could make frameSize - 2 wrap
  // round.
  if (recordSize == 0 || frameSize < kRecordsStart + 2) return offsets;
  const size_t checksumAt = frameSize - 2;
  // With 60 bytes before the checksum, 27-byte records give two offsets and the last 6 bytes are
  // skipped.
  for (size_t p = kRecordsStart; p + recordSize <= checksumAt; p += recordSize) offsets.push_back(p);
  return offsets;
}

void pauseFor(std::chrono::milliseconds duration) {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
}

bool waitForPicture(Bytes &frame, uint64_t want, const PortionReader &readPortion,
                    const PictureProgress &progress, TransferWaits waits, const std::function<bool()> &stopped) {
  using Clock = std::chrono::steady_clock;
  auto lastByte = Clock::now();
  bool anyByte = false;
  while (frame.size() < want) {
    if (stopped && stopped()) return false;
    size_t most = static_cast<size_t>(std::min<uint64_t>(kPicturePortion, want - frame.size()));
    if (readPortion(frame, most) > 0) {
      anyByte = true;
      lastByte = Clock::now();
      // Reached only after new bytes, which also restart the silence limit.
      progress(frame.size(), want);
    } else if (Clock::now() - lastByte >= (anyByte ? waits.silence : waits.firstByte)) {
      return false;
    }
  }
  return true;
}

}  // namespace camera
