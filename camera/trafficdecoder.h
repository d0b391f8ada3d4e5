// Naming the bytes on the line: a run of bytes in one direction becomes camera
// frames, Kolva frames and the bytes that form no frame. Pure functions plus a
// small decoder that carries an unfinished frame from one run to the next.
//
// Frames recognised, wherever they start:
//  - camera frame: AA 5A, address, command, N (32-bit little-endian), N data
//    bytes, CRC-16/XMODEM; a header announcing more than kMaxCameraFrameData
//    bytes is no frame start;
//  - Kolva reply: 01 17, L (16-bit big-endian, at least 8), 8 bytes, body,
//    CRC-16/MODBUS; L + 6 bytes in all;
//  - Kolva request: 01 17, 8 zero bytes, M (16-bit big-endian, at least 8),
//    FD FC FB FA, 64 00, n, body, CRC-16/MODBUS; M + 14 bytes in all.
// Checksums are checked and reported, never required: a frame with a wrong
// one is still that frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace camera {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMaxCameraFrameData = 16u << 20;

struct TrafficItem {
  enum class Kind {
    cameraFrame,
    kolvaFrame,
    noise,       // bytes that start no frame
    incomplete,  // a frame start the stream ended inside
  };
  Kind kind = Kind::noise;
  Bytes bytes;  // exactly the bytes of the stream this item stands for
  // Camera frames; for an incomplete one as far as its header came.
  uint8_t address = 0;
  uint8_t command = 0;
  std::string commandName;  // empty for a code the tool never sends
  // The length field as on the line: N, L or M.
  uint32_t length = 0;
  // The camera frame's data bytes or the Kolva body.
  Bytes data;
  bool checksumOk = false;
};

// The name of a command code; origin picture codes are recognised shifted by
// the extra-add value in use (16 for the Orlo model) and unshifted, as the
// take-picture sequence sends them. Empty for codes the tool never sends.
std::string commandName(uint8_t command, uint8_t originExtraAdd);

struct TrafficDecode {
  std::vector<TrafficItem> items;
  // Bytes decoded; the rest begins a frame that is not whole yet: hand it in
  // again, followed by later bytes. Always the whole run when the stream ends.
  size_t used = 0;
  // The size the kept rest must reach before it can be decided (0: nothing kept).
  size_t restNeeds = 0;
};

// Decodes a run of bytes. When streamEnds, a frame start that is not whole
// becomes an incomplete item. Noise is reported in runs; where a decode ends,
// a run of noise ends too.
TrafficDecode decodeTraffic(const uint8_t *data, size_t size, uint8_t originExtraAdd, bool streamEnds);

// The items with each run of adjacent noise items made one: what a stream
// decodes to whatever its cuts.
std::vector<TrafficItem> joinNoise(const std::vector<TrafficItem> &items);

// A stream of runs in one direction (one decoder per direction). feed() gives
// the items complete so far, keeping the start of an unfinished frame; every
// byte fed comes out exactly once, in order, across feed() and finish(), and
// the items do not depend on where the stream was cut, once joinNoise made
// each run of noise one item.
class TrafficDecoder {
 public:
  explicit TrafficDecoder(uint8_t originExtraAdd) : extraAdd(originExtraAdd) {}

  std::vector<TrafficItem> feed(const uint8_t *data, size_t size);
  // Ends the stream (a quiet line, a discard): what is kept comes out as an
  // incomplete frame. The decoder starts afresh.
  std::vector<TrafficItem> finish();

 private:
  uint8_t extraAdd;
  Bytes kept;
  size_t keptNeeds = 0;
};

}  // namespace camera
