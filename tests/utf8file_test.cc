// Files by UTF-8 path: opened, sized and read from an offset, as an upload
// reads them (the Windows form of the path is tested under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/utf8file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// From offset to the end of the file; nothing when the seek fails.
std::optional<Bytes> readFrom(std::FILE *file, uint64_t offset) {
  if (!camera::seekFile(file, offset)) return std::nullopt;
  Bytes out;
  uint8_t block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) out.insert(out.end(), block, block + got);
  return out;
}

TEST(Utf8File, SizesAndReadsAFileUnderAChineseFolderFromAnyOffset) {
  std::filesystem::create_directories(std::filesystem::u8path("固件"));
  Bytes content(200 * 1024 + 7);  // several read blocks and a partial one
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + i / 251);
  {
    std::ofstream out(std::filesystem::u8path("固件/应用.bin"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  camera::FilePtr file = camera::openUtf8File("固件/应用.bin", "rb");
  ASSERT_TRUE(file);
  EXPECT_EQ(camera::regularFileSize(file.get()), uint64_t{content.size()});
  // Back and forth: each seek lands where it says, whatever was read before.
  for (size_t offset : {size_t{65536 + 3}, size_t{0}, content.size() - 1, content.size()})
    EXPECT_EQ(readFrom(file.get(), offset), Bytes(content.begin() + static_cast<std::ptrdiff_t>(offset), content.end()))
        << offset;
}

TEST(Utf8File, EmptyFileHasSizeZero) {
  { std::ofstream out("empty.bin", std::ios::binary); }
  camera::FilePtr file = camera::openUtf8File("empty.bin", "rb");
  ASSERT_TRUE(file);
  EXPECT_EQ(camera::regularFileSize(file.get()), uint64_t{0});
  EXPECT_EQ(readFrom(file.get(), 0), Bytes{});
}

TEST(Utf8File, MissingFileDoesNotOpen) { EXPECT_FALSE(camera::openUtf8File("没有/file.bin", "rb")); }

// A folder may open for reading here, but it has no size to send.
TEST(Utf8File, FolderIsNoRegularFile) {
  std::filesystem::create_directories("folder");
  camera::FilePtr file = camera::openUtf8File("folder", "rb");
  if (file) {
    EXPECT_EQ(camera::regularFileSize(file.get()), std::nullopt);
  }
}

// Sizes and offsets beyond 32 bits (a sparse file takes no room).
TEST(Utf8File, SizesAndSeeksPastFourGiB) {
  const uint64_t size = (5ull << 30) + 3;
  { std::ofstream out("sparse.bin", std::ios::binary); }
  std::filesystem::resize_file("sparse.bin", size);
  {
    std::fstream out("sparse.bin", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(size - 2));
    out.write("\x12\x34", 2);
  }
  camera::FilePtr file = camera::openUtf8File("sparse.bin", "rb");
  ASSERT_TRUE(file);
  EXPECT_EQ(camera::regularFileSize(file.get()), size);
  EXPECT_EQ(readFrom(file.get(), size - 3), (Bytes{0x00, 0x12, 0x34}));
}

}  // namespace
