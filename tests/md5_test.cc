// The MD5 routine: the RFC 1321 vectors, pieces, files read in 512-byte
// blocks, and the simulator's own digest as a second opinion.
#include <gtest/gtest.h>

#include <string>

#include "camera/md5.h"
#include "sim/simmd5.h"
#include "support/bytes.h"
#include "support/testfiles.h"

namespace {

using testsupport::Bytes;
using testsupport::bytesOf;

struct Vector {
  const char *name;
  Bytes input;
  const char *digest;
};

// The lengths matter as much as the text: 1,000,000 bytes are exactly 15,625 blocks of 64, so the
// padding gets a block of its own, while the 80 digits end 16 bytes into their second block.
std::vector<Vector> vectors() {
  return {
      {"empty", {}, "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", bytesOf("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {"a million a", Bytes(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {"digits", bytesOf("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
}

TEST(Md5, KnownVectorsFromABufferInPiecesAndFromAFile) {
  for (const auto &v : vectors()) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(camera::md5Hex(v.input.data(), v.input.size()), v.digest);

    // Pieces that straddle the 64-byte blocks in every way.
    camera::Md5 pieces;
    // The step runs 1, 2, ... 130 and starts again at 1; `at` must advance before the step
    // changes, or bytes would be skipped. The 80 digits go in as pieces of 1 to 12 bytes (78 in
    // all) and a last one cut from 13 to 2. For the empty input finish() is called with no
    // update() before it.
    for (size_t at = 0, step = 1; at < v.input.size(); at += step, step = step % 130 + 1)
      pieces.update(v.input.data() + at, std::min(step, v.input.size() - at));
    EXPECT_EQ(camera::toHex(pieces.finish()), v.digest);

    const std::string path = testsupport::writeFile("vector.bin", v.input);
    EXPECT_EQ(camera::md5HexOfFile(path), std::optional<std::string>(v.digest));
    // Checking the simulator's digest against the same vectors is what lets the next test use it
    // as the expected value.
    EXPECT_EQ(camera::toHex(sim::md5Of(v.input)), v.digest);
  }
}

TEST(Md5, AgreesWithTheSimulatorAroundEveryPaddingAndBlockEdge) {
  // Padding adds one byte and an 8-byte length: 55 + 9 = 64 still fits one block, 56 needs a
  // second, and 119 and 120 repeat that one block later. 511 to 513 and 1023 to 1025 surround the
  // file reads; 4097 is eight reads and one byte.
  for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 511, 512, 513, 1023, 1024, 1025, 4097}) {
    SCOPED_TRACE(n);
    const Bytes data = testsupport::testFile(n, static_cast<uint32_t>(n));
    const sim::Md5Digest expected = sim::md5Of(data);
    camera::Md5 md5;
    md5.update(data.data(), data.size());
    const camera::Md5Digest digest = md5.finish();
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), expected.begin()));
    EXPECT_EQ(camera::md5HexOfFile(testsupport::writeFile("edge.bin", data)), camera::toHex(digest));
  }
}

TEST(Md5, DigestTextToBytes) {
  EXPECT_EQ(camera::hexToBytes("900150983cd24fb0d6963f7d28e17f72"),
            (Bytes{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}));
  // Stops at the first pair that is not hexadecimal; a lone digit is no pair.
  EXPECT_EQ(camera::hexToBytes("0aFFz133"), (Bytes{0x0a, 0xff}));
  EXPECT_EQ(camera::hexToBytes("1a2"), (Bytes{0x1a}));
  EXPECT_TRUE(camera::hexToBytes("").empty());
}

TEST(Md5, DigestOfItsText) {
  const camera::Md5Digest abc{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                              0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  // Unlike hexToBytes, which returns the good pairs before a fault, digestFromHex gives a whole
  // digest or nothing. Both letter cases are accepted.
  EXPECT_EQ(camera::digestFromHex("900150983cd24fb0d6963f7d28e17f72"), abc);
  EXPECT_EQ(camera::digestFromHex("900150983CD24FB0D6963F7D28E17F72"), abc);
  // Refused are no digits, 31 digits, 34 digits, and 32 characters with a z among them.
  for (const char *text : {"", "900150983cd24fb0d6963f7d28e17f7", "900150983cd24fb0d6963f7d28e17f72aa",
                           "900150983cd24fb0d6963f7d28e17fz2"})
    EXPECT_EQ(camera::digestFromHex(text), std::nullopt) << text;
}

TEST(Md5, AFileThatCannotBeReadHasNoDigest) {
  // An empty file does have a digest, as the first vector shows, so a failed read has to be
  // nullopt and not the digest of no bytes.
  EXPECT_EQ(camera::md5HexOfFile("no-such-file.bin"), std::nullopt);
}

}  // namespace
