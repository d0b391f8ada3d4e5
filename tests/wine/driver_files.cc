// Files named by UTF-8 paths under Wine (Windows side: wincases_files.cc).
#include <filesystem>

#include "winedriver.h"

namespace winedriver {

namespace {

const std::string kChineseFile = "固件/应用程序.bin";

const WineCase kFileCases[] = {
    {"FileUnderAChineseFolderIsRead", "ReadWholeFile", {"固件\\应用程序.bin"}, camera(),
     [](CaseRun &run) {
       std::filesystem::create_directories(run.dir + "/固件");
       writeFile(run.dir + "/" + kChineseFile, {0x00, 0x01, 0xFE, 0xFF, 0x1A, 0x0D, 0x0A});
     },
     [](const CaseRun &run) {
       // The narrow file functions would read the path in this code page.
       EXPECT_NE(run.result("acp"), "65001");
       EXPECT_EQ(run.result("read"), "1");
       EXPECT_EQ(run.result("bytes"), "0001FEFF1A0D0A");  // binary: no text-mode translation
     }},
    {"MissingFileIsReportedEmpty", "ReadWholeFile", {"固件\\没有.bin"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("read"), "0");
       EXPECT_EQ(run.result("size"), "0");
     }},
};

WINE_CASES(Files, kFileCases);

}  // namespace

}  // namespace winedriver
