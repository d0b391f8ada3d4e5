#include "station/record.h"

#include <array>
#include <utility>

namespace station {

namespace {
constexpr std::array<std::pair<StepStatus, std::string_view>, 4> kWords{{
    {StepStatus::pass, "pass"},
    {StepStatus::fail, "fail"},
    {StepStatus::error, "error"},
    {StepStatus::skipped, "skipped"},
}};
}  // namespace

std::string_view stepStatusWord(StepStatus status) {
  for (const auto& [s, word] : kWords)
    if (s == status) return word;
  return {};
}

std::optional<StepStatus> stepStatusFromWord(std::string_view word) {
  for (const auto& [s, w] : kWords)
    if (w == word) return s;
  return std::nullopt;
}

}  // namespace station
