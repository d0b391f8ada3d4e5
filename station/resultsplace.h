#pragma once
// Where a station's records go: the results database that --db names (a
// postgresql:// address, or an SQLite file), by default an SQLite file in
// the output folder; and, when that database cannot take a record, the spool
// folder in the output folder, which `results sync` empties later.
#include <memory>
#include <string>

#include "camera/result.h"
#include "station/record.h"
#include "station/resultsstore.h"
#include "station/spool.h"

namespace station {

// The default database's file and the spool's folder, in the output folder.
constexpr const char *kResultsFileName = "results.sqlite";
constexpr const char *kSpoolFolderName = "spool";

// "postgresql://…" or "postgres://…", libpq's two URI prefixes.
bool isPostgresAddress(const std::string &database);
// Whether this build has the PostgreSQL client (not on Windows).
bool postgresBuilt();

struct ResultsPlace {
  std::string database;      // as --db gave it; empty: kResultsFileName in the output folder
  std::string outputFolder;  // UTF-8; empty: the working folder

  // The SQLite file or the PostgreSQL address (without its password, for messages).
  std::string databaseName() const;
  Spool spool() const;
};

// Opens the place's database (creating or migrating its schema). A
// postgresql:// address in a build without the client is refused.
camera::Result<std::unique_ptr<ResultsStore>> openResultsStore(const ResultsPlace &place);

// Where keepRecord put a record.
enum class Kept { stored, alreadyStored, spooled };
struct KeptRecord {
  Kept kept = Kept::stored;
  std::string why;  // when spooled: what the database met
};

// The record into the place's database in one transaction; when the database
// cannot take it (not reached, the file locked or full, the schema newer),
// into the spool. Fails when the spool cannot take it either (then the
// record is nowhere but in the caller's hands and its JSON file), and for a
// record without an id, which neither would keep apart from another.
camera::Result<KeptRecord> keepRecord(const Record &record, const ResultsPlace &place);

}  // namespace station
