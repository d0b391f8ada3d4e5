#include "station/junit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace station {

namespace {

// Text and attribute values escaped; control characters a camera may send
// (not allowed in XML 1.0) become U+FFFD.
std::string escaped(const std::string &text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += "\xEF\xBF\xBD";
        else
          out += char(c);
    }
  }
  return out;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string measurementsText(const StepRecord &step) {
  std::string text;
  for (const Measurement &m : step.measurements) {
    text += m.name + " = " + m.value + (m.unit.empty() ? "" : " " + m.unit);
    if (m.low || m.high) {
      text += " [" + (m.low ? secondsText(*m.low) : std::string("-")) + ", " + (m.high ? secondsText(*m.high) : std::string("-")) + "]";
    } else if (!m.limit.empty()) {
      text += " (" + m.limit + ")";
    }
    text += m.passed ? " 通过\n" : " 不通过\n";
  }
  return text;
}

}  // namespace

std::string junitXml(const std::vector<Record> &records) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
  for (const Record &r : records) {
    size_t failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
    for (const StepRecord &s : r.steps) {
      failures += s.status == StepStatus::fail;
      errors += s.status == StepStatus::error;
      skipped += s.status == StepStatus::skipped;
      seconds += s.seconds;
    }
    const std::string suite = r.planName + " " + (r.serialNumber.empty() ? r.port : r.serialNumber);
    xml += "  <testsuite name=\"" + escaped(suite) + "\" tests=\"" + std::to_string(r.steps.size()) +
           "\" failures=\"" + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" +
           std::to_string(skipped) + "\" time=\"" + secondsText(seconds) + "\" timestamp=\"" + escaped(r.startUtc) +
           "\" hostname=\"" + escaped(r.host) + "\" id=\"" + escaped(r.id) + "\">\n";
    xml += "    <properties>\n";
    const std::pair<const char *, const std::string *> properties[] = {
        {"serialNumber", &r.serialNumber}, {"model", &r.model},         {"port", &r.port},
        {"station", &r.station},           {"operator", &r.operatorName}, {"planSha256", &r.planSha256}};
    for (const auto &[name, value] : properties)
      xml += "      <property name=\"" + std::string(name) + "\" value=\"" + escaped(*value) + "\"/>\n";
    xml += "    </properties>\n";
    for (const StepRecord &s : r.steps) {
      xml += "    <testcase classname=\"" + escaped(r.planName) + "\" name=\"" + escaped(s.name) + "\" time=\"" +
             secondsText(s.seconds) + "\">\n";
      if (s.status == StepStatus::fail)
        xml += "      <failure message=\"" + escaped(s.detail) + "\" type=\"" + escaped(s.kind) + "\"/>\n";
      else if (s.status == StepStatus::error)
        xml += "      <error message=\"" + escaped(s.detail) + "\" type=\"" + escaped(s.kind) + "\"/>\n";
      else if (s.status == StepStatus::skipped)
        xml += "      <skipped message=\"" + escaped(s.detail) + "\"/>\n";
      if (!s.measurements.empty()) xml += "      <system-out>" + escaped(measurementsText(s)) + "</system-out>\n";
      xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n";
  }
  return xml + "</testsuites>\n";
}

bool writeTextFile(const std::string &path, const std::string &text) {
  const std::filesystem::path target = std::filesystem::u8path(path);
  std::filesystem::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace station
