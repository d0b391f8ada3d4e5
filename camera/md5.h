// MD5 (RFC 1321): the digest by which the camera recognises an upload, so it
// can tell a resumed transfer from a different file. Pure; no port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera/bytes.h"

namespace camera {

using Md5Digest = std::array<uint8_t, 16>;

// Incremental MD5: feed any number of pieces, then take the digest once.
class Md5 {
 public:
  Md5();
  void update(const uint8_t *data, size_t size);
  Md5Digest finish();

 private:
  void compress(const uint8_t *block);

  std::array<uint32_t, 4> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t totalBytes_ = 0;
};

// A digest as the 32-digit text of its bytes.
inline std::string toHex(const Md5Digest &digest) { return toHex(digest.data(), digest.size()); }
std::string md5Hex(const uint8_t *data, size_t size);
// The digest of a 32-digit text (either case); nothing for any other text.
std::optional<Md5Digest> digestFromHex(const std::string &text);

// The digest text of a file, read from its path in blocks of 512 bytes;
// nothing when the file cannot be opened or read.
std::optional<std::string> md5HexOfFile(const std::string &path);

}  // namespace camera
