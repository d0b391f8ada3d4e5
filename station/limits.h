// The limits a plan holds a figure to, and the judging of a figure by them.
// A numeric limit is a range (either end may be open); a text rule is equality,
// a pattern, or "at least" a version compared part by part as numbers.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "station/record.h"

namespace station {

struct NumberLimit {
  std::optional<double> low;
  std::optional<double> high;
  bool holds(double value) const { return (!low || value >= *low) && (!high || value <= *high); }
  // "30–60", ">= 20", "<= 220"; empty when both ends are open.
  std::string text() const;
};

class TextRule {
 public:
  enum class Kind { equal, pattern, atLeast };

  // "= TEXT", "~ PATTERN" (ECMAScript, searched anywhere in the text) or
  // ">= VERSION" (at least one number in it); a text without one of these
  // marks is an equality. Nothing, with why in error, when the rule is bad.
  static std::optional<TextRule> parse(const std::string &written, std::string &error);

  bool holds(const std::string &value) const;
  Kind kind() const { return kind_; }
  // As the plan wrote it, with its mark: "= 2.1.0", "~ ^SN", ">= 2.1".
  const std::string &text() const { return written_; }

 private:
  Kind kind_ = Kind::equal;
  std::string operand_;
  std::string written_;
  std::regex pattern_;
  std::vector<unsigned long long> version_;
};

// The numbers in a version text, in order: "SDK_V2.6.14" → 2, 6, 14.
std::vector<unsigned long long> versionNumbers(const std::string &text);

// A measurement judged by its limit.
Measurement numberMeasurement(std::string name, double value, std::string unit, const NumberLimit &limit);
Measurement textMeasurement(std::string name, std::string value, const TextRule &rule);
// A yes/no figure that must be `wanted`: value "是"/"否", limit "= 是" or "= 否".
Measurement flagMeasurement(std::string name, bool value, bool wanted);

// "meanBrightness 12.3 不在 40–220 之内", "app \"X\" 不满足 >= 2.1": the
// measurement and its limit named, for a person.
std::string failureText(const Measurement &measurement);

}  // namespace station
