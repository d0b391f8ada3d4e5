// Records as JUnit XML, the form a line's other tools already ingest: one
// test suite per record (a camera), one test case per step; a failed step is
// a <failure>, an erred one an <error>, a skipped one <skipped/>.
#pragma once

#include <string>
#include <vector>

#include "station/record.h"

namespace station {

std::string junitXml(const std::vector<Record> &records);

// Writes the text to path (a UTF-8 path) through a temporary file beside it,
// renamed over it once written and closed; false when it cannot be written.
bool writeTextFile(const std::string &path, const std::string &text);

}  // namespace station
