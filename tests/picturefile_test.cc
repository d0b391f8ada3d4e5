// The picture file: its name and its writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "camera/picturefile.h"

namespace {

// Opens in binary so that no byte is translated on the way in. A missing file also gives an empty
// string, so a caller that expects emptiness must check existence separately.
std::string fileText(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PictureFileTest, NamedByTheIdInDecimal) {
  const std::pair<uint32_t, const char *> cases[] = {
      {0, "0.jpg"}, {1, "1.jpg"}, {7, "7.jpg"}, {200, "200.jpg"}, {513, "513.jpg"}, {65535, "65535.jpg"}};
  for (const auto &[id, name] : cases) EXPECT_EQ(camera::pictureFileName(id), name);
  EXPECT_STREQ(camera::kTakePicFileName, "a.jpg");
}

TEST(PictureFileTest, WriteReplacesTheWholeFile) {
  {
    std::ofstream older("7.jpg", std::ios::binary);
    // These 27 bytes outnumber the five written next, so a writer that did not truncate would
    // leave a tail.
    older << "an older and longer picture";
  }
  // The 0x00 in the middle would cut the picture short if it were handled as a C string.
  const std::vector<uint8_t> picture{0xFF, 0xD8, 0x00, 0xFF, 0xD9};
  ASSERT_TRUE(camera::writePictureFile("7.jpg", picture.data(), picture.size()));
  EXPECT_EQ(fileText("7.jpg"), std::string(picture.begin(), picture.end()));

  ASSERT_TRUE(camera::writePictureFile("7.jpg", picture.data(), 0));
  EXPECT_TRUE(std::filesystem::exists("7.jpg"));
  EXPECT_EQ(fileText("7.jpg"), "");
}

TEST(PictureFileTest, WriteThatCannotOpenReportsFalse) {
  // A directory already holds the name, so opening it as a file fails. The second path below fails
  // because its parent folder is missing.
  std::filesystem::create_directory("8.jpg");
  const uint8_t byte = 1;
  EXPECT_FALSE(camera::writePictureFile("8.jpg", &byte, 1));
  EXPECT_FALSE(camera::writePictureFile("no-such-folder/9.jpg", &byte, 1));
}

TEST(PictureFileTest, PathInsideAPictureFolder) {
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"", "7.jpg", "7.jpg"},
      {"out/ttyUSB0", "7.jpg", "out/ttyUSB0/7.jpg"},
      {"out/", "a.jpg", "out/a.jpg"},
      {"C:\\pics\\", "1.jpg", "C:\\pics\\1.jpg"},
  };
  // An empty folder adds no separator, and one already ending in a slash or backslash gets no
  // second one.
  for (const auto &[folder, name, path] : cases) EXPECT_EQ(camera::picturePath(folder, name), path) << folder;
  // u8path takes the name as UTF-8 whatever the platform's narrow encoding.
  std::filesystem::create_directories(std::filesystem::u8path("图片/COM7"));
  const uint8_t byte = 9;
  ASSERT_TRUE(camera::writePictureFile(camera::picturePath("图片/COM7", "1.jpg"), &byte, 1));
  EXPECT_EQ(fileText("图片/COM7/1.jpg"), "\t");
}

}  // namespace
