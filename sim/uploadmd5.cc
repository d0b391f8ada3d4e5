/*
 * Computes an MD5 digest over a padded copy of the whole input, folding its 64-byte blocks in
 * order into four state words. The copy keeps the loop free of a special last block, at the cost
 * of holding the data twice in memory.
 */
#include "sim/uploadmd5.h"

#include <cmath>

namespace sim {

namespace {

// The constants as RFC 1321 defines them: the integer part of 2^32 * |sin(i)|.
const std::array<uint32_t, 64> &sineTable() {
  static const std::array<uint32_t, 64> table = [] {
    std::array<uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return t;
  }();
  return table;
}

const int kRotations[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

}  // namespace

UploadDigest uploadMd5(const std::vector<uint8_t> &data) {
  // The whole message padded at once: a 1, zeros, the bit length.
  std::vector<uint8_t> message = data;
  // Padding is added to every input, so an empty one still makes a full block: the marker, 55
  // zeros and 8 length bytes.
  message.push_back(0x80);
  while (message.size() % 64 != 56) message.push_back(0);
  // The length comes from data, as message has already grown by the padding.
  const uint64_t bits = uint64_t(data.size()) * 8;
  for (int i = 0; i < 8; ++i) message.push_back(static_cast<uint8_t>(bits >> (8 * i)));

  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto &k = sineTable();
  for (size_t block = 0; block < message.size(); block += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
      const uint8_t *p = &message[block + 4 * i];
      w[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        // Picks bits without a NOT: where b has a 1 the result is c's bit, elsewhere d's. The next
        // group picks between b and c by d in the same way.
        f = d ^ (b & (c ^ d));
        g = i;
      } else if (i < 32) {
        f = c ^ (d & (b ^ c));
        // The mask equals modulo 16 here: step 20 gives 101 and reads word 5.
        g = (1 + 5 * i) & 15;
      } else if (i < 48) {
        f = b ^ c ^ d;
        g = (5 + 3 * i) & 15;
      } else {
        f = c ^ (b | ~d);
        g = (7 * i) & 15;
      }
      // Taken before the words move, since it needs the old a and f; overflow wraps modulo 2^32,
      // as MD5 requires.
      const uint32_t sum = a + f + k[i] + w[g];
      const int r = kRotations[i];
      a = d;
      d = c;
      c = b;
      b = b + ((sum << r) | (sum >> (32 - r)));
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
  }
  UploadDigest out{};
  // Each word goes out lowest byte first, so out[5] is bits 8 to 15 of h[1].
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (8 * (i % 4)));
  return out;
}

}  // namespace sim
