#include "station/sqliteconnection.h"

#include <sqlite3.h>

#include <thread>
#include <utility>

#include "station/numbertext.h"

namespace station {

namespace {

// The store writes $1, $2, …; SQLite numbers its parameters ?1, ?2, ….
std::string sqliteParameters(std::string sql) {
  for (std::size_t i = 0; i + 1 < sql.size(); ++i)
    if (sql[i] == '$' && sql[i + 1] >= '0' && sql[i + 1] <= '9') sql[i] = '?';
  return sql;
}

struct Finalizer {
  void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

}  // namespace

camera::Result<std::unique_ptr<SqlConnection>> SqliteConnection::open(const std::string &path,
                                                                     std::chrono::milliseconds busyTimeout) {
  sqlite3 *db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, path));
  if (opened != SQLITE_OK) return connection->failure(opened, "open");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
  // The journal mode is kept in the file; setting it again is harmless. A
  // file that is no database fails here, on its first read. Switching a new
  // file takes its exclusive lock, for which SQLite does not call the busy
  // handler: writers that open a new file at once try again, within the
  // busy timeout.
  const auto until = std::chrono::steady_clock::now() + busyTimeout;
  auto wal = connection->run("PRAGMA journal_mode=WAL", {});
  while (!wal && (wal.failure().osCode & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    wal = connection->run("PRAGMA journal_mode=WAL", {});
  }
  if (!wal) return wal.failure();
  if (wal->empty() || !wal->front().front() || *wal->front().front() != "wal")
    return camera::fail(camera::ResultKind::fileError, path + ": write-ahead logging refused");
  if (auto keys = connection->run("PRAGMA foreign_keys=ON", {}); !keys) return keys.failure();
  return std::unique_ptr<SqlConnection>(std::move(connection));
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

camera::Failure SqliteConnection::failure(int code, const std::string &what) const {
  const std::string detail = path_ + ": " + what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)) +
                             " (SQLite code " + std::to_string(code) + ")";
  switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
      return camera::fail(camera::ResultKind::refused, detail);
    default:  // busy past the timeout, a full disk, an unreadable file, no database
      return camera::fail(camera::ResultKind::fileError, detail, {}, code);
  }
}

camera::Result<std::vector<SqlRow>> SqliteConnection::run(const std::string &sql, const std::vector<SqlValue> &params) {
  sqlite3_stmt *raw = nullptr;
  const std::string text = sqliteParameters(sql);
  if (int code = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &raw, nullptr); code != SQLITE_OK)
    return failure(code, "prepare");
  const std::unique_ptr<sqlite3_stmt, Finalizer> statement(raw);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const int code = params[i] ? sqlite3_bind_text(raw, index, params[i]->data(), static_cast<int>(params[i]->size()),
                                                   SQLITE_TRANSIENT)
                               : sqlite3_bind_null(raw, index);
    if (code != SQLITE_OK) return failure(code, "bind");
  }
  std::vector<SqlRow> rows;
  for (;;) {
    const int code = sqlite3_step(raw);
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) return failure(code, "step");
    SqlRow row;
    const int columns = sqlite3_column_count(raw);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(raw, c)) {
        case SQLITE_NULL:
          row.emplace_back(std::nullopt);
          break;
        case SQLITE_FLOAT:  // SQLite's own text form keeps 15 digits only
          row.emplace_back(numberText(sqlite3_column_double(raw, c)));
          break;
        default: {
          const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
          row.emplace_back(std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, c))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

camera::Result<> SqliteConnection::beginWrite() { return statement("BEGIN IMMEDIATE"); }

// A deferred transaction reads from one snapshot of the write-ahead log.
camera::Result<> SqliteConnection::beginRead() { return statement("BEGIN"); }

camera::Result<> SqliteConnection::statement(const char *sql) {
  auto done = run(sql, {});
  if (!done) return done.failure();
  return camera::Done{};
}

// BEGIN IMMEDIATE holds the one write lock already.
camera::Result<> SqliteConnection::lockSchema() { return camera::Done{}; }

}  // namespace station
