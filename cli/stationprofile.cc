/*
 * Turns a TOML file into a StationProfile, or into one message naming the file and the line at
 * fault. readStationProfile reads and parses the text, profileOf walks the top-level keys and
 * portOf the keys of one [[port]] table, while valueOf checks a value's type and keeps its line.
 * The helpers throw Wrong, which readStationProfile catches beside the parser's own error, so the
 * first wrong entry ends the reading and no partly filled profile gets out. Whether a baud rate or
 * an address makes sense is not checked here.
 */
#include "cli/stationprofile.h"
#include "cli/wording.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace cli {

namespace {

// A wrong entry: its line and what is wrong with it.
struct Wrong {
  int line;
  std::string what;
};

int lineOf(const toml::node &node) { return static_cast<int>(node.source().begin.line); }

// A text value; numbers (baud, address, model code) are taken as written.
ProfileValue valueOf(const std::string &key, const toml::node &node, bool numberToo) {
  if (const auto *text = node.as_string()) return ProfileValue{text->get(), lineOf(node)};
  if (numberToo)
    if (const auto *number = node.as_integer()) return ProfileValue{std::to_string(number->get()), lineOf(node)};
  // Booleans, floats and tables end here, and so does an integer where numberToo is false: station
  // = 5 is refused, while model = 5 becomes the text "5".
  throw Wrong{lineOf(node), key + (numberToo ? say(" 应为文字或整数", " should be a text or a whole number") : say(" 应为文字", " should be a text"))};
}

ProfilePort portOf(const toml::node &node) {
  const toml::table *table = node.as_table();
  if (!table) throw Wrong{lineOf(node), say("[[port]] 应为表（name、model、address）", "[[port]] should be a table (name, model, address)")};
  ProfilePort port;
  bool named = false;
  for (const auto &[key, value] : *table) {
    const std::string name(key.str());
    if (name == "name") {
      port.name = valueOf(name, value, false);
      named = true;
    } else if (name == "model") {
      port.model = valueOf(name, value, true);
    } else if (name == "address") {
      port.address = valueOf(name, value, true);
    } else {
      throw Wrong{lineOf(value), say("[[port]] 中未知的键 \"", "unknown key in [[port]] \"") + name + say("\"（name、model、address）", "\" (name, model, address)")};
    }
  }
  // Checked after the loop because the keys may come in any order. An empty name is refused like a
  // missing one, at the line of the table.
  if (!named || port.name.text.empty()) throw Wrong{lineOf(node), say("[[port]] 需要 name", "[[port]] needs name")};
  return port;
}

StationProfile profileOf(const toml::table &table, const std::string &path) {
  StationProfile profile;
  profile.path = path;
  // The list a key stands in decides whether a whole number is accepted, and the member pointer
  // which field it fills. A new single-value setting needs an entry in one of the two lists and
  // its name in the unknown-key message.
  const std::pair<const char *, std::optional<ProfileValue> StationProfile::*> texts[] = {
      {"station", &StationProfile::station}, {"output", &StationProfile::output}, {"trace", &StationProfile::trace}};
  const std::pair<const char *, std::optional<ProfileValue> StationProfile::*> numbers[] = {
      {"model", &StationProfile::model}, {"baud", &StationProfile::baud}, {"address", &StationProfile::address}};
  for (const auto &[key, value] : table) {
    const std::string name(key.str());
    bool known = false;
    for (const auto &[word, member] : texts) {
      if (name != word) continue;
      profile.*member = valueOf(name, value, false);
      known = true;
    }
    for (const auto &[word, member] : numbers) {
      if (name != word) continue;
      profile.*member = valueOf(name, value, true);
      known = true;
    }
    // The continue statements above only advance the inner loops, so this flag is what ends the
    // handling of a key already stored.
    if (known) continue;
    if (name == "usb" || name == "port") {
      const toml::array *list = value.as_array();
      if (!list) throw Wrong{lineOf(value), name == "usb" ? say("usb 应为列表（[\"1a86:7523\"]）", "usb should be a list ([\"1a86:7523\"])") : say("port 应写成 [[port]] 表", "port should be written as [[port]] tables")};
      for (const toml::node &entry : *list) {
        if (name == "usb")
          profile.usb.push_back(valueOf(say("usb 的每一项", "each item of usb"), entry, false));
        else
          profile.ports.push_back(portOf(entry));
      }
      continue;
    }
    throw Wrong{lineOf(value), say("未知的键 \"", "unknown key \"") + name +
                                   say("\"（station、model、baud、address、output、trace、usb、[[port]]）", "\" (station, model, baud, address, output, trace, usb, [[port]])")};
  }
  // Tested once both lists are filled, so the order of the keys does not matter. An empty usb list
  // beside ports passes.
  if (!profile.usb.empty() && !profile.ports.empty())
    throw Wrong{profile.ports.front().name.line, say("usb 限定自动找到的端口，不能与 [[port]] 同时使用", "usb limits the ports found by themselves and cannot be used with [[port]]")};
  return profile;
}

}  // namespace

std::string profileLineText(const StationProfile &profile, int line) {
  return say("配置文件 ", "the profile ") + profile.path + say(" 第 ", ", line ") + std::to_string(line) + say(" 行：", ": ");
}

ProfileRead readStationProfile(const std::string &path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return ProfileRead{std::nullopt, say("无法读取配置文件 ", "cannot read the profile ") + path};
  std::stringstream text;
  text << in.rdbuf();
  // Carries only the path for profileLineText, since the profile being built is lost when
  // profileOf throws.
  StationProfile where;
  where.path = path;
  try {
    return ProfileRead{profileOf(toml::parse(text.str(), path), path), {}};
  } catch (const toml::parse_error &e) {
    return ProfileRead{std::nullopt, profileLineText(where, static_cast<int>(e.source().begin.line)) +
                                         say("不是有效的 TOML（", "no valid TOML (") + std::string(e.description()) + say("）", ")")};
  } catch (const Wrong &wrong) {
    return ProfileRead{std::nullopt, profileLineText(where, wrong.line) + wrong.what};
  }
}

}  // namespace cli
