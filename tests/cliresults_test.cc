// camera-cli results and results sync run as a program against real results
// databases: the listing and its filters for people, --json and --csv; the
// bad entries; the spool sent once; and a PostgreSQL server stopped while
// eight ports write, whose records spool and reach it once it is back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "station/recordjson.h"
#include "station/resultsplace.h"
#include "support/eventually.h"
#include "support/folderfaults.h"
#include "support/recordsamples.h"
#include "support/testdatabases.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using station::Kept;
using station::Record;

// A file that cannot be opened reads as an empty text, not as an error, so a check on the contents
// is what shows that the output is missing.
std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final line break adds no empty line: "a\nb\n" gives two lines and an empty text gives none.
// Callers that take at(0) therefore fail by an exception when a run printed nothing.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// code is the program's own exit status, 127 if it could not be started, or -1 if a signal or the
// time limit ended it.
struct CliRun {
  int code;
  std::string out, err;
};

// camera-cli with args, to its end (a minute at most); prepare runs in the
// child before it starts.
CliRun runCli(const std::vector<std::string> &args, const std::function<void()> &prepare = {}) {
  // The counter keeps the runs of one test process apart and the pid keeps processes apart that
  // share a working directory, so no run overwrites another's output.
  static int runs = 0;
  const std::string stem = "results-run-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open((stem + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open((stem + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // The system's own Chinese, whatever this machine's locale.
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // Called after the redirection and the locale are set, so what it prints lands in this run's
    // files and a change it makes to the environment reaches the program.
    if (prepare) prepare();
    // execv wants an array of writable pointers that ends in a null. The pointers lead into args,
    // which must stay unchanged until the call.
    std::vector<char *> argv{const_cast<char *>(CAMERA_CLI_PATH)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(CAMERA_CLI_PATH, argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and buffered output that
    // the child copied from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs, so this polls. The call that
  // returns the pid also reaps the child and fills status, so there must be no second wait after
  // it.
  const bool ended = testsupport::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60));
  if (!ended) {
    kill(pid, SIGKILL);
    // Blocks until the killed child is gone, so that it leaves no zombie and writes nothing more
    // while its files are read.
    waitpid(pid, &status, 0);
  }
  return CliRun{ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(stem + ".out"), readText(stem + ".err")};
}

// Only these four fields differ from fullRecord. The steps and measurements stay the same whatever
// passed says, so a record marked as passed still carries the sample's failed step.
Record recordWith(const std::string &id, const std::string &serialNumber, const std::string &startUtc, bool passed) {
  Record r = testsupport::fullRecord();
  r.id = id;
  r.serialNumber = serialNumber;
  r.startUtc = startUtc;
  r.passed = passed;
  return r;
}

// Reads a CSV text of RFC 4180 into rows of fields.
std::vector<std::vector<std::string>> csvRows(const std::string &text) {
  // Starts with one open row so that rows.back() is valid from the first character.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Must be tested before the single quote: inside quotes, two in a row stand for one and do
      // not end the field. The field "a ""b"" c" reads as a "b" c; the extra ++i steps over the
      // second quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  // The line break after the last record has opened one more row, which holds no fields: "a,b\n"
  // gives {a, b} and an empty row, dropped here.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The tests reach the same results from two sides: place keeps records from within the test
// process, and the program is pointed at the same folder with -o out. A test that sets
// place.database must also pass it to the program with --db.
class CliResultsTest : public ::testing::Test {
 protected:
  // The folder is emptied before a test, not after it, so records left by an earlier run cannot be
  // counted and those of the last run remain on disk.
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    out = fs::absolute("out-" + name).string();
    fs::remove_all(out);
    place.outputFolder = out;
  }

  // The station's records of three cameras on two days.
  void seed() {
    // Holds a comma, quotes and a line break, the characters a CSV field must quote. It is also
    // the only record of the second day, while b1 lies in the last millisecond of the first.
    Record comma = recordWith("c1", "SN00000003", "2027-01-03T10:00:00.000Z", false);
    comma.station = "线体 2, \"工位\" 5";
    comma.steps[1].detail = "first line\nsecond line";
    for (const Record &r : {recordWith("a1", "SN00000001", "2027-01-02T08:00:00.000Z", true),
                            recordWith("a2", "SN00000001", "2027-01-02T09:00:00.000Z", false),
                            recordWith("b1", "SN00000002", "2027-01-02T23:59:59.999Z", true), comma}) {
      // An ok result is not enough, since a spooled record is ok too; the listings need all four
      // in the database itself.
      auto kept = station::keepRecord(r, place);
      ASSERT_TRUE(kept.ok()) << kept.detail();
      ASSERT_EQ(kept->kept, Kept::stored) << kept->why;
    }
  }

  std::string out;
  station::ResultsPlace place;
};

TEST_F(CliResultsTest, ListsForPeopleWithItsFilters) {
  seed();
  struct Case {
    std::vector<std::string> filter;
    std::vector<std::string> serialNumbers;
  };
  // The serial numbers are in the order the lines must come in. Filters narrow each other:
  // SN00000002 has one record, which passed, so adding --failed leaves none, and that is still
  // exit code 0.
  const std::vector<Case> cases = {
      {{}, {"SN00000001", "SN00000001", "SN00000002", "SN00000003"}},
      {{"--sn", "SN00000001"}, {"SN00000001", "SN00000001"}},
      {{"--day", "2027-01-02"}, {"SN00000001", "SN00000001", "SN00000002"}},
      {{"--failed"}, {"SN00000001", "SN00000003"}},
      {{"--sn", "SN00000002", "--failed"}, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args{"-o", out, "results"};
    args.insert(args.end(), c.filter.begin(), c.filter.end());
    const CliRun run = runCli(args);
    SCOPED_TRACE(run.out + run.err);
    ASSERT_EQ(run.code, 0);
    // Standard output holds the records alone, one line each, even for c1 with a line break in a
    // step's detail; the count goes to standard error.
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), c.serialNumbers.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.serialNumbers[i]), std::string::npos);
    EXPECT_NE(run.err.find(std::to_string(lines.size()) + " 条记录"), std::string::npos);
  }
  // A failed record names its first failed step and the measurement with its limits.
  const CliRun failed = runCli({"-o", out, "results", "--sn", "SN00000001", "--failed"});
  ASSERT_EQ(failed.code, 0);
  EXPECT_NE(failed.out.find("不通过"), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("front picture fail：mean brightness 12.5（下限 40，上限 220）"), std::string::npos)
      << failed.out;
}

TEST_F(CliResultsTest, ExportsEachRecordAsAJsonLine) {
  seed();
  const CliRun run = runCli({"-o", out, "--json", "results", "--day", "2027-01-02"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> ids{"a1", "a2", "b1"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto record = station::recordFromJsonText(lines[i]);
    ASSERT_TRUE(record.ok()) << record.detail();
    // Serial number, start and result are copied from the line just read, so they are not checked
    // here. The id, its order and every other field that expectSameRecord compares are.
    Record expected = testsupport::fullRecord();
    expected.id = ids[i];
    expected.serialNumber = record->serialNumber;
    expected.startUtc = record->startUtc;
    expected.passed = record->passed;
    testsupport::expectSameRecord(expected, *record);
  }
}

// One row per measurement, a step without any on a row of its own; a field
// with a comma, a quote or a line break reads back as it was.
TEST_F(CliResultsTest, ExportsARowPerMeasurementAsCsv) {
  seed();
  const CliRun run = runCli({"-o", out, "results", "--csv", "--sn", "SN00000003"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto rows = csvRows(run.out);
  ASSERT_GE(rows.size(), 2u) << run.out;
  const std::vector<std::string> &header = rows.front();
  for (const auto &row : rows) ASSERT_EQ(row.size(), header.size()) << run.out;
  // A name the header lacks gives header.size(), one past the last field, so ask only for columns
  // that exist. The length check above makes each such index valid in every row.
  auto column = [&](const char *name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  // fullRecord: versions (1 measurement), front picture (3), door (none), reset (none).
  ASSERT_EQ(rows.size(), 1u + 1 + 3 + 1 + 1);
  // Row 0 is the header, row 1 versions, rows 2 to 4 front picture, row 5 door and row 6 reset:
  // seven in all.
  EXPECT_EQ(rows[1][column("station")], "线体 2, \"工位\" 5");
  EXPECT_EQ(rows[2][column("step_detail")], "first line\nsecond line");
  EXPECT_EQ(rows[2][column("measurement")], "mean brightness");
  EXPECT_EQ(rows[2][column("low")], "40");
  EXPECT_EQ(rows[2][column("high")], "220");
  EXPECT_EQ(rows[3][column("high")], "") << "no upper limit";
  EXPECT_EQ(rows[5][column("step")], "door");
  EXPECT_EQ(rows[5][column("measurement")], "");
}

TEST_F(CliResultsTest, RefusesBadEntriesBeforeReadingAnything) {
  // Each entry is refused with exit code 2, for a different reason: an unknown word, a filter on
  // sync, a day that 2027 lacks, a day in another format, two output forms at once, and paths that
  // do not exist.
  const std::vector<std::vector<std::string>> cases = {
      {"results", "push"},
      {"results", "sync", "--sn", "SN00000001"},
      {"results", "--day", "2027-02-29"},
      {"results", "--day", "02/01/2027"},
      {"results", "--csv", "--json"},
      {"--db", "no-such-folder/results.sqlite", "results"},
      {"-p", "/nonexistent/port", "results"},
  };
  for (const auto &args : cases) {
    std::vector<std::string> all{"-o", out};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun run = runCli(all);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_EQ(run.out.find("SN"), std::string::npos);
    EXPECT_FALSE(run.err.empty());
  }
  // A correct command without a database is another case: the listing ends with 1, while a sync
  // with an empty spool has succeeded and ends with 0.
  const CliRun missing = runCli({"-o", out, "results"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("不存在"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(fs::path(out) / station::kResultsFileName)) << "a listing creates no database";
  const CliRun nothing = runCli({"-o", out, "results", "sync"});
  EXPECT_EQ(nothing.code, 0) << nothing.err;
  EXPECT_NE(nothing.out.find("已发送 0 条记录"), std::string::npos) << nothing.out;
  EXPECT_FALSE(fs::exists(fs::path(out) / station::kResultsFileName)) << "nor a sync with nothing to send";
}

// A disk that is full under the database file: the record goes to the spool
// (small enough to fit), and a sync later, with room again, sends it once.
TEST_F(CliResultsTest, AFullDiskSpoolsAndSyncSendsEachOnce) {
  const Record small = recordWith("full-1", "SN00000004", "2027-01-02T12:00:00.000Z", true);
  // The limit is set in a child process, so the sync further down runs without it. The codes tell
  // the outcomes apart: 10 no limit set, 11 kept nowhere, 12 kept but not spooled.
  const int code = testsupport::inChild([&] {
    if (!testsupport::limitFileSize(8 * 1024)) return 10;
    auto kept = station::keepRecord(small, place);
    if (!kept.ok()) return 11;
    return kept->kept == Kept::spooled ? 0 : 12;
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(place.spool().files().size(), 1u);

  Record big = recordWith("full-2", "SN00000004", "2027-01-02T12:01:00.000Z", true);
  // 64 KiB of detail is more than the 8 KiB allowed for a file, so the spool file cannot be
  // written either.
  big.steps[0].detail = std::string(64 * 1024, 'x');
  const int both = testsupport::inChild([&] {
    if (!testsupport::limitFileSize(8 * 1024)) return 10;
    auto kept = station::keepRecord(big, place);
    return !kept.ok() && kept.detail().find("neither") != std::string::npos ? 0 : 13;
  });
  EXPECT_EQ(both, 0) << "a record that fits nowhere is reported, not lost in silence";

  const CliRun sync = runCli({"-o", out, "--json", "results", "sync"});
  ASSERT_EQ(sync.code, 0) << sync.err;
  const json line = json::parse(linesOf(sync.out).at(0));
  EXPECT_EQ(line["command"], "results sync");
  EXPECT_EQ(line["ok"], true);
  // Only full-1 was spooled; full-2 was kept nowhere, so it is neither sent nor left.
  EXPECT_EQ(line["result"]["sent"], 1);
  EXPECT_EQ(line["result"]["left"], 0);
  EXPECT_TRUE(place.spool().files().empty());
  const CliRun again = runCli({"-o", out, "--json", "results", "sync"});
  EXPECT_EQ(json::parse(linesOf(again.out).at(0))["result"]["sent"], 0);
  const CliRun listed = runCli({"-o", out, "results", "--sn", "SN00000004"});
  EXPECT_EQ(linesOf(listed.out).size(), 1u) << listed.out;
}

TEST_F(CliResultsTest, ASyncThatCannotReachTheDatabaseKeepsTheSpool) {
  // libpq takes a host that begins with a slash as the folder of a Unix socket. This folder does
  // not exist, so no server can answer there.
  place.database = "postgresql:///results?host=" + fs::absolute("no-server").string() + "&user=camera";
  // One record is put in the spool directly and one falls back to it through keepRecord, which
  // makes the two that the failed sync must leave.
  ASSERT_TRUE(place.spool().put(recordWith("u1", "SN00000005", "2027-01-02T12:00:00.000Z", true)).ok());
  auto kept = station::keepRecord(recordWith("u2", "SN00000005", "2027-01-02T12:01:00.000Z", true), place);
  ASSERT_TRUE(kept.ok()) << kept.detail();
  EXPECT_EQ(kept->kept, Kept::spooled);
  EXPECT_NE(kept->why.find("cannot connect"), std::string::npos) << kept->why;
  const CliRun sync = runCli({"-o", out, "--db", place.database, "--json", "results", "sync"});
  EXPECT_EQ(sync.code, 1);
  const json line = json::parse(linesOf(sync.out).at(0));
  EXPECT_EQ(line["ok"], false);
  EXPECT_EQ(line["errorKind"], "noAnswer");
  EXPECT_EQ(line["result"]["left"], 2);
  EXPECT_EQ(place.spool().files().size(), 2u);
}

// A server of the test's own (scripts/lib/postgres.sh), stopped while eight
// ports write and started again: every record is in the database once, those
// written before the stop directly and the others after results sync.
TEST_F(CliResultsTest, AServerStoppedMidRunSpoolsAndSyncSendsEachOnce) {
  CAMERA_NEED_POSTGRES();
  char folder[] = "/tmp/camera-pg-test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  chmod(folder, 0755);  // the server's user (nobody, under root) must reach its cluster
  const std::string cluster = std::string(folder) + "/cluster";
  const std::string script = std::string(CAMERA_SOURCE_DIR) + "/scripts/lib/postgres.sh";
  // Runs the script with one command, its output in a file named after that command, and returns 0
  // when it succeeded.
  auto server = [&](const std::string &what) {
    return std::system(("'" + script + "' " + what + " '" + cluster + "' > '" + folder + "/" + what + ".out' 2>&1").c_str());
  };
  ASSERT_EQ(server("start"), 0) << readText(std::string(folder) + "/start.out");
  // The last line that start prints is the address of the database.
  place.database = linesOf(readText(std::string(folder) + "/start.out")).back();
  // Stops the server on every way out of the test, failed assertions included, and before its
  // files are removed. It is declared after the strings that the server lambda refers to, so it is
  // destroyed before them.
  struct Stop {
    std::function<int(const std::string &)> server;
    std::string folder;
    ~Stop() {
      server("stop");
      fs::remove_all(folder);
    }
  } stop{server, folder};

  constexpr int kWriters = 8, kRecordsEach = 10;
  std::atomic<int> written{0};
  std::atomic<bool> stopped{false};
  // Each writer touches only its own slot and the outer vectors keep their size while the threads
  // run, so no lock is needed; the slots are read after the join.
  std::vector<std::vector<Kept>> kept(kWriters);
  std::vector<std::string> lost(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kRecordsEach; ++i) {
        // Half of each port's records before the stop, the rest after it.
        if (i == kRecordsEach / 2) testsupport::eventually([&] { return stopped.load(); }, std::chrono::seconds(60));
        auto result = station::keepRecord(
            recordWith("m" + std::to_string(w) + "-" + std::to_string(i), "SN1000000" + std::to_string(w),
                       "2027-01-02T13:00:" + std::to_string(10 + i) + ".000Z", true),
            place);
        if (result.ok()) kept[w].push_back(result->kept);
        else lost[w] = result.detail();
        // Counts lost records too, so a failure shows in the checks below and not as a wait that
        // runs out.
        ++written;
      }
    });
  // No writer goes past its fifth record before stopped is set, so a count of 40 means that all
  // eight have finished their first half and no write is under way when the server stops.
  ASSERT_TRUE(testsupport::eventually([&] { return written >= kWriters * kRecordsEach / 2; }, std::chrono::seconds(60)));
  ASSERT_EQ(server("stop"), 0);
  // Set only once the server is down, so that no record of the second half can still reach it.
  stopped = true;
  for (std::thread &t : writers) t.join();
  int spooled = 0;
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(lost[w], "");
    EXPECT_EQ(std::count(kept[w].begin(), kept[w].end(), Kept::stored), kRecordsEach / 2) << "port " << w;
    spooled += static_cast<int>(std::count(kept[w].begin(), kept[w].end(), Kept::spooled));
  }
  EXPECT_EQ(spooled, kWriters * kRecordsEach / 2);
  EXPECT_EQ(place.spool().files().size(), static_cast<std::size_t>(spooled));

  // The same cluster comes up again with the 40 records stored before the stop, so the sync has
  // just the 40 spooled ones to add.
  ASSERT_EQ(server("resume"), 0) << readText(std::string(folder) + "/resume.out");
  const CliRun sync = runCli({"-o", out, "--db", place.database, "--json", "results", "sync"});
  ASSERT_EQ(sync.code, 0) << sync.out << sync.err;
  EXPECT_EQ(json::parse(linesOf(sync.out).at(0))["result"]["sent"], spooled);
  const CliRun again = runCli({"-o", out, "--db", place.database, "--json", "results", "sync"});
  EXPECT_EQ(json::parse(linesOf(again.out).at(0))["result"]["sent"], 0);

  const CliRun listed = runCli({"-o", out, "--db", place.database, "--json", "results"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  std::set<std::string> ids;
  std::size_t lines = 0;
  for (const std::string &line : linesOf(listed.out)) {
    ++lines;
    auto record = station::recordFromJsonText(line);
    ASSERT_TRUE(record.ok()) << record.detail();
    EXPECT_EQ(record->steps.size(), 4u) << record->id << " whole";
    ids.insert(record->id);
  }
  // 80 lines show that none is missing, and as many different ids that none came twice; a record
  // sent twice would give 81 lines with 80 ids.
  EXPECT_EQ(lines, static_cast<std::size_t>(kWriters * kRecordsEach));
  EXPECT_EQ(ids.size(), lines) << "each once";
}

}  // namespace
