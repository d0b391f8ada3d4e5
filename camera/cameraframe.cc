/*
 * Builds outgoing frames and judges collected replies. A FrameShape pairs the two magic bytes with
 * a size function, so resyncAndCheck serves both dialects with one body; it leaves the checksum of
 * a reply unread.
 */
#include "camera/cameraframe.h"

#include "camera/cameralog.h"
#include "camera/protocol.h"

namespace camera {

uint16_t crc16Xmodem(const uint8_t *data, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    // The register shifts left, so a byte enters at the top: the single byte 01 ends as 0x1021.
    crc ^= static_cast<uint16_t>(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

// With length 0 data is not read and may be null.
Bytes buildFrame(uint8_t command, uint32_t length, const uint8_t *data, uint8_t address) {
  Bytes frame(size_t(length) + kFrameOverhead);
  frame[0] = 0xAA;
  frame[1] = 0x5A;
  frame[2] = address;
  frame[3] = command;
  for (size_t i = 0; i < 4; ++i) frame[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  for (uint32_t i = 0; i < length; ++i) frame[kFrameHeaderSize + i] = data[i];
  // Covers the header too, so it comes after every header and data byte is set.
  uint16_t crc = crc16Xmodem(frame.data(), kFrameHeaderSize + length);
  frame[kFrameHeaderSize + length] = static_cast<uint8_t>(crc & 0xFF);
  frame[kFrameHeaderSize + length + 1] = static_cast<uint8_t>(crc >> 8);
  return frame;
}

bool isHeartbeatAnswer(const Bytes &reply) {
  constexpr uint8_t kAnswerData = 0x01;
  if (reply.size() != kFrameOverhead + 1) return false;
  // The address (byte 2) and the checksum are not compared: any camera may answer.
  return reply[0] == 0xAA && reply[1] == 0x5A && reply[3] == command::kHeartbeat && cameraFrameSize(reply) == 11 &&
         reply[kFrameHeaderSize] == kAnswerData;
}

uint64_t cameraFrameSize(const Bytes &b) {
  // Widened first: N = 0xFFFFFFFF gives 4294967305, where 32 bits would wrap to 9.
  uint64_t n = uint64_t(b[4]) | uint64_t(b[5]) << 8 | uint64_t(b[6]) << 16 | uint64_t(b[7]) << 24;
  return n + kFrameOverhead;
}

uint64_t kolvaFrameSize(const Bytes &b) {
  // High byte first, unlike the camera frame: 00 08 gives L = 8 and a size of 14.
  uint64_t l = uint64_t(b[2]) << 8 | b[3];
  return l < 8 ? 0 : l + 6;
}

const FrameShape kCameraFrame{0xAA, 0x5A, cameraFrameSize, true};
const FrameShape kKolvaFrame{0x01, 0x17, kolvaFrameSize, false};

bool resyncAndCheck(Bytes &buffer, const FrameShape &shape) {
  size_t drop = 0;
  // Stops at one byte, which may be half of the magic: 00 AA keeps AA for the next read.
  while (buffer.size() - drop >= 2 && !(buffer[drop] == shape.magic0 && buffer[drop + 1] == shape.magic1)) {
    LogLine() << "check data" << int(buffer[drop]);
    ++drop;
  }
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(drop));
  // Also guards the size functions, which index the header unchecked.
  if (buffer.size() <= kFrameHeaderSize) return false;
  uint64_t expected = shape.announcedSize(buffer);
  if (shape.logSize) LogLine() << "recv size:" << expected;
  return buffer[0] == shape.magic0 && buffer[1] == shape.magic1 && expected != 0 && buffer.size() == expected;
}

}  // namespace camera
