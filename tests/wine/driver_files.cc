// Files named by UTF-8 paths under Wine (Windows side: wincases_files.cc).
#include <filesystem>
#include <fstream>

#include "winedriver.h"

namespace winedriver {

namespace {

const std::string kChineseFile = "固件/应用程序.bin";
// Past what a long (32 bits on Windows) and a 32-bit size can count; sparse,
// so it takes no room.
constexpr unsigned long long kLargeSize = (5ull << 30) + 3;

const WineCase kFileCases[] = {
    {"FileUnderAChineseFolderIsRead", "ReadFile", {"固件\\应用程序.bin"}, camera(),
     [](CaseRun &run) {
       std::filesystem::create_directories(run.dir + "/固件");
       writeFile(run.dir + "/" + kChineseFile, {0x00, 0x01, 0xFE, 0xFF, 0x1A, 0x0D, 0x0A});
     },
     [](const CaseRun &run) {
       // The narrow file functions would read the path in this code page.
       EXPECT_NE(run.result("acp"), "65001");
       EXPECT_EQ(run.result("opened"), "1");
       EXPECT_EQ(run.result("size"), "7");
       EXPECT_EQ(run.result("bytes"), "0001FEFF1A0D0A");  // binary: no text-mode translation
     }},
    {"ReadFromAnOffset", "ReadFile", {"固件\\应用程序.bin", "4"}, camera(),
     [](CaseRun &run) {
       std::filesystem::create_directories(run.dir + "/固件");
       writeFile(run.dir + "/" + kChineseFile, {0x00, 0x01, 0xFE, 0xFF, 0x1A, 0x0D, 0x0A});
     },
     [](const CaseRun &run) { EXPECT_EQ(run.result("bytes"), "1A0D0A"); }},
    {"LargeFileIsSizedAndReadAtItsEnd", "ReadFile", {"large.bin", std::to_string(kLargeSize - 3)}, camera(),
     [](CaseRun &run) {
       const std::string path = run.dir + "/large.bin";
       writeFile(path, {});
       std::filesystem::resize_file(path, kLargeSize);
       std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
       out.seekp(static_cast<std::streamoff>(kLargeSize - 2));
       out.write("\x12\x34", 2);
     },
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("size"), std::to_string(kLargeSize));
       EXPECT_EQ(run.result("sought"), "1");
       EXPECT_EQ(run.result("bytes"), "001234");
     }},
    {"MissingFileDoesNotOpen", "ReadFile", {"固件\\没有.bin"}, camera(), nullptr,
     [](const CaseRun &run) { EXPECT_EQ(run.result("opened"), "0"); }},
};

WINE_CASES(Files, kFileCases);

}  // namespace

}  // namespace winedriver
