// The results store under Wine (Windows side: wincases_results.cc): what the
// Windows build wrote, read back here by the Linux build's own SQLite.
#include <filesystem>

#include "station/recordjson.h"
#include "station/sqliteconnection.h"
#include "winedriver.h"

namespace winedriver {

namespace {

const WineCase kResultsCases[] = {
    {"ResultsStoreUnderAChineseFolder", "ResultsStore", {"产线结果"}, camera(), nullptr,
     [](const CaseRun &run) {
       EXPECT_EQ(run.result("stored"), "20");
       EXPECT_EQ(run.result("other"), "0");
       EXPECT_EQ(run.result("found"), "20");
       EXPECT_EQ(run.result("whole"), "20");
       EXPECT_EQ(run.result("lineKept"), "spooled");
       const std::string folder = run.dir + "/产线结果";
       auto connection = station::SqliteConnection::open(folder + "/results.sqlite");
       ASSERT_TRUE(connection.ok()) << connection.detail();
       auto runs = (*connection)->run("SELECT count(*) FROM runs", {});
       ASSERT_TRUE(runs.ok()) << runs.detail();
       EXPECT_EQ(runs->front().front(), std::optional<std::string>("20"));
       EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(folder + "/spool/win-line.json")));
     }},
};

WINE_CASES(Results, kResultsCases);

}  // namespace

}  // namespace winedriver
