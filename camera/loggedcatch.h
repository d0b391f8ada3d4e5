// The operations that end in an empty result instead of raising run their
// exchange through catchAndLog. What the camera layer raises comes in three
// kinds: a std::string object, a plain character string (throw "text"), and
// std::exception (the serial layer's exceptions among them). Each kind is
// logged with its own prefix; anything else passes on to the caller.
#pragma once

#include <exception>
#include <string>

#include "camera/cameralog.h"

namespace camera {

struct CatchPrefixes {
  const char *stringObject;
  const char *plainText;
  const char *standard;
};

template <typename Result, typename Exchange>
Result catchAndLog(const CatchPrefixes &prefixes, Exchange &&exchange) {
  try {
    return exchange();
  } catch (const std::string &text) {
    LogLine() << prefixes.stringObject << text;
  } catch (const char *text) {
    LogLine() << prefixes.plainText << text;
  } catch (const std::exception &error) {
    LogLine() << prefixes.standard << error.what();
  }
  return Result();
}

}  // namespace camera
