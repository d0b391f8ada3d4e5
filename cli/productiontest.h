// camera-cli test: the plan run on one camera through the station layer's
// runner; the record kept in a folder of its own below the port's folder
// (its pictures and its JSON file), and told in one line:
// "PASS 5be0c13a9d27f468 (9 步, 9.8 s)" or the failed step and measurement.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "station/record.h"

class CameraSp;

namespace cli {

// The outcome's result is the record as JSON (station/recordjson.h).
Outcome runProductionTest(CameraSp &camera, const CommandContext &context);

// The records of the outcomes that hold one, for the JUnit XML.
std::vector<station::Record> recordsOf(const std::vector<Outcome> &outcomes);

// This machine's name, for the record.
std::string hostName();

}  // namespace cli
