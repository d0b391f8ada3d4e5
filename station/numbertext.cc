#include "station/numbertext.h"

#include <charconv>
#include <cmath>

namespace station {

std::optional<std::string> numberText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc()) return std::nullopt;
  return std::string(text, end);
}

std::optional<double> numberFromText(std::string_view text) {
  double value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace station
