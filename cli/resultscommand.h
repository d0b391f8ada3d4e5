// camera-cli results: the production-test records of the results database,
// listed for people, or exported as JSON Lines (--json, each line a record)
// or CSV (--csv, a row per measurement); results sync sends the spool's
// records to the database.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

namespace cli {

// The exit code: ok, or failed when the database could not be read or the
// spool not emptied.
int runResults(const Options &options, Console &console);

}  // namespace cli
