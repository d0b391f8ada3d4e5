// Whole-file reads by UTF-8 path (the Windows form of the path is tested under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/utf8file.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Utf8File, ReadsAFileUnderAChineseFolderWhole) {
  std::filesystem::create_directories(std::filesystem::u8path("固件"));
  Bytes content(200 * 1024 + 7);  // several read blocks and a partial one
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + i / 251);
  {
    std::ofstream out(std::filesystem::u8path("固件/应用.bin"), std::ios::binary);
    out.write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  Bytes read{0xEE};
  ASSERT_TRUE(camera::readWholeFile("固件/应用.bin", read));
  EXPECT_EQ(read, content);
}

TEST(Utf8File, EmptyFileReadsAsNothing) {
  { std::ofstream out("empty.bin", std::ios::binary); }
  Bytes read{0xEE};
  EXPECT_TRUE(camera::readWholeFile("empty.bin", read));
  EXPECT_TRUE(read.empty());
}

TEST(Utf8File, MissingFileIsFalseAndEmpty) {
  Bytes read{0xEE};
  EXPECT_FALSE(camera::readWholeFile("没有/file.bin", read));
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(camera::openUtf8File("没有/file.bin", "rb"));
}

}  // namespace
