// The record's JSON form over arbitrary bytes: as a spool file (any file may
// sit in the spool folder) and as the texts of a record (a camera's serial
// number and versions are its own bytes). Invariants: a text that reads as a
// record writes back as one line that reads as the same record; a record
// with any bytes in its texts writes a line that reads back, its texts as
// validUtf8 makes them; reading never throws.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "station/recordjson.h"
#include "station/validutf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);

  auto read = station::recordFromJsonText(bytes);
  fuzz::require(read.ok() || !read.detail().empty(), "a text that is no record says why");
  if (read.ok()) {
    const std::string line = station::recordJsonText(*read);
    fuzz::require(line.find('\n') == std::string::npos, "a record is one line");
    auto again = station::recordFromJsonText(line);
    fuzz::require(again.ok(), "a record's line reads back");
    fuzz::require(station::recordJsonText(*again) == line, "a record's line reads back as the same record");
  }

  station::Record r;
  r.id = "fuzz";
  r.serialNumber = bytes;
  r.versionsBefore.app = bytes.substr(0, size / 2);
  station::StepRecord step;
  step.name = "serial number";
  step.detail = bytes;
  step.measurements.push_back({bytes, bytes, std::nullopt, "", std::nullopt, std::nullopt, bytes, false});
  r.steps.push_back(step);
  auto back = station::recordFromJsonText(station::recordJsonText(r));
  fuzz::require(back.ok(), "any bytes in a record's texts make a line that reads back");
  const std::string kept = station::validUtf8(bytes);
  fuzz::require(back->serialNumber == kept && back->steps.at(0).measurements.at(0).limit == kept,
                "texts read back as the stores keep them");
  fuzz::require(station::validUtf8(kept) == kept, "validUtf8 keeps what it made");
  return 0;
}
