// Pure functions of the camera frame and of reply collection: no port, no
// state. The exchanges in CameraSp use them; tests and fuzzers call them directly.
//
// Camera frame: AA 5A, address, command, length N (32-bit little-endian),
// N data bytes, CRC-16/XMODEM over everything before it, low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace camera {

using Bytes = std::vector<uint8_t>;

constexpr size_t kFrameHeaderSize = 8;
constexpr size_t kFrameOverhead = 10;

uint16_t crc16Xmodem(const uint8_t *data, size_t length);

// length + 10 bytes: header, the length bytes of data, checksum.
Bytes buildFrame(uint8_t command, uint32_t length, const uint8_t *data, uint8_t address);

// The size a frame announces in its header, computed without wrap-around:
// N + 10 for a camera frame, L + 6 for a Kolva reply (0 when L < 8, which
// cannot be a frame). Needs at least the header bytes.
uint64_t cameraFrameSize(const Bytes &buffer);
uint64_t kolvaFrameSize(const Bytes &buffer);

struct FrameShape {
  uint8_t magic0;
  uint8_t magic1;
  uint64_t (*announcedSize)(const Bytes &);
  bool logSize;  // the camera frame logs "recv size:" on every test
};

extern const FrameShape kCameraFrame;
extern const FrameShape kKolvaFrame;

// One step of reply collection after new bytes were appended:
//  1. resynchronise: while the buffer holds 2 bytes or more and does not start
//     with the magic, log "check data" + the first byte in decimal and drop it;
//  2. with more than 8 bytes, the buffer is complete when it holds exactly the
//     announced size. More bytes than announced never complete: later reads
//     only append.
bool resyncAndCheck(Bytes &buffer, const FrameShape &shape);

// The heartbeat's answer: exactly the 11 bytes AA 5A, any address, command
// 0x01, length 1, data 0x01, any checksum.
bool isHeartbeatAnswer(const Bytes &reply);

}  // namespace camera
