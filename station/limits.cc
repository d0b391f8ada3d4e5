#include "station/limits.h"
#include "camera/operatortext.h"

#include <cctype>
#include <cstdio>

namespace station {

namespace {

std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string trimmed(const std::string &text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string NumberLimit::text() const {
  if (low && high) return *low == *high ? "= " + numberText(*low) : numberText(*low) + "–" + numberText(*high);
  if (low) return ">= " + numberText(*low);
  if (high) return "<= " + numberText(*high);
  return {};
}

std::vector<unsigned long long> versionNumbers(const std::string &text) {
  std::vector<unsigned long long> numbers;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    unsigned long long number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
      number = number > 1'000'000'000'000ULL ? number : number * 10 + unsigned(text[i] - '0');
    numbers.push_back(number);
  }
  return numbers;
}

std::optional<TextRule> TextRule::parse(const std::string &written, std::string &error) {
  TextRule rule;
  rule.written_ = written;
  if (written.rfind(">=", 0) == 0) {
    rule.kind_ = Kind::atLeast;
    rule.operand_ = trimmed(written.substr(2));
    rule.version_ = versionNumbers(rule.operand_);
    if (rule.version_.empty()) {
      error = camera::bilingual("版本下限 \"", "the lowest version \"") + written + camera::bilingual("\" 中没有数字", "\" holds no number");
      return std::nullopt;
    }
  } else if (written.rfind('~', 0) == 0) {
    rule.kind_ = Kind::pattern;
    rule.operand_ = trimmed(written.substr(1));
    try {
      rule.pattern_ = std::regex(rule.operand_, std::regex::ECMAScript);
    } catch (const std::regex_error &e) {
      error = camera::bilingual("模式 \"", "the pattern \"") + rule.operand_ + camera::bilingual("\" 无效：", "\" is not valid: ") + e.what();
      return std::nullopt;
    }
  } else {
    rule.kind_ = Kind::equal;
    rule.operand_ = written.rfind('=', 0) == 0 ? trimmed(written.substr(1)) : written;
    rule.written_ = "= " + rule.operand_;
  }
  return rule;
}

bool TextRule::holds(const std::string &value) const {
  switch (kind_) {
    case Kind::equal:
      return value == operand_;
    case Kind::pattern:
      return std::regex_search(value, pattern_);
    case Kind::atLeast: {
      const std::vector<unsigned long long> have = versionNumbers(value);
      if (have.empty()) return false;
      for (size_t i = 0; i < std::max(have.size(), version_.size()); ++i) {
        const unsigned long long a = i < have.size() ? have[i] : 0, b = i < version_.size() ? version_[i] : 0;
        if (a != b) return a > b;
      }
      return true;
    }
  }
  return false;
}

Measurement numberMeasurement(std::string name, double value, std::string unit, const NumberLimit &limit) {
  Measurement m;
  m.name = std::move(name);
  m.number = value;
  m.value = numberText(value);
  m.unit = std::move(unit);
  m.low = limit.low;
  m.high = limit.high;
  m.passed = limit.holds(value);
  return m;
}

Measurement textMeasurement(std::string name, std::string value, const TextRule &rule) {
  Measurement m;
  m.name = std::move(name);
  m.passed = rule.holds(value);
  m.value = std::move(value);
  m.limit = rule.text();
  return m;
}

Measurement flagMeasurement(std::string name, bool value, bool wanted) {
  Measurement m;
  m.name = std::move(name);
  m.value = value ? "是" : "否";
  m.limit = wanted ? "= 是" : "= 否";
  m.passed = value == wanted;
  return m;
}

std::string failureText(const Measurement &m) {
  if (m.number) {
    const std::string limit = NumberLimit{m.low, m.high}.text();
    return m.name + " " + m.value + (m.unit.empty() ? "" : " " + m.unit) + " 不满足 " + limit;
  }
  return m.name + " \"" + m.value + "\" 不满足 " + m.limit;
}

}  // namespace station
