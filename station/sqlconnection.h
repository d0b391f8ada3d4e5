#pragma once
// One connection to a results database, as the results store speaks to it:
// statements with numbered parameters ($1, $2, …) and every value as text or
// null. SQLite and PostgreSQL each have one; the store's SQL is the same for
// both. A connection is used by one thread at a time.
#include <optional>
#include <string>
#include <vector>

#include "camera/result.h"

namespace station {

using SqlValue = std::optional<std::string>;  // nullopt: SQL NULL
using SqlRow = std::vector<SqlValue>;

// How a connection fails (camera::Result's kinds, as the database gives them):
//   noAnswer   the server cannot be reached, or the connection was lost;
//   fileError  the database file cannot be opened, read or written (a full
//              disk), or stayed locked past the busy timeout;
//   refused    the database refused the statement (a constraint, bad SQL).
// A record that meets noAnswer or fileError goes to the spool.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  // Runs one statement; the rows it returns, each value as text (a real
  // number in its shortest exact form).
  virtual camera::Result<std::vector<SqlRow>> run(const std::string &sql, const std::vector<SqlValue> &params = {}) = 0;

  // Starts a transaction that will write, holding the database's write lock
  // from the start (so two writers never both read, then both wait to write).
  virtual camera::Result<> beginWrite() = 0;
  // Starts a transaction that only reads, all of it from one snapshot.
  virtual camera::Result<> beginRead() = 0;
  // Inside beginWrite: waits until no other connection changes the schema,
  // until the transaction ends.
  virtual camera::Result<> lockSchema() = 0;

  // Where it is connected, for messages (a path, or the address without its password).
  virtual std::string place() const = 0;
};

}  // namespace station
