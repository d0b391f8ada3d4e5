#include "station/resultsstore.h"

#include <charconv>
#include <map>
#include <utility>

#include "station/numbertext.h"
#include "station/validutf8.h"

namespace station {

namespace {

using camera::Result;
using camera::ResultKind;

// The schema's steps: kMigrations[v] takes a database from version v to v + 1.
// A published step is never edited; a change of schema is a new step (and a
// new kSchemaVersion). The SQL is the common part of SQLite's and
// PostgreSQL's.
const std::vector<std::vector<const char *>> kMigrations = {
    {
        R"(CREATE TABLE runs (
             id TEXT PRIMARY KEY,
             serial_number TEXT NOT NULL,
             model TEXT NOT NULL,
             address INTEGER NOT NULL,
             port TEXT NOT NULL,
             app_version_before TEXT NOT NULL,
             system_version_before TEXT NOT NULL,
             vt_version_before TEXT NOT NULL,
             app_version_after TEXT NOT NULL,
             system_version_after TEXT NOT NULL,
             vt_version_after TEXT NOT NULL,
             station TEXT NOT NULL,
             host TEXT NOT NULL,
             operator TEXT NOT NULL,
             plan_name TEXT NOT NULL,
             plan_sha256 TEXT NOT NULL,
             start_utc TEXT NOT NULL,
             end_utc TEXT NOT NULL,
             passed INTEGER NOT NULL CHECK (passed IN (0, 1))))",
        "CREATE INDEX runs_by_serial_number ON runs (serial_number)",
        "CREATE INDEX runs_by_start ON runs (start_utc)",
        R"(CREATE TABLE steps (
             run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
             step_index INTEGER NOT NULL,
             name TEXT NOT NULL,
             kind TEXT NOT NULL,
             status TEXT NOT NULL CHECK (status IN ('pass', 'fail', 'error', 'skipped')),
             seconds DOUBLE PRECISION NOT NULL,
             detail TEXT NOT NULL,
             PRIMARY KEY (run_id, step_index)))",
        R"(CREATE TABLE measurements (
             run_id TEXT NOT NULL,
             step_index INTEGER NOT NULL,
             measurement_index INTEGER NOT NULL,
             name TEXT NOT NULL,
             value TEXT NOT NULL,
             number DOUBLE PRECISION,
             unit TEXT NOT NULL,
             low DOUBLE PRECISION,
             high DOUBLE PRECISION,
             limit_rule TEXT NOT NULL,
             passed INTEGER NOT NULL CHECK (passed IN (0, 1)),
             PRIMARY KEY (run_id, step_index, measurement_index),
             FOREIGN KEY (run_id, step_index) REFERENCES steps (run_id, step_index) ON DELETE CASCADE))",
        R"(CREATE TABLE pictures (
             run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
             picture_index INTEGER NOT NULL,
             step TEXT NOT NULL,
             file TEXT NOT NULL,
             md5 TEXT NOT NULL,
             PRIMARY KEY (run_id, picture_index)))",
    },
};
static_assert(kSchemaVersion == 1, "kMigrations holds one step per version");

constexpr const char *kRunColumns =
    "id, serial_number, model, address, port, app_version_before, system_version_before, vt_version_before, "
    "app_version_after, system_version_after, vt_version_after, station, host, operator, plan_name, plan_sha256, "
    "start_utc, end_utc, passed";

SqlValue text(const std::string &value) { return validUtf8(value); }
SqlValue integer(long long value) { return std::to_string(value); }
SqlValue flag(bool value) { return std::string(value ? "1" : "0"); }
SqlValue number(const std::optional<double> &value) { return value ? numberText(*value) : std::nullopt; }

// Values as the database gave them back. A null where the schema has NOT
// NULL, or a text that is no number, cannot come from this tool's writes.
std::string textOf(const SqlValue &value) { return value.value_or(std::string()); }
long long integerOf(const SqlValue &value) {
  long long n = 0;
  if (value) std::from_chars(value->data(), value->data() + value->size(), n);
  return n;
}
bool flagOf(const SqlValue &value) { return integerOf(value) != 0; }
std::optional<double> numberOf(const SqlValue &value) { return value ? numberFromText(*value) : std::nullopt; }

// The WHERE clause of a query on runs, and its parameters.
std::pair<std::string, std::vector<SqlValue>> runFilter(const RecordQuery &query) {
  std::string where;
  std::vector<SqlValue> params;
  auto add = [&](const std::string &condition) { where += (where.empty() ? " WHERE " : " AND ") + condition; };
  if (query.serialNumber) {
    params.push_back(text(*query.serialNumber));
    add("serial_number = $" + std::to_string(params.size()));
  }
  if (query.dayUtc) {
    params.push_back(*query.dayUtc);
    add("substr(start_utc, 1, 10) = $" + std::to_string(params.size()));
  }
  if (query.failedOnly) add("passed = 0");
  return {where, params};
}

}  // namespace

Result<std::unique_ptr<ResultsStore>> ResultsStore::open(std::unique_ptr<SqlConnection> connection) {
  std::unique_ptr<ResultsStore> store(new ResultsStore(std::move(connection)));
  if (auto migrated = store->migrate(); !migrated) return migrated.failure();
  return store;
}

Result<> ResultsStore::migrate() {
  SqlConnection &db = *connection_;
  // Most opens find the schema current: no write lock for them.
  auto current = db.run("SELECT version FROM schema_version");
  if (!current && current.kind() != ResultKind::refused) return current.failure();  // unreachable, not "no table"
  if (current && current->size() == 1 && integerOf(current->front().front()) == kSchemaVersion) return camera::Done{};

  auto rollback = [&db](camera::Failure failure) {
    db.run("ROLLBACK");
    return failure;
  };
  if (auto begun = db.beginWrite(); !begun) return begun.failure();
  if (auto locked = db.lockSchema(); !locked) return rollback(locked.failure());
  if (auto made = db.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"); !made)
    return rollback(made.failure());
  auto found = db.run("SELECT version FROM schema_version");
  if (!found) return rollback(found.failure());
  const bool stamped = !found->empty();
  const long long version = stamped ? integerOf(found->front().front()) : 0;
  if (version > kSchemaVersion)
    return rollback(camera::fail(ResultKind::refused, db.place() + ": the results database has schema version " +
                                                          std::to_string(version) + ", newer than this tool's " +
                                                          std::to_string(kSchemaVersion)));
  for (auto v = static_cast<std::size_t>(version); v < kMigrations.size(); ++v)
    for (const char *statement : kMigrations[v])
      if (auto done = db.run(statement); !done) return rollback(done.failure());
  auto stamp = db.run(stamped ? "UPDATE schema_version SET version = $1" : "INSERT INTO schema_version (version) VALUES ($1)",
                      {integer(kSchemaVersion)});
  if (!stamp) return rollback(stamp.failure());
  if (auto committed = db.run("COMMIT"); !committed) return rollback(committed.failure());
  return camera::Done{};
}

Result<WriteOutcome> ResultsStore::write(const Record &record) {
  // The id is how a record is stored once: records without one would be taken for each other.
  if (record.id.empty()) return camera::fail(ResultKind::refused, "a record without an id is not stored");
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto begun = connection_->beginWrite(); !begun) return begun.failure();
  auto written = writeInTransaction(record);
  if (written && *written == WriteOutcome::stored) {
    if (auto committed = connection_->run("COMMIT"); !committed) written = committed.failure();
    else return written;
  }
  connection_->run("ROLLBACK");
  return written;
}

Result<WriteOutcome> ResultsStore::writeInTransaction(const Record &r) {
  SqlConnection &db = *connection_;
  auto run = db.run(std::string("INSERT INTO runs (") + kRunColumns +
                        ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19)"
                        " ON CONFLICT (id) DO NOTHING RETURNING id",
                    {text(r.id), text(r.serialNumber), text(r.model), integer(r.address), text(r.port),
                     text(r.versionsBefore.app), text(r.versionsBefore.system), text(r.versionsBefore.vt),
                     text(r.versionsAfter.app), text(r.versionsAfter.system), text(r.versionsAfter.vt),
                     text(r.station), text(r.host), text(r.operatorName), text(r.planName), text(r.planSha256),
                     text(r.startUtc), text(r.endUtc), flag(r.passed)});
  if (!run) return run.failure();
  if (run->empty()) return WriteOutcome::alreadyStored;
  for (std::size_t s = 0; s < r.steps.size(); ++s) {
    const StepRecord &step = r.steps[s];
    auto stepRow = db.run(
        "INSERT INTO steps (run_id, step_index, name, kind, status, seconds, detail) VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {text(r.id), integer(static_cast<long long>(s)), text(step.name), text(step.kind),
         text(std::string(stepStatusWord(step.status))), number(step.seconds).value_or("0"), text(step.detail)});
    if (!stepRow) return stepRow.failure();
    for (std::size_t m = 0; m < step.measurements.size(); ++m) {
      const Measurement &x = step.measurements[m];
      auto row = db.run(
          "INSERT INTO measurements (run_id, step_index, measurement_index, name, value, number, unit, low, high, "
          "limit_rule, passed) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
          {text(r.id), integer(static_cast<long long>(s)), integer(static_cast<long long>(m)), text(x.name),
           text(x.value), number(x.number), text(x.unit), number(x.low), number(x.high), text(x.limit),
           flag(x.passed)});
      if (!row) return row.failure();
    }
  }
  for (std::size_t p = 0; p < r.pictures.size(); ++p) {
    const PictureRecord &picture = r.pictures[p];
    auto row = db.run("INSERT INTO pictures (run_id, picture_index, step, file, md5) VALUES ($1, $2, $3, $4, $5)",
                      {text(r.id), integer(static_cast<long long>(p)), text(picture.step), text(picture.file),
                       text(picture.md5)});
    if (!row) return row.failure();
  }
  return WriteOutcome::stored;
}

Result<std::vector<Record>> ResultsStore::find(const RecordQuery &query) {
  std::lock_guard<std::mutex> lock(mutex_);
  SqlConnection &db = *connection_;
  const auto [where, params] = runFilter(query);
  const std::string ofRuns = " WHERE run_id IN (SELECT id FROM runs" + where + ")";
  // One snapshot for the four reads, so a record written meanwhile is in all or none.
  if (auto begun = db.beginRead(); !begun) return begun.failure();
  auto runs = db.run(std::string("SELECT ") + kRunColumns + " FROM runs" + where + " ORDER BY start_utc, id", params);
  auto steps = db.run("SELECT run_id, step_index, name, kind, status, seconds, detail FROM steps" + ofRuns +
                          " ORDER BY run_id, step_index",
                      params);
  auto measurements =
      db.run("SELECT run_id, step_index, name, value, number, unit, low, high, limit_rule, passed FROM measurements" +
                 ofRuns + " ORDER BY run_id, step_index, measurement_index",
             params);
  auto pictures =
      db.run("SELECT run_id, step, file, md5 FROM pictures" + ofRuns + " ORDER BY run_id, picture_index", params);
  db.run("COMMIT");
  for (const auto *read : {&runs, &steps, &measurements, &pictures})
    if (!*read) return read->failure();

  std::vector<Record> records;
  std::map<std::string, std::size_t> byId;
  for (const SqlRow &row : *runs) {
    Record r;
    r.id = textOf(row[0]);
    r.serialNumber = textOf(row[1]);
    r.model = textOf(row[2]);
    r.address = static_cast<int>(integerOf(row[3]));
    r.port = textOf(row[4]);
    r.versionsBefore = {textOf(row[5]), textOf(row[6]), textOf(row[7])};
    r.versionsAfter = {textOf(row[8]), textOf(row[9]), textOf(row[10])};
    r.station = textOf(row[11]);
    r.host = textOf(row[12]);
    r.operatorName = textOf(row[13]);
    r.planName = textOf(row[14]);
    r.planSha256 = textOf(row[15]);
    r.startUtc = textOf(row[16]);
    r.endUtc = textOf(row[17]);
    r.passed = flagOf(row[18]);
    byId[r.id] = records.size();
    records.push_back(std::move(r));
  }
  // The snapshot holds no row of another run; a row that names none is skipped all the same.
  auto recordOf = [&](const SqlValue &id) -> Record * {
    const auto at = byId.find(textOf(id));
    return at == byId.end() ? nullptr : &records[at->second];
  };
  for (const SqlRow &row : *steps) {
    StepRecord s;
    s.name = textOf(row[2]);
    s.kind = textOf(row[3]);
    s.status = stepStatusFromWord(textOf(row[4])).value_or(StepStatus::error);
    s.seconds = numberOf(row[5]).value_or(0);
    s.detail = textOf(row[6]);
    if (Record *r = recordOf(row[0])) r->steps.push_back(std::move(s));
  }
  for (const SqlRow &row : *measurements) {
    Measurement m;
    m.name = textOf(row[2]);
    m.value = textOf(row[3]);
    m.number = numberOf(row[4]);
    m.unit = textOf(row[5]);
    m.low = numberOf(row[6]);
    m.high = numberOf(row[7]);
    m.limit = textOf(row[8]);
    m.passed = flagOf(row[9]);
    Record *r = recordOf(row[0]);
    const auto step = static_cast<std::size_t>(integerOf(row[1]));
    if (r && step < r->steps.size()) r->steps[step].measurements.push_back(std::move(m));
  }
  for (const SqlRow &row : *pictures)
    if (Record *r = recordOf(row[0])) r->pictures.push_back({textOf(row[1]), textOf(row[2]), textOf(row[3])});
  return records;
}

Result<SerialNumberUse> ResultsStore::serialNumberUse(const std::string &serialNumber) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto counts = connection_->run("SELECT count(*), coalesce(sum(passed), 0) FROM runs WHERE serial_number = $1",
                                 {text(serialNumber)});
  if (!counts) return counts.failure();
  auto last = connection_->run(
      "SELECT id, station, start_utc, passed FROM runs WHERE serial_number = $1 ORDER BY start_utc DESC, id DESC LIMIT 1",
      {text(serialNumber)});
  if (!last) return last.failure();
  SerialNumberUse use;
  use.runs = static_cast<int>(integerOf(counts->front()[0]));
  use.passedRuns = static_cast<int>(integerOf(counts->front()[1]));
  if (!last->empty()) {
    const SqlRow &row = last->front();
    use.lastRunId = textOf(row[0]);
    use.lastStation = textOf(row[1]);
    use.lastStartUtc = textOf(row[2]);
    use.lastPassed = flagOf(row[3]);
  }
  return use;
}

}  // namespace station
