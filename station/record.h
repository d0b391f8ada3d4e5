#pragma once
// One production-test record: what one run of a plan found on one camera.
// Plain data, shared by the plan's runner that fills it and by every place it
// goes (the JSON line and file, JUnit, the results stores, the spool).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace station {

// A step's outcome. `error` means the step could not judge (the camera did
// not answer, a file could not be written); `fail` means it judged and a
// measurement is outside its limits; `skipped` follows a stop-on-fail step.
enum class StepStatus { pass, fail, error, skipped };

// The fixed English word of a status, as the JSON, the stores and JUnit carry
// it ("pass", "fail", "error", "skipped"), and back; nullopt for any other.
std::string_view stepStatusWord(StepStatus status);
std::optional<StepStatus> stepStatusFromWord(std::string_view word);

// One figure a step took, with its limits. A numeric measurement has
// `number` and, where the plan sets them, `low` and/or `high` (inclusive);
// a text measurement (a version, a serial number) has only `value` and the
// rule it was held to in `limit` ("= 2.1.0", "~ ^SN[0-9]{8}$", ">= 2.1").
// `value` is always the figure as shown to a person.
struct Measurement {
  std::string name;
  std::string value;
  std::optional<double> number;
  std::string unit;
  std::optional<double> low;
  std::optional<double> high;
  std::string limit;
  bool passed = false;
};

struct StepRecord {
  std::string name;     // the plan's name of the step (unique in its plan)
  std::string kind;     // its word of the plan's vocabulary: "heartbeat", "picture", …
  StepStatus status = StepStatus::skipped;
  double seconds = 0;
  std::vector<Measurement> measurements;
  std::string detail;   // why it failed or erred, for a person; empty on a pass
};

// A picture kept with the record: its file (relative to the record's folder)
// and the MD5 of its bytes, lower-case hexadecimal.
struct PictureRecord {
  std::string step;
  std::string file;
  std::string md5;
};

// Version texts as the camera gave them; empty where it gave none.
struct CameraVersions {
  std::string app;
  std::string system;
  std::string vt;
};

struct Record {
  std::string id;  // unique per record (so a spooled record is sent once)
  // The camera.
  std::string serialNumber;
  std::string model;  // the model table's key
  int address = 0;
  std::string port;
  CameraVersions versionsBefore;
  CameraVersions versionsAfter;
  // Where and by whom.
  std::string station;
  std::string host;
  std::string operatorName;
  // Which plan: its name and the SHA-256 of its file, lower-case hexadecimal.
  std::string planName;
  std::string planSha256;
  // UTC, ISO 8601 with milliseconds: "2027-01-02T20:15:03.123Z".
  std::string startUtc;
  std::string endUtc;
  std::vector<StepRecord> steps;
  std::vector<PictureRecord> pictures;
  bool passed = false;  // every step passed (a skipped step is not a pass)
};

}  // namespace station
