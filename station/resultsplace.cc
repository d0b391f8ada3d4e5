#include "station/resultsplace.h"

#include <filesystem>

#include "camera/picturefile.h"
#include "station/sqliteconnection.h"
#ifdef CAMERA_POSTGRESQL
#include "station/postgresconnection.h"
#endif

namespace station {

bool isPostgresAddress(const std::string &database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

bool postgresBuilt() {
#ifdef CAMERA_POSTGRESQL
  return true;
#else
  return false;
#endif
}

std::string ResultsPlace::databaseName() const {
  if (isPostgresAddress(database)) {
    // postgresql://user:password@host/db: the password is not for messages.
    const std::size_t scheme = database.find("://") + 3;
    const std::size_t at = database.find('@', scheme);
    const std::size_t colon = database.find(':', scheme);
    if (at != std::string::npos && colon < at) return database.substr(0, colon) + ":***" + database.substr(at);
    return database;
  }
  return database.empty() ? camera::picturePath(outputFolder, kResultsFileName) : database;
}

Spool ResultsPlace::spool() const { return Spool(camera::picturePath(outputFolder, kSpoolFolderName)); }

camera::Result<std::unique_ptr<ResultsStore>> openResultsStore(const ResultsPlace &place) {
  camera::Result<std::unique_ptr<SqlConnection>> connection;
  if (isPostgresAddress(place.database)) {
#ifdef CAMERA_POSTGRESQL
    connection = PostgresConnection::open(place.database);
#else
    return camera::fail(camera::ResultKind::refused, "this build has no PostgreSQL client");
#endif
  } else {
    // The default file's folder is the output folder, made when needed; a
    // file --db names must be in a folder that is there.
    if (place.database.empty() && !place.outputFolder.empty()) {
      std::error_code error;
      std::filesystem::create_directories(std::filesystem::u8path(place.outputFolder), error);
    }
    connection = SqliteConnection::open(place.databaseName());
  }
  if (!connection) return connection.failure();
  return ResultsStore::open(std::move(connection).value());
}

camera::Result<KeptRecord> keepRecord(const Record &record, const ResultsPlace &place) {
  if (record.id.empty()) return camera::fail(camera::ResultKind::refused, "a record without an id is not kept");
  auto store = openResultsStore(place);
  camera::Result<WriteOutcome> written = store ? (*store)->write(record) : camera::Result<WriteOutcome>(store.failure());
  if (written) return KeptRecord{*written == WriteOutcome::stored ? Kept::stored : Kept::alreadyStored, {}};
  if (auto spooled = place.spool().put(record); !spooled)
    return camera::fail(camera::ResultKind::fileError,
                        "the record " + record.id + " reached neither the database (" + written.detail() +
                            ") nor the spool (" + spooled.detail() + ")");
  return KeptRecord{Kept::spooled, written.detail()};
}

}  // namespace station
