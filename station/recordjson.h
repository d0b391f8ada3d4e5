#pragma once
// A record as JSON: the `--json` line, the JSON file beside the pictures and
// the spool all carry this one form.
//
// The keys are the record's own field names ("operator" for operatorName);
// versions are objects {app, system, vt}; a status is its word ("pass", …);
// a measurement's absent number or limit is null. Reading is tolerant of what
// an older or newer writer did not know: an absent key takes the field's
// default and an unknown key is ignored. A key that is present must have its
// type, and the id must be present and non-empty (it is how a spooled record
// is sent once).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "camera/result.h"
#include "station/record.h"

namespace station {

nlohmann::json recordToJson(const Record &record);
camera::Result<Record> recordFromJson(const nlohmann::json &json);

// The record as one line of JSON text (no newline). Bytes that are not UTF-8
// (a camera's garbled serial number) and NUL become U+FFFD (validUtf8, as in
// the stores), so the line always parses.
std::string recordJsonText(const Record &record);
// Parses such a text; a failure (kind fileError) names what was wrong.
camera::Result<Record> recordFromJsonText(std::string_view text);

}  // namespace station
