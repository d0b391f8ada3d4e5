// The results stores against real databases: an SQLite file and a database on
// the suite's PostgreSQL server, the same cases on both. Records come back
// whole; a record is stored once by its id; a record the database refuses
// half-way leaves nothing; the schema is made once, also by eight writers at
// once, and a newer one is never written into; what cannot reach the
// database goes to the spool and a sync sends each record once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "station/recordjson.h"
#include "station/resultsplace.h"
#include "station/sqliteconnection.h"
#include "support/folderfaults.h"
#include "support/recordsamples.h"
#include "support/testdatabases.h"

namespace {

namespace fs = std::filesystem;
using station::Kept;
using station::Record;
using station::RecordQuery;
using station::ResultsPlace;
using station::WriteOutcome;

// Runs one set of cases once per Backend value, against a database that is empty at the start of
// each test. SetUp fills `place`, and everything else follows from it: openStore and keepRecord
// write through the station code, while runDirectly and the raw connections go round the store to
// plant triggers, change the stamp or count rows. Records come from recordWith or fullRecord, go
// in by write, keepRecord or the spool, and are read back with find or serialNumberUse. Tests that
// touch tables directly call openStore first, because opening is what creates the schema.
enum class Backend { sqlite, postgres };

// Starts from fullRecord and replaces just these four fields, so two records made here differ
// nowhere else. EightWritersAtOnceEveryRecordWhole relies on that when it rebuilds the record it
// expects.
Record recordWith(const std::string &id, const std::string &serialNumber, const std::string &startUtc, bool passed) {
  Record r = testsupport::fullRecord();
  r.id = id;
  r.serialNumber = serialNumber;
  r.startUtc = startUtc;
  r.passed = passed;
  return r;
}

// Keeps the order of the records, so comparing with a list of ids checks the sorting of a query as
// well as its selection.
std::vector<std::string> idsOf(const std::vector<Record> &records) {
  std::vector<std::string> ids;
  for (const Record &r : records) ids.push_back(r.id);
  return ids;
}

// gtest builds a new fixture object for each test and each Backend, so no place, folder or scratch
// database passes from one test to the next through the members.
class ResultsStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // For a parameterized test this name contains a slash and the backend's suffix. Hashing it
    // gives plain digits for the folder name, and the two backends get different folders.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = fs::absolute(fs::path("store-" + std::to_string(std::hash<std::string>()(name))));
    // A database or spool left by an earlier run would upset the exact counts below, such as one
    // record found or no spooled file.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The folder "out" is only named here, not made. On SQLite `database` keeps its default, and
    // the direct connections use databaseName() instead.
    place.outputFolder = (folder_ / "out").string();
    if (GetParam() == Backend::postgres) {
      // Has to stand before the next line, which dereferences suitePostgres() without a check of
      // its own.
      CAMERA_NEED_POSTGRES();
      scratch_ = std::make_unique<testsupport::ScratchPostgres>(*testsupport::suitePostgres());
      place.database = scratch_->address();
    }
  }

  // Failure is reported with EXPECT and a null pointer, because gtest's ASSERT macros cannot be
  // used in a function that returns a value. Callers therefore assert the pointer before using it.
  std::unique_ptr<station::ResultsStore> openStore() {
    auto store = station::openResultsStore(place);
    EXPECT_TRUE(store.ok()) << store.detail();
    return store.ok() ? std::move(store).value() : nullptr;
  }

  // A statement on the database outside the store (a test's own trigger, a stamp).
  void runDirectly(const std::string &sql) {
    // A new connection for each call, closed on return. An ASSERT that fails here leaves only this
    // helper; the test that called it goes on.
    auto connection = GetParam() == Backend::postgres
                          ? station::PostgresConnection::open(place.database)
                          : station::SqliteConnection::open(place.databaseName());
    ASSERT_TRUE(connection.ok()) << connection.detail();
    auto done = (*connection)->run(sql, {});
    ASSERT_TRUE(done.ok()) << done.detail();
  }

  fs::path folder_;
  ResultsPlace place;
  // Lives as long as the fixture, and so longer than the stores and connections a test body holds
  // as locals.
  std::unique_ptr<testsupport::ScratchPostgres> scratch_;
};

TEST_P(ResultsStoreTest, ARecordComesBackWholeAndIsStoredOnceByItsId) {
  auto store = openStore();
  ASSERT_TRUE(store);
  Record original = testsupport::fullRecord();
  // The sum is 0.30000000000000004 as a double and needs 17 significant digits. A store that wrote
  // fewer would return 0.3, a different number.
  original.steps[1].measurements[0].number = 0.1 + 0.2;  // no short decimal form
  original.steps[1].seconds = 1.0 / 3;
  auto first = store->write(original);
  ASSERT_TRUE(first.ok()) << first.detail();
  EXPECT_EQ(*first, WriteOutcome::stored);

  Record again = original;
  // Same id, other content. If the second write replaced or merged anything, the comparison with
  // `original` at the end would show it.
  again.passed = !original.passed;
  again.steps.clear();
  auto second = store->write(again);
  ASSERT_TRUE(second.ok()) << second.detail();
  EXPECT_EQ(*second, WriteOutcome::alreadyStored);

  // Without an id two records could not be told apart: neither is kept.
  Record anonymous = original;
  anonymous.id.clear();
  EXPECT_EQ(store->write(anonymous).kind(), camera::ResultKind::refused);
  // Unlike a record the database refuses, one without an id is not spooled either: keepRecord
  // itself fails.
  EXPECT_FALSE(station::keepRecord(anonymous, place).ok());
  EXPECT_TRUE(place.spool().files().empty());

  auto found = store->find(RecordQuery{});
  ASSERT_TRUE(found.ok()) << found.detail();
  // One record shows that neither the repeated write nor the anonymous one added a run.
  ASSERT_EQ(found->size(), 1u);
  testsupport::expectSameRecord(original, found->front());
}

// Bytes that are no UTF-8 (PostgreSQL refuses them) are kept as the JSON keeps
// them, on both databases, so a record is never refused for a camera's garbage.
TEST_P(ResultsStoreTest, GarbledTextIsStoredAsTheJsonHasIt) {
  auto store = openStore();
  ASSERT_TRUE(store);
  Record r = testsupport::fullRecord();
  // The length 7 is given because the text holds a zero byte, where a C string would end. The
  // literal is split so that "12" is not read as part of the hex escape.
  r.serialNumber = std::string("SN\xff\x00" "12\xc3", 7);
  r.steps[0].detail = "\xed\xa0\x80 surrogate, \xc0\xaf overlong";
  ASSERT_TRUE(store->write(r).ok());
  auto found = store->find(RecordQuery{});
  ASSERT_TRUE(found.ok()) << found.detail();
  ASSERT_EQ(found->size(), 1u);
  auto viaJson = station::recordFromJsonText(station::recordJsonText(r));
  ASSERT_TRUE(viaJson.ok());
  EXPECT_EQ(found->front().steps[0].detail, viaJson->steps[0].detail);
  // The bytes ff, 00 and c3 each become one U+FFFD (ef bf bd), and "SN" and "12" stay. The zero
  // byte is replaced too, though it is valid UTF-8, since PostgreSQL text cannot hold it.
  EXPECT_EQ(found->front().serialNumber, "SN\xef\xbf\xbd\xef\xbf\xbd" "12\xef\xbf\xbd");
  // The lookup is given the raw bytes, so it has to convert them just as write did, or it would
  // count 0 runs.
  auto use = store->serialNumberUse(r.serialNumber);
  ASSERT_TRUE(use.ok()) << use.detail();
  EXPECT_EQ(use->runs, 1) << "the same garbled number finds its record";
}

TEST_P(ResultsStoreTest, QueriesSelectBySerialNumberDayAndVerdict) {
  auto store = openStore();
  ASSERT_TRUE(store);
  // a1 starts one millisecond before 2 January and a2 exactly at its first, so a day filter that
  // is off by the smallest step picks the wrong one.
  const std::vector<Record> records = {
      recordWith("a1", "SN00000001", "2027-01-01T23:59:59.999Z", true),
      recordWith("a2", "SN00000001", "2027-01-02T00:00:00.000Z", false),
      recordWith("b1", "SN00000002", "2027-01-02T08:30:00.000Z", true),
      recordWith("b2", "SN00000002", "2027-01-02T09:30:00.000Z", false),
      recordWith("c1", "SN00000003", "2027-01-03T10:00:00.000Z", false),
  };
  for (const Record &r : records) ASSERT_TRUE(store->write(r).ok());
  struct Case {
    const char *what;
    // The query's values are, in order, the serial number, the UTC day and whether only failed
    // runs are wanted; nullopt leaves that filter out. "SN0000000" begins all three numbers yet
    // must find none, since a number matches only as a whole.
    RecordQuery query;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"all, oldest first", {}, {"a1", "a2", "b1", "b2", "c1"}},
      {"by serial number", {std::string("SN00000002"), std::nullopt, false}, {"b1", "b2"}},
      {"by UTC day, its first and last millisecond", {std::nullopt, std::string("2027-01-02"), false}, {"a2", "b1", "b2"}},
      {"failed only", {std::nullopt, std::nullopt, true}, {"a2", "b2", "c1"}},
      {"all three", {std::string("SN00000001"), std::string("2027-01-02"), true}, {"a2"}},
      {"an unknown number", {std::string("SN99999999"), std::nullopt, false}, {}},
      {"a number only in part", {std::string("SN0000000"), std::nullopt, false}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto found = store->find(c.query);
    ASSERT_TRUE(found.ok()) << found.detail();
    EXPECT_EQ(idsOf(*found), c.ids);
    // The filters act on runs, but the steps have to come along: fullRecord has four, and none may
    // be lost or shared out among the records found.
    for (const Record &r : *found) EXPECT_EQ(r.steps.size(), 4u) << r.id << " whole";
  }
}

TEST_P(ResultsStoreTest, TheSerialNumberCheckCountsEarlierRecords) {
  auto store = openStore();
  ASSERT_TRUE(store);
  auto none = store->serialNumberUse("SN00000001");
  ASSERT_TRUE(none.ok()) << none.detail();
  // A number never used is an ordinary answer with zero runs and an empty id, not an error.
  EXPECT_EQ(none->runs, 0);
  EXPECT_EQ(none->lastRunId, "");
  Record first = recordWith("r1", "SN00000001", "2027-01-02T08:00:00.000Z", true);
  first.station = "工位 1";
  Record second = recordWith("r2", "SN00000001", "2027-01-02T09:00:00.000Z", false);
  second.station = "工位 2";
  ASSERT_TRUE(store->write(second).ok());
  ASSERT_TRUE(store->write(first).ok());
  // Another number with the latest start and a pass. Counted by mistake, it would give 3 runs, 2
  // passed and r3 as the last.
  ASSERT_TRUE(store->write(recordWith("r3", "SN00000002", "2027-01-02T10:00:00.000Z", true)).ok());
  auto use = store->serialNumberUse("SN00000001");
  ASSERT_TRUE(use.ok()) << use.detail();
  EXPECT_EQ(use->runs, 2);
  EXPECT_EQ(use->passedRuns, 1);
  EXPECT_EQ(use->lastRunId, "r2") << "the latest by its start, not by when it was written";
  EXPECT_EQ(use->lastStation, "工位 2");
  EXPECT_FALSE(use->lastPassed);
}

// The database refuses the record's last row (a trigger of the test's own):
// none of the record's rows stay, and keepRecord puts it into the spool.
TEST_P(ResultsStoreTest, ARecordRefusedHalfWayLeavesNothing) {
  ASSERT_TRUE(openStore());  // the schema
  if (GetParam() == Backend::sqlite) {
    // In SQLite, ABORT undoes only the failing statement; earlier inserts of the same transaction
    // stay until it is rolled back. The empty tables below therefore depend on the store's own
    // rollback.
    runDirectly("CREATE TRIGGER refuse_poison BEFORE INSERT ON pictures WHEN NEW.file = 'poison.jpg' "
                "BEGIN SELECT RAISE(ABORT, 'poisoned picture'); END");
  } else {
    // The function must exist before the trigger that names it, and it must return NEW for other
    // pictures to be inserted.
    runDirectly("CREATE FUNCTION refuse_poison() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.file = 'poison.jpg' THEN RAISE EXCEPTION 'poisoned picture'; END IF; RETURN NEW; END $$");
    runDirectly("CREATE TRIGGER refuse_poison BEFORE INSERT ON pictures FOR EACH ROW EXECUTE FUNCTION refuse_poison()");
  }
  Record poisoned = testsupport::fullRecord();
  poisoned.pictures.push_back({"door", "poison.jpg", std::string(32, 'c')});
  auto store = openStore();
  auto written = store->write(poisoned);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.kind(), camera::ResultKind::refused);
  EXPECT_NE(written.detail().find("poisoned picture"), std::string::npos) << written.detail();
  for (const char *table : {"runs", "steps", "measurements", "pictures"}) {
    SCOPED_TRACE(table);
    // A separate connection sees committed rows only, so the count is what any later reader would
    // find.
    auto connection = GetParam() == Backend::postgres ? station::PostgresConnection::open(place.database)
                                                      : station::SqliteConnection::open(place.databaseName());
    ASSERT_TRUE(connection.ok());
    // A table name cannot be bound as a parameter, so it is joined into the text; the names come
    // from the fixed list above.
    auto rows = (*connection)->run(std::string("SELECT count(*) FROM ") + table, {});
    ASSERT_TRUE(rows.ok()) << rows.detail();
    EXPECT_EQ(rows->front().front(), std::optional<std::string>("0"));
  }
  auto kept = station::keepRecord(poisoned, place);
  // Spooling counts as success: ok() is true, and `why` carries the database's message.
  ASSERT_TRUE(kept.ok()) << kept.detail();
  EXPECT_EQ(kept->kept, Kept::spooled);
  EXPECT_NE(kept->why.find("poisoned picture"), std::string::npos);
  EXPECT_EQ(place.spool().files().size(), 1u);
}

TEST_P(ResultsStoreTest, TheSchemaIsStampedAndANewerOneIsNeverWrittenInto) {
  ASSERT_TRUE(openStore());
  // Reads the stamp through a new connection each time. A failed query gives an empty list, which
  // the check for one row catches before front() is called.
  auto version = [&] {
    auto connection = GetParam() == Backend::postgres ? station::PostgresConnection::open(place.database)
                                                      : station::SqliteConnection::open(place.databaseName());
    auto rows = (*connection)->run("SELECT version FROM schema_version", {});
    return rows.ok() ? *rows : std::vector<station::SqlRow>{};
  };
  ASSERT_EQ(version().size(), 1u);
  EXPECT_EQ(version().front().front(), std::optional<std::string>(std::to_string(station::kSchemaVersion)));
  ASSERT_TRUE(openStore()) << "opened again, nothing to do";
  EXPECT_EQ(version().size(), 1u);

  // Makes the database look as if a tool one schema version ahead had written it.
  runDirectly("UPDATE schema_version SET version = " + std::to_string(station::kSchemaVersion + 1));
  auto refused = station::openResultsStore(place);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.kind(), camera::ResultKind::refused);
  EXPECT_NE(refused.detail().find("newer"), std::string::npos) << refused.detail();
  auto kept = station::keepRecord(testsupport::fullRecord(), place);
  ASSERT_TRUE(kept.ok()) << kept.detail();
  EXPECT_EQ(kept->kept, Kept::spooled) << "kept for a newer tool's sync";
}

// Eight ports finish at once on a database nobody made yet: all make the
// schema together, each writes its records in its own connection, and every
// record is there, whole, once.
TEST_P(ResultsStoreTest, EightWritersAtOnceEveryRecordWhole) {
  constexpr int kWriters = 8;
  constexpr int kRecordsEach = 12;
  // Each thread touches only its own slot. The vectors get their full size before the threads
  // start and are read after the joins, so no lock is needed.
  std::vector<std::vector<Kept>> kept(kWriters);
  std::vector<std::string> failures(kWriters);
  std::atomic<int> ready{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      // Each thread counts itself in and waits for all eight, so that they meet on the missing
      // schema instead of the first one making it alone.
      ++ready;
      while (ready < kWriters) std::this_thread::yield();
      for (int i = 0; i < kRecordsEach; ++i) {
        // Ids such as "w3-7" are unique over all writers. The seconds run from 10 to 21, so they
        // have two digits without padding, and i = 0, 3, 6 and 9 are the failed runs.
        Record r = recordWith("w" + std::to_string(w) + "-" + std::to_string(i), "SN0000000" + std::to_string(w),
                              "2027-01-02T10:00:" + std::to_string(10 + i) + ".000Z", i % 3 != 0);
        r.port = "port" + std::to_string(w);
        auto result = station::keepRecord(r, place);
        if (!result.ok()) failures[w] += result.detail() + "\n";
        else if (result->kept == Kept::spooled) failures[w] += "spooled: " + result->why + "\n";
        if (result.ok()) kept[w].push_back(result->kept);
      }
    });
  for (std::thread &t : writers) t.join();
  for (int w = 0; w < kWriters; ++w) {
    EXPECT_EQ(failures[w], "");
    EXPECT_EQ(std::count(kept[w].begin(), kept[w].end(), Kept::stored), kRecordsEach) << "writer " << w;
  }
  EXPECT_TRUE(place.spool().files().empty()) << "nothing waited past the busy timeout";
  auto store = openStore();
  ASSERT_TRUE(store);
  auto found = store->find(RecordQuery{});
  ASSERT_TRUE(found.ok()) << found.detail();
  ASSERT_EQ(found->size(), static_cast<std::size_t>(kWriters * kRecordsEach));
  std::set<std::string> ids;
  for (const Record &r : *found) {
    ids.insert(r.id);
    // The varied fields are copied from the record just read, so the comparison covers the rest:
    // steps, measurements and pictures must equal fullRecord's, with nothing mixed in from another
    // writer.
    Record expected = recordWith(r.id, r.serialNumber, r.startUtc, r.passed);
    expected.port = r.port;
    testsupport::expectSameRecord(expected, r);
  }
  EXPECT_EQ(ids.size(), found->size());
}

// A sync sends each spooled record once, also one the database already holds
// (a sync that stopped after its commit), and leaves a file that holds no
// record for a person to look at.
TEST_P(ResultsStoreTest, ASyncSendsEachSpooledRecordOnce) {
  const station::Spool spool = place.spool();
  for (const char *id : {"s1", "s2", "s3"})
    ASSERT_TRUE(spool.put(recordWith(id, "SN00000009", "2027-01-02T11:00:00.000Z", true)).ok());
  // The slashes and dots would make a path if used as a file name as they stand. The id must still
  // come back unchanged, as the last check shows.
  ASSERT_TRUE(spool.put(recordWith("weird/../id with spaces", "SN00000009", "2027-01-02T11:00:01.000Z", true)).ok());
  { std::ofstream(spool.folder() + "/torn.json") << "{\"id\": \"s4\", \"steps\": ["; }
  auto store = openStore();
  ASSERT_TRUE(store);
  // s2 is now in both places. The sync should count s1, s3 and the odd id as sent, s2 as already
  // stored, and torn.json as left.
  ASSERT_TRUE(store->write(recordWith("s2", "SN00000009", "2027-01-02T11:00:00.000Z", true)).ok());

  const station::SyncReport report = station::syncSpool(spool, *store);
  EXPECT_FALSE(report.failure.has_value());
  EXPECT_EQ(report.sent, 3);
  EXPECT_EQ(report.alreadyStored, 1);
  EXPECT_EQ(report.left, 1);
  ASSERT_EQ(report.unreadable.size(), 1u);
  EXPECT_NE(report.unreadable.front().find("torn.json"), std::string::npos);
  // The file of s2 is gone too: being already stored is reason enough to clear it from the spool.
  EXPECT_EQ(spool.files().size(), 1u);

  const station::SyncReport again = station::syncSpool(spool, *store);
  EXPECT_EQ(again.sent, 0);
  auto found = store->find(RecordQuery{});
  ASSERT_TRUE(found.ok());
  // s1 to s3 share one start time and s2 was written first, so this order cannot come from the
  // order of writing.
  EXPECT_EQ(idsOf(*found), (std::vector<std::string>{"s1", "s2", "s3", "weird/../id with spaces"}));
}

// The suffixes become part of the test names, where gtest accepts only letters, digits and
// underscores. SetUp's folder names depend on them too.
INSTANTIATE_TEST_SUITE_P(Databases, ResultsStoreTest, ::testing::Values(Backend::sqlite, Backend::postgres),
                         [](const ::testing::TestParamInfo<Backend> &info) {
                           return info.param == Backend::sqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
