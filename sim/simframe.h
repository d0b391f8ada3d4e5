// The simulator's own codec of the camera frame and of the Kolva frame.
// Written apart from the tool's on purpose: an oracle sharing the code under
// test could not catch its faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/simbytes.h"

namespace sim {

uint16_t crcXmodem(const Bytes &bytes, size_t count);
uint16_t crcModbus(const Bytes &bytes, size_t count);

// AA 5A addr cmd len32le data crc16le
Bytes encodeFrame(uint8_t address, uint8_t command, const Bytes &data);

// Kolva reply: 01 17, L (16-bit big-endian, L = 8 + body size), 8 unread
// bytes, body, CRC-16/MODBUS low byte first. Total L + 6 bytes.
Bytes encodeKolvaReply(const Bytes &body);

struct Decoded {
  Bytes raw;
  uint8_t address = 0;
  uint8_t command = 0;
  Bytes data;       // camera frame data, or the Kolva JSON body
  bool crcOk = false;
};

// Takes the first complete request off the front of input, dropping bytes
// that cannot start one. Nothing when the request is not complete yet.
std::optional<Decoded> takeCameraFrame(Bytes &input);
// Kolva request: 01 17, 8 zero bytes, n + 8 (big-endian), FD FC FB FA,
// 64 00, n (little-endian), body, CRC-16/MODBUS.
std::optional<Decoded> takeKolvaFrame(Bytes &input);

}  // namespace sim
