// The picture file: its name and its writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "camera/picturefile.h"
#include "support/folderfaults.h"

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

// Every file in folder, for the temporary files a write must not leave.
std::vector<std::string> filesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(PictureFileTest, WriteThatCannotOpenIsAFileError) {
  std::filesystem::create_directory("8.jpg");
  const uint8_t byte = 1;
  EXPECT_EQ(camera::writePictureFile("8.jpg", &byte, 1).kind(), camera::ResultKind::fileError);
  EXPECT_TRUE(std::filesystem::is_directory("8.jpg"));
  EXPECT_EQ(camera::writePictureFile("no-such-folder/9.jpg", &byte, 1).kind(), camera::ResultKind::fileError);
}

// A write that fails on the way (the disk full after 100,000 bytes, a folder
// that cannot be written to) is a file error with the system's code, and
// the older file stays exactly as it was, with no temporary file beside it.
TEST(PictureFileTest, AFailedWriteLeavesTheOlderFileAsItWas) {
  const std::vector<uint8_t> picture(300000, 0x5A);
  struct Case {
    const char *name;
    std::function<bool(const std::string &folder)> fault;
  };
  const Case cases[] = {
      {"disk full", [](const std::string &) { return testsupport::limitFileSize(100000); }},
      {"read-only folder", [](const std::string &folder) { return testsupport::makeFolderReadOnly(folder); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = std::string("faulty-") + (c.name[0] == 'd' ? "disk" : "folder");
    std::filesystem::create_directory(folder);
    {
      std::ofstream older(folder + "/3.jpg", std::ios::binary);
      older << "the older picture";
    }
    const int code = testsupport::inChild([&] {
      if (!c.fault(folder)) return 2;
      const camera::Result<> written = camera::writePictureFile(folder + "/3.jpg", picture.data(), picture.size());
      if (written.kind() != camera::ResultKind::fileError) return 3;
      return written.failure().osCode != 0 ? 0 : 4;
    });
    testsupport::restoreFolder(folder);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileText(folder + "/3.jpg"), "the older picture");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"3.jpg"});
  }
}

TEST(PictureFileTest, AWriteLeavesOnlyThePicture) {
  std::filesystem::create_directory("whole");
  const std::vector<uint8_t> picture(300000, 0x5A);
  ASSERT_TRUE(camera::writePictureFile("whole/3.jpg", picture.data(), picture.size()));
  EXPECT_EQ(fileText("whole/3.jpg"), std::string(picture.begin(), picture.end()));
  EXPECT_EQ(filesIn("whole"), std::vector<std::string>{"3.jpg"});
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
