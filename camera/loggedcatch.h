// The operations that end in an empty result instead of raising run their
// exchange through catchAndLog. What the camera layer raises comes in three
// kinds: a std::string object, a plain character string (throw "text"), and
// std::exception (the serial layer's exceptions among them). Each kind is
// logged with its own prefix; anything else passes on to the caller. A serial
// IOException also calls onLinkError: the device may have gone away, and the
// caller of the swallowing operation must still be able to learn it.
#pragma once

#include <exception>
#include <string>

#include "camera/cameralog.h"
#include "serial/serial.h"

namespace camera {

struct CatchPrefixes {
  const char *stringObject;
  const char *plainText;
  const char *standard;
};

template <typename Result, typename OnLinkError, typename Exchange>
Result catchAndLog(const CatchPrefixes &prefixes, OnLinkError &&onLinkError, Exchange &&exchange) {
  try {
    return exchange();
  } catch (const std::string &text) {
    LogLine() << prefixes.stringObject << text;
  } catch (const char *text) {
    LogLine() << prefixes.plainText << text;
  } catch (const serial::IOException &error) {
    LogLine() << prefixes.standard << error.what();
    onLinkError();
  } catch (const std::exception &error) {
    LogLine() << prefixes.standard << error.what();
  }
  return Result();
}

}  // namespace camera
