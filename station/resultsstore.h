#pragma once
// The results database: production-test records in one schema (runs, steps,
// measurements, pictures) on SQLite or PostgreSQL alike, created and
// migrated by the tool and stamped with its schema version.
//
// A record is written in one transaction, so it is in the database whole or
// not at all, and a record whose id is there already is left as it is: a
// record sent twice (a sync that stopped after the commit) is stored once.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/result.h"
#include "station/record.h"
#include "station/sqlconnection.h"

namespace station {

// The schema this tool writes. A database of a newer schema is refused, never
// written into; an older one is migrated up on open.
constexpr int kSchemaVersion = 1;

enum class WriteOutcome { stored, alreadyStored };

// Which records `find` returns; every given part must hold.
struct RecordQuery {
  std::optional<std::string> serialNumber;
  std::optional<std::string> dayUtc;  // "2027-01-02": started on that UTC day
  bool failedOnly = false;
};

// What the database knows of a serial number, for the check that it is
// unique: how many records carry it, how many of them passed, and the latest.
// Only the number tells cameras apart, so a camera tested again and a second
// camera with its number look alike; a passed record is the sign that a
// camera with this number already left the line.
struct SerialNumberUse {
  int runs = 0;
  int passedRuns = 0;
  std::string lastRunId;  // empty when runs is 0
  std::string lastStation;
  std::string lastStartUtc;
  bool lastPassed = false;
};

// One connection's store. Its calls may come from several threads; they take
// turns. For ports that write at once, open one store per port.
class ResultsStore {
 public:
  // Takes the connection, creating or migrating the schema. Fails (refused)
  // for a database of a newer schema version.
  static camera::Result<std::unique_ptr<ResultsStore>> open(std::unique_ptr<SqlConnection> connection);

  // Refused for a record without an id.
  camera::Result<WriteOutcome> write(const Record &record);
  // Whole records, oldest first (by start, then id).
  camera::Result<std::vector<Record>> find(const RecordQuery &query);
  camera::Result<SerialNumberUse> serialNumberUse(const std::string &serialNumber);

  std::string place() const { return connection_->place(); }

 private:
  explicit ResultsStore(std::unique_ptr<SqlConnection> connection) : connection_(std::move(connection)) {}
  camera::Result<> migrate();
  camera::Result<WriteOutcome> writeInTransaction(const Record &record);

  std::mutex mutex_;
  std::unique_ptr<SqlConnection> connection_;
};

}  // namespace station
