// The record walkers of both picture families and the wait for a picture
// frame, over list replies that the reply collection accepted from an
// arbitrary stream and over well-formed frames carrying arbitrary data.
// Invariants: a result code is read only from a data byte; records start
// after the count byte, follow each other without a gap, are whole and never
// reach into the checksum; each copy is the frame's bytes; the picture wait
// never asks for more than the frame still needs and ends holding exactly
// the frame.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "camera/camerasp.h"
#include "camera/picturerecords.h"
#include "fuzz/fuzzsupport.h"

namespace {

template <size_t N>
void walk(const camera::Bytes &frame, size_t idWidth) {
  const std::vector<size_t> offsets = camera::recordOffsets(frame.size(), N);
  const size_t whole = frame.size() >= camera::kRecordsStart + 2 ? (frame.size() - camera::kRecordsStart - 2) / N : 0;
  fuzz::require(offsets.size() == whole, "every whole record is taken, no partial one");
  for (size_t i = 0; i < offsets.size(); ++i) {
    fuzz::require(offsets[i] == camera::kRecordsStart + i * N, "records follow the count byte without a gap");
    fuzz::require(offsets[i] + N + 2 <= frame.size(), "a record never straddles the frame end or the checksum");
  }
  const auto records = camera::takeRecords<N>(frame, idWidth);
  fuzz::require(records.size() == offsets.size(), "one block per record");
  for (size_t i = 0; i < records.size(); ++i)
    fuzz::require(std::equal(records[i]->begin(), records[i]->end(), frame.begin() + std::ptrdiff_t(offsets[i])),
                  "a block holds its record's bytes");
}

void walkBoth(const camera::Bytes &frame) {
  // The result code of a capture, delete or picture reply is data byte 0; a
  // frame without data has none (its checksum is no result).
  const std::optional<uint8_t> result = camera::resultCode(frame);
  fuzz::require(result.has_value() == (frame.size() > camera::kFrameOverhead), "a result code only from data");
  if (result) fuzz::require(*result == frame[camera::kFrameHeaderSize], "the result code is data byte 0");
  walk<std::tuple_size<OriginPicInfo>::value>(frame, 1);
  walk<std::tuple_size<PicInfoV1>::value>(frame, 2);
}

// A picture of `size` bytes arriving in portions of 1 to 700 bytes.
void waitForPicture(const uint8_t *data, size_t size, unsigned cutSeed) {
  if (size < 4) return;
  uint32_t pictureSize = camera::littleEndian(data, 4) % 4096;
  const uint64_t want = camera::pictureFrameSize(pictureSize);
  data += 4;
  size -= 4;
  if (want > size) return;  // the stream must not run dry: a dry port waits out the silence
  camera::Bytes frame;
  size_t pos = 0;
  unsigned step = 0;
  const bool complete = camera::waitForPicture(
      frame, want,
      [&](camera::Bytes &into, size_t most) {
        fuzz::require(most >= 1 && most <= camera::kPicturePortion, "a portion asks for 1 to 512 bytes");
        fuzz::require(into.size() + most <= want, "a portion never asks for more than the frame still needs");
        size_t piece = std::min<size_t>({most, 1 + (cutSeed * 13u + step++ * 29u) % 700u, size - pos});
        into.insert(into.end(), data + pos, data + pos + piece);
        pos += piece;
        return piece;
      },
      [&](uint64_t got, uint64_t total) {
        fuzz::require(got <= total && total == want, "progress stays within the frame");
      });
  fuzz::require(complete && frame.size() == want, "a picture frame that arrives whole is taken whole, no more");
  fuzz::require(std::memcmp(frame.data(), data, frame.size()) == 0, "the frame holds the bytes as they came");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::quietCameraLog();
  if (size == 0) return 0;
  const unsigned cutSeed = data[0];
  ++data;
  --size;
  if (auto frame = fuzz::collectFrame(data, size, cutSeed, camera::kCameraFrame)) walkBoth(*frame);
  // A well-formed list reply with the input as its data: every data length
  // from 0 on, whatever the header of the input says.
  walkBoth(camera::buildFrame(0x07, static_cast<uint32_t>(size), data, 0x01));
  waitForPicture(data, size, cutSeed);
  return 0;
}
