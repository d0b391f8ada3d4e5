#pragma once
// The spool: a folder of records that could not reach the results database,
// one JSON file each (the record's JSON form), named after the record's id.
// A file is written atomically, so a record in the spool is whole; it leaves
// the spool only once the database holds it.
#include <optional>
#include <string>
#include <vector>

#include "camera/result.h"
#include "station/record.h"

namespace station {

class ResultsStore;

class Spool {
 public:
  explicit Spool(std::string folder) : folder_(std::move(folder)) {}

  // Writes the record's file, making the folder when needed.
  camera::Result<> put(const Record &record) const;
  // The records' files (UTF-8 paths), by name.
  std::vector<std::string> files() const;
  const std::string &folder() const { return folder_; }

 private:
  std::string folder_;
};

// What a sync did. It stops at the first record the database could not take
// (`failure` says why); the records it did not send stay in the spool.
struct SyncReport {
  int sent = 0;
  int alreadyStored = 0;  // were in the database already (an earlier sync stopped after its commit)
  int left = 0;           // still in the spool
  std::vector<std::string> unreadable;  // files that hold no record; they stay for a person to look at
  std::optional<camera::Failure> failure;
};

// Sends every record of the spool to the store, each once: a record leaves
// the spool after its commit, and one the database holds already is not
// written again.
SyncReport syncSpool(const Spool &spool, ResultsStore &store);

}  // namespace station
