#pragma once
// The results database in an SQLite file: write-ahead logging, so readers
// never wait for a writer, and a busy timeout, so the ports of a station (or
// several camera-cli processes) that write at once wait their turn.
#include <chrono>
#include <memory>
#include <string>

#include "station/sqlconnection.h"

struct sqlite3;

namespace station {

// How long a writer waits for the others before its write fails (and the
// record goes to the spool). One record takes milliseconds; eight ports
// writing at once wait for seven.
constexpr std::chrono::milliseconds kSqliteBusyTimeout{30000};

class SqliteConnection : public SqlConnection {
 public:
  // Opens (creating it when absent) the file at the UTF-8 path.
  static camera::Result<std::unique_ptr<SqlConnection>> open(const std::string &path,
                                                             std::chrono::milliseconds busyTimeout = kSqliteBusyTimeout);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection &) = delete;
  SqliteConnection &operator=(const SqliteConnection &) = delete;

  camera::Result<std::vector<SqlRow>> run(const std::string &sql, const std::vector<SqlValue> &params) override;
  camera::Result<> beginWrite() override;
  camera::Result<> beginRead() override;
  camera::Result<> lockSchema() override;
  std::string place() const override { return path_; }

 private:
  SqliteConnection(sqlite3 *db, std::string path) : db_(db), path_(std::move(path)) {}
  camera::Failure failure(int code, const std::string &what) const;
  camera::Result<> statement(const char *sql);

  sqlite3 *db_;
  std::string path_;
};

}  // namespace station
