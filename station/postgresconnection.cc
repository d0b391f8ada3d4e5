#include "station/postgresconnection.h"

#include <libpq-fe.h>

#include <string_view>

namespace station {

namespace {

// The key of the advisory lock that keeps two stations from creating or
// migrating the schema at once: "CAMR" "ESLT".
constexpr const char *kSchemaLockKey = "4346414d52455354";

struct ResultClearer {
  void operator()(PGresult *result) const { PQclear(result); }
};

// The server's message, one line.
std::string messageOf(const char *text) {
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  for (char &c : message)
    if (c == '\n') c = ' ';
  return message;
}

// SQLSTATE classes where the server went away rather than refused:
// 08 connection exception, 57P0x the server shutting down or restarting.
bool unreachable(std::string_view state) {
  return state.substr(0, 2) == "08" || state.substr(0, 4) == "57P0";
}

}  // namespace

PostgresConnection::PostgresConnection(pg_conn *connection) : connection_(connection) {
  // Without a processor libpq prints the server's notices on standard error.
  PQsetNoticeProcessor(connection_, [](void *, const char *) {}, nullptr);
  const char *host = PQhost(connection_);
  const char *port = PQport(connection_);
  place_ = std::string("postgresql://") + (PQuser(connection_) ? PQuser(connection_) : "") + "@" + (host ? host : "") +
           ":" + (port ? port : "") + "/" + (PQdb(connection_) ? PQdb(connection_) : "");
}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

camera::Result<std::unique_ptr<SqlConnection>> PostgresConnection::open(const std::string &address) {
  // The address's own settings come after ours, so its connect_timeout wins.
  const std::string timeout = std::to_string(kPostgresConnectTimeout.count());
  const char *keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char *values[] = {timeout.c_str(), "camera-cli", address.c_str(), nullptr};
  pg_conn *connection = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  if (!connection) return camera::fail(camera::ResultKind::noAnswer, "PostgreSQL: out of memory");
  if (PQstatus(connection) != CONNECTION_OK) {
    const std::string message = messageOf(PQerrorMessage(connection));
    PQfinish(connection);
    return camera::fail(camera::ResultKind::noAnswer, "PostgreSQL: cannot connect: " + message);
  }
  return std::unique_ptr<SqlConnection>(new PostgresConnection(connection));
}

camera::Result<std::vector<SqlRow>> PostgresConnection::run(const std::string &sql, const std::vector<SqlValue> &params) {
  std::vector<const char *> values;
  for (const SqlValue &param : params) values.push_back(param ? param->c_str() : nullptr);
  const std::unique_ptr<PGresult, ResultClearer> result(PQexecParams(connection_, sql.c_str(),
                                                                     static_cast<int>(values.size()), nullptr,
                                                                     values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char *state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = messageOf(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection_));
    const bool gone = PQstatus(connection_) != CONNECTION_OK || !state || unreachable(state);
    return camera::fail(gone ? camera::ResultKind::noAnswer : camera::ResultKind::refused, place_ + ": " + message);
  }
  std::vector<SqlRow> rows;
  const int count = PQntuples(result.get());
  const int columns = PQnfields(result.get());
  for (int r = 0; r < count; ++r) {
    SqlRow row;
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result.get(), r, c))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(std::string(PQgetvalue(result.get(), r, c),
                                     static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

camera::Result<> PostgresConnection::statement(const char *sql) {
  auto done = run(sql, {});
  if (!done) return done.failure();
  return camera::Done{};
}

// Rows are locked as they are written: writers of different records go on at once.
camera::Result<> PostgresConnection::beginWrite() { return statement("BEGIN"); }

camera::Result<> PostgresConnection::beginRead() { return statement("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

camera::Result<> PostgresConnection::lockSchema() {
  return statement((std::string("SELECT pg_advisory_xact_lock(x'") + kSchemaLockKey + "'::bigint)").c_str());
}

}  // namespace station
