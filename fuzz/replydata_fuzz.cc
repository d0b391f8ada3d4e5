// The reply-data accessors over frames the reply collection accepted from an
// arbitrary stream and over arbitrary buffers. Invariants: a data byte is
// present exactly when the frame holds it before the checksum and is that
// byte; the value is data bytes 2 to N - 1 and never the checksum; the text of
// a value is its longest prefix without a zero byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "camera/replydata.h"
#include "fuzz/fuzzsupport.h"

namespace {

void check(const camera::Bytes &frame, size_t probe) {
  const size_t n = frame.size() > camera::kFrameOverhead ? frame.size() - camera::kFrameOverhead : 0;
  fuzz::require(camera::replyDataLength(frame) == n, "N is the frame size less header and checksum");
  for (size_t index : {size_t{0}, size_t{1}, size_t{2}, probe, n, n + 1}) {
    const std::optional<uint8_t> byte = camera::replyDataByte(frame, index);
    fuzz::require(byte.has_value() == (index < n), "a data byte is there exactly when index < N");
    if (byte) fuzz::require(*byte == frame[camera::kFrameHeaderSize + index], "a data byte is the frame's byte");
  }
  const camera::Bytes value = camera::replyValue(frame);
  fuzz::require(value.size() == (n > 2 ? n - 2 : 0), "the value is data bytes 2 to N - 1");
  fuzz::require(std::equal(value.begin(), value.end(), frame.begin() + std::ptrdiff_t(std::min(frame.size(), camera::kFrameHeaderSize + 2))),
                "the value is the frame's bytes");
  const std::string text = camera::textUpToZero(value);
  const std::string valueText(value.begin(), value.end());
  fuzz::require(valueText.compare(0, text.size(), text) == 0, "the text is a prefix of the value");
  fuzz::require(text.find('\0') == std::string::npos, "the text holds no zero byte");
  fuzz::require(text.size() == value.size() || value[text.size()] == 0, "the text ends at the first zero byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::quietCameraLog();
  if (size == 0) return 0;
  const unsigned seed = data[0];
  ++data;
  --size;
  if (auto frame = fuzz::collectFrame(data, size, seed, camera::kCameraFrame)) {
    fuzz::require(camera::replyDataLength(*frame) == camera::cameraFrameSize(*frame) - camera::kFrameOverhead,
                  "N of an accepted frame is the length its header announces");
    check(*frame, seed);
  }
  check(camera::Bytes(data, data + size), seed);
  return 0;
}
