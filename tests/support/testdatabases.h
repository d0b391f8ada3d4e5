// The results databases of the tests, real ones: an SQLite file in the
// test's folder, or a database of its own on the suite's PostgreSQL server
// (scripts/test starts it and exports its address as CAMERA_TEST_POSTGRES),
// made for the test and dropped after it. Without a server the PostgreSQL
// cases skip, unless CAMERA_TEST_POSTGRES_REQUIRED=1 (as scripts/test sets):
// then they fail.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "station/postgresconnection.h"

namespace testsupport {

inline std::optional<std::string> suitePostgres() {
  const char *address = std::getenv("CAMERA_TEST_POSTGRES");
  if (address && *address) return std::string(address);
  return std::nullopt;
}

inline bool postgresRequired() {
  const char *required = std::getenv("CAMERA_TEST_POSTGRES_REQUIRED");
  return required && std::string(required) == "1";
}

// Skips (or, when required, fails) the test that calls it when there is no server.
#define CAMERA_NEED_POSTGRES()                                                                          \
  do {                                                                                                  \
    if (!::testsupport::suitePostgres()) {                                                              \
      if (::testsupport::postgresRequired()) FAIL() << "CAMERA_TEST_POSTGRES is not set";              \
      GTEST_SKIP() << "no PostgreSQL server (CAMERA_TEST_POSTGRES); scripts/test starts one";          \
    }                                                                                                   \
  } while (0)

// The address with its database name (the path after the host) replaced.
inline std::string withDatabase(const std::string &address, const std::string &name) {
  const std::size_t query = address.find('?');
  const std::size_t slash = address.rfind('/', query);
  return address.substr(0, slash + 1) + name + (query == std::string::npos ? "" : address.substr(query));
}

// A database of the test's own on the server at admin (an address of it).
class ScratchPostgres {
 public:
  explicit ScratchPostgres(std::string admin) : admin_(std::move(admin)) {
    static std::atomic<int> made{0};
    name_ = "camera_test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    adminRun("CREATE DATABASE " + name_);
  }
  ~ScratchPostgres() { adminRun("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }
  ScratchPostgres(const ScratchPostgres &) = delete;
  ScratchPostgres &operator=(const ScratchPostgres &) = delete;

  std::string address() const { return withDatabase(admin_, name_); }
  const std::string &name() const { return name_; }

 private:
  void adminRun(const std::string &sql) {
    auto connection = station::PostgresConnection::open(admin_);
    ASSERT_TRUE(connection.ok()) << connection.detail();
    auto done = (*connection)->run(sql, {});
    ASSERT_TRUE(done.ok()) << done.detail();
  }

  std::string admin_;
  std::string name_;
};

}  // namespace testsupport
