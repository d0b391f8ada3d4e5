// A camera result as the tests compare it: on success its value (a text, or
// "ok" for an operation without one), else the kind's word in angle brackets
// ("<noAnswer>"), so that a table of cases names what each case must give.
#pragma once

#include <optional>
#include <string>

#include "camera/result.h"

inline std::string outcomeOf(const camera::Result<std::string> &result) {
  if (result) return *result;
  return std::string("<") + camera::kindWord(result.kind()) + ">";
}

inline std::string outcomeOf(const camera::Result<> &result) {
  return result ? "ok" : std::string("<") + camera::kindWord(result.kind()) + ">";
}

// The value of a result, nothing on failure.
template <typename T>
std::optional<T> valueOf(const camera::Result<T> &result) {
  if (result) return *result;
  return std::nullopt;
}
