#pragma once
// Real numbers as text in the results stores: the shortest form that reads
// back as the same double, with '.' whatever the process's locale.
#include <optional>
#include <string>
#include <string_view>

namespace station {

// nullopt for infinity and NaN, which the stores keep as null.
std::optional<std::string> numberText(double value);
// The whole text must be a number; nullopt otherwise.
std::optional<double> numberFromText(std::string_view text);

}  // namespace station
