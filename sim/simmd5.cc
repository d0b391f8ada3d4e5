/*
 * Computes an MD5 digest by passing 64-byte blocks through four 32-bit state words. Whole blocks
 * are read straight from the input; only the remainder is copied, padded and run through the same
 * block routine. Each block starts from the state the last one left, so they must go in order.
 */
#include "sim/simmd5.h"

#include <cmath>

namespace sim {

namespace {

// n must be 1 to 31, as a shift by 32 is undefined; the shift table holds 4 to 23.
uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// K[i] = floor(|sin(i + 1)| * 2^32), as the RFC defines its table.
std::array<uint32_t, 64> sineTable() {
  std::array<uint32_t, 64> k{};
  for (int i = 0; i < 64; ++i) k[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
  return k;
}

void processBlock(const uint8_t *block, uint32_t state[4], const std::array<uint32_t, 64> &k) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
           uint32_t(block[4 * i + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // Each group of 16 steps reads all sixteen words once, in its own order; step 17 takes word (5 *
  // 17 + 1) % 16 = 6.
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d must be saved before the words move along, as it becomes the new a.
    uint32_t next = d;
    d = c;
    c = b;
    b = b + rotateLeft(a + f + k[i] + m[g], kShift[i]);
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

Md5Digest md5Of(const Bytes &bytes) {
  static const std::array<uint32_t, 64> k = sineTable();
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

  const size_t whole = bytes.size() / 64 * 64;
  for (size_t at = 0; at < whole; at += 64) processBlock(bytes.data() + at, state, k);

  // The rest, the 0x80 marker, zeros to 56 mod 64, the bit length (64-bit LE).
  Bytes tail(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end());
  // The marker is added even when nothing is left over. A remainder of 55 bytes pads to one block;
  // 56 leaves no room for the length and needs two.
  tail.push_back(0x80);
  while (tail.size() % 64 != 56) tail.push_back(0);
  const uint64_t bits = uint64_t(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) tail.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (size_t at = 0; at < tail.size(); at += 64) processBlock(tail.data() + at, state, k);

  Md5Digest digest{};
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace sim
