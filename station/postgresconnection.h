#pragma once
// The results database on a PostgreSQL server (libpq), for the stations of a
// line that share one database. The address is a libpq connection URI,
// "postgresql://user@host:5432/results" or, on a Unix socket,
// "postgresql:///results?host=/run/postgresql".
#include <chrono>
#include <memory>
#include <string>

#include "station/sqlconnection.h"

struct pg_conn;

namespace station {

// How long a connection attempt waits for the server unless the address sets
// connect_timeout; then the record goes to the spool.
constexpr std::chrono::seconds kPostgresConnectTimeout{5};

class PostgresConnection : public SqlConnection {
 public:
  static camera::Result<std::unique_ptr<SqlConnection>> open(const std::string &address);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection &) = delete;
  PostgresConnection &operator=(const PostgresConnection &) = delete;

  camera::Result<std::vector<SqlRow>> run(const std::string &sql, const std::vector<SqlValue> &params) override;
  camera::Result<> beginWrite() override;
  camera::Result<> beginRead() override;
  camera::Result<> lockSchema() override;
  std::string place() const override { return place_; }

 private:
  explicit PostgresConnection(pg_conn *connection);
  camera::Result<> statement(const char *sql);

  pg_conn *connection_;
  std::string place_;
};

}  // namespace station
