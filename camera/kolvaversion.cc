#include "camera/kolvaversion.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace camera {

namespace {

constexpr int kMostNesting = 1024;

// The answer with the two liberties of its strings written strictly, so the
// strict parser reads what the version query always read.
std::string strictStrings(const std::string &answer) {
  std::string out;
  out.reserve(answer.size());
  bool inString = false;
  for (size_t i = 0; i < answer.size(); ++i) {
    const char c = answer[i];
    if (!inString) {
      inString = c == '"';
      out += c;
    } else if (c == '\\' && i + 1 < answer.size()) {
      // An unknown escape of an ASCII character drops its backslash; the
      // character is then read on its own. Before any other byte the
      // backslash stays, and the parser refuses it.
      const char escaped = answer[i + 1];
      const bool ascii = static_cast<unsigned char>(escaped) < 0x80;
      if (!ascii || (escaped != '\0' && std::strchr("\"\\/bfnrtu", escaped))) {
        out += c;
        out += escaped;
        ++i;
      }
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
      out += code;
    } else {
      inString = c != '"';
      out += c;
    }
  }
  return out;
}

}  // namespace

KolvaVersion kolvaVersionFromAnswer(const std::string &answer) {
  using nlohmann::json;
  KolvaVersion result;
  json document;
  try {
    document = json::parse(strictStrings(answer), [](int depth, json::parse_event_t event, json &) {
      if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
          depth >= kMostNesting)
        throw std::runtime_error("too deeply nested document");
      return true;
    });
  } catch (const std::exception &error) {
    result.error = error.what();
    return result;
  }
  if (!document.is_object() && !document.is_array()) {
    result.error = "the answer is no JSON object or array";
    return result;
  }
  result.parsed = true;
  const auto found = document.is_object() ? document.find("result") : document.end();
  if (found == document.end() || !found->is_object()) return result;
  const auto version = found->find("version");
  if (version != found->end() && version->is_string()) result.version = version->get<std::string>();
  return result;
}

}  // namespace camera
