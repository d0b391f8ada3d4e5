// The version a Kolva camera gives in its answer to the version request (the
// reply body of getKolvaModbusProperty). Pure: no window, no camera; the
// version query shows what it returns.
#pragma once

#include <string>

namespace camera {

struct KolvaVersion {
  // False when the answer is no JSON object or array; error then holds the
  // parser's text for the warning log, and there is no version to show.
  bool parsed = false;
  std::string error;
  // The string under "version" in the object under "result" of the top-level
  // object; empty when either is missing or not of that kind.
  std::string version;
};

// answer: UTF-8 text (bytes that are no UTF-8 make it unreadable). Read as
// the version query has always read it: control characters inside strings
// are taken as they are, an unknown escape stands for its character, and
// documents nest at most 1024 levels deep.
KolvaVersion kolvaVersionFromAnswer(const std::string &answer);

}  // namespace camera
