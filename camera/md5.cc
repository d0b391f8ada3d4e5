#include "camera/md5.h"

#include <algorithm>
#include <cstring>

#include "camera/bytes.h"
#include "camera/utf8file.h"

namespace camera {

namespace {

// The sine-derived constants of RFC 1321, one per step.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// A multiple of 64, so full reads are compressed straight from the read buffer without passing
// through pending_.
constexpr size_t kFileBlock = 512;

// n must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined; kShift holds 4
// to 23.
uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::compress(const uint8_t *block) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = littleEndian(block + 4 * i, 4);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    uint32_t next = b + rotateLeft(a + f + kSine[i] + m[word], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the earlier state, modulo 2^32, so each block depends on those
  // before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(const uint8_t *data, size_t size) {
  totalBytes_ += size;
  if (pendingSize_ > 0) {
    size_t take = std::min(size, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, data, take);
    pendingSize_ += take;
    data += take;
    size -= take;
    // The input is used up and already stored, so the block waits for more data.
    if (pendingSize_ < pending_.size()) return;
    compress(pending_.data());
    pendingSize_ = 0;
  }
  for (; size >= 64; data += 64, size -= 64) compress(data);
  if (size > 0) std::memcpy(pending_.data(), data, size);
  pendingSize_ = size;
}

Md5Digest Md5::finish() {
  // Taken before the padding goes through update(), which would add it to totalBytes_.
  const uint64_t bits = totalBytes_ * 8;
  // 0x80, zeros up to 56 bytes into a block, then the length in bits.
  uint8_t padding[72] = {0x80};
  // With 3 bytes pending this is 53, and 3 + 53 + 8 fills one block. With 60 pending the length no
  // longer fits, so it is 60 and two blocks result. The largest value, 64 at 56 pending, plus 8
  // just fits the array.
  size_t padSize = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
  for (size_t i = 0; i < 8; ++i) padding[padSize + i] = static_cast<uint8_t>(bits >> (8 * i));
  update(padding, padSize + 8);
  Md5Digest digest;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
  return digest;
}

std::string md5Hex(const uint8_t *data, size_t size) {
  Md5 md5;
  md5.update(data, size);
  return toHex(md5.finish());
}

std::optional<Md5Digest> digestFromHex(const std::string &text) {
  Md5Digest digest{};
  const Bytes bytes = hexToBytes(text);
  if (text.size() != 2 * digest.size() || bytes.size() != digest.size()) return std::nullopt;
  std::copy(bytes.begin(), bytes.end(), digest.begin());
  return digest;
}

std::optional<std::string> md5HexOfFile(const std::string &path) {
  FilePtr file = openUtf8File(path, "rb");
  if (!file) return std::nullopt;
  Md5 md5;
  uint8_t block[kFileBlock];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) md5.update(block, got);
  // fread returns 0 at the end and on an error alike; without this check a partly read file would
  // yield a digest.
  if (std::ferror(file.get())) return std::nullopt;
  return toHex(md5.finish());
}

}  // namespace camera
