/*
 * Turns the argument list into either checked Options or a Refusal with an exit code and the text
 * to show. parseCommandLine lets CLI11 fill a Raw of plain strings and flags, overlays the station
 * profile, reads a test plan, then runs checkGlobal before checkCommand, because the command
 * checks depend on the model settled there. A check returns std::nullopt when it has no objection,
 * while a value parser returns it when the text is bad. Checking has effects on the disk: picture
 * folders are created and probed here.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "camera/cameramodel.h"
#include "camera/cameraproperties.h"
#include "camera/cameraversion.h"
#include "camera/operatorinput.h"
#include "camera/protocol.h"
#include "cli/commandline.h"
#include "cli/stationprofile.h"
#include "station/plan.h"
#include "station/resultsplace.h"
#include "cli/wording.h"

namespace cli {

namespace {

// A model by its name (kModelWords, the simulator's names) or its code.
std::optional<int> modelCodeOf(const std::string &text) {
  // The index in kModelWords is the model code, so the order of that table matters. Codes are
  // compared as text: "1" matches index 1, but "01" matches no index.
  for (size_t code = 0; code < kModelWords.size(); ++code)
    if (text == kModelWords[code] || text == std::to_string(code)) return static_cast<int>(code);
  return std::nullopt;
}

std::string modelWordsText() {
  std::string text;
  for (const std::string &word : kModelWords) text += (text.empty() ? "" : say("、", ", ")) + word;
  // The highest code comes from the table's size, so a model added to kModelWords appears in this
  // message without a change here.
  return say("%1 或 0–%2", "%1 or 0–%2", {text, std::to_string(kModelWords.size() - 1)});
}
constexpr uint32_t kMaxBaud = 4000000;

// Leaves the command name empty; parseCommandLine fills it in for refusals from the profile,
// global and command checks.
Refusal usage(const std::string &message) { return Refusal{exitcode::usage, message, {}}; }

std::string versionText() {
  return say("camera-cli %1\n摄像头层 %2", "camera-cli %1\ncamera layer %2", {kProgramVersion, camera::cameraLayerVersion()});
}

// The edit distance of two option names (insertions, deletions, changes and
// swaps of neighbours each count one).
size_t editDistance(const std::string &a, const std::string &b) {
  // d[i][j] is the distance between the first i letters of a and the first j letters of b. The
  // first row and column hold pure insertions or deletions, so each later cell builds on
  // neighbours already filled.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // A swap costs one where two changes would cost two: for "--jsno" against "--json" the last
      // cell becomes d[4][4] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "-x", "--name", "--name=value"; a negative number is a value.
bool looksLikeOption(const std::string &arg) {
  // A lone "-" is too short to be an option. The cast is needed because std::isdigit is undefined
  // for a negative char, which a UTF-8 byte can be.
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

// The known option nearest to what was typed, when one is near: a few
// letters off, or the start of it.
std::string nearestOption(const CLI::App &app, const std::string &typed) {
  // Only the part before "=" is compared. Without one, find gives npos and substr keeps the whole
  // text.
  const std::string name = typed.substr(0, typed.find('='));
  std::vector<std::string> known;
  auto collect = [&known](const CLI::App &from) {
    for (const CLI::Option *option : from.get_options()) {
      for (const std::string &l : option->get_lnames()) known.push_back("--" + l);
      for (const std::string &s : option->get_snames()) known.push_back("-" + s);
    }
  };
  collect(app);
  // The filter that accepts everything is needed: get_subcommands without an argument gives just
  // the commands found on the command line.
  for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; })) collect(*sub);
  std::string best;
  // Starting at 3 with a strict comparison means that a name three or more edits away is never
  // suggested, and that the first of equally near options wins.
  size_t bestDistance = 3;
  for (const std::string &option : known) {
    // The start of an option counts as one edit however much is left out: "--all" is six letters
    // short of "--all-ports" yet gets distance 1. The size test keeps a bare "--" from matching
    // every long option this way.
    const size_t distance = option.rfind(name, 0) == 0 && name.size() > 2 ? 1 : editDistance(name, option);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = option;
    }
  }
  return best;
}

// The commands that take an option spelled exactly as typed ("get、set"),
// empty when none does.
std::string commandsTaking(const CLI::App &app, const std::string &typed) {
  // Drops a value, so that "--csv=1" is looked up as "--csv". The match must be exact; near misses
  // are left to nearestOption.
  const std::string name = typed.substr(0, typed.find('='));
  std::string commands;
  for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; })) {
    bool takes = false;
    for (const CLI::Option *option : sub->get_options()) {
      for (const std::string &l : option->get_lnames()) takes = takes || name == "--" + l;
      for (const std::string &s : option->get_snames()) takes = takes || name == "-" + s;
    }
    if (takes) commands += (commands.empty() ? "" : "、") + sub->get_name();
  }
  return commands;
}

std::optional<std::string> usbIdOf(const std::string &text) {
  std::string id = text;
  // Folds to lower case, so "1A86:7523" and "1a86:7523" give the same id.
  std::transform(id.begin(), id.end(), id.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
  const bool shaped = id.size() == 9 && id[4] == ':' && std::all_of(id.begin(), id.end(), [](char c) {
                        return c == ':' || std::isxdigit(static_cast<unsigned char>(c));
                      });
  // The character test above accepts a colon at any position, so the count is what rejects a text
  // such as "1a:6:7523", which has nine characters and a colon at index 4.
  if (!shaped || std::count(id.begin(), id.end(), ':') != 1) return std::nullopt;
  return id;
}

// The folder pictures go to, made now and written once, so that a folder
// that cannot take them is a usage error before any port opens.
std::optional<Refusal> outputFolderRefusal(const std::string &folder) {
  // An empty name stands for the current folder. The calls below use the error_code overloads, so
  // a failure becomes a refusal and not an exception.
  const std::filesystem::path path = std::filesystem::u8path(folder.empty() ? "." : folder);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path, error)) return usage(say("无法创建图片目录 %1", "cannot make the picture folder %1", {folder}));
  const std::filesystem::path probe = path / ".camera-cli-probe";
  bool written = false;
  {
    // The stream's own scope closes the probe before it is removed, since Windows can refuse to
    // delete an open file. The flush matters because a buffered byte would hide a write that
    // fails.
    std::ofstream out(probe, std::ios::binary);
    written = out && (out << 'x') && out.flush();
  }
  std::filesystem::remove(probe, error);
  if (!written)
    return usage(say("图片目录 %1 不可写", "the picture folder %1 cannot be written", {folder.empty() ? std::string(".") : folder}));
  return std::nullopt;
}

// A byte entry or its refusal, naming what was typed.
std::optional<uint8_t> byteOf(const std::string &what, const std::string &text, bool hex, std::optional<Refusal> &error) {
  const camera::ByteEntry entry = camera::parseByteEntry(text, hex);
  // Fills error only when it is still empty, so in a list of bytes the first bad one is reported.
  // Callers can rely on error being set whenever no value comes back.
  if (!entry.value && !error) error = usage(what + " \"" + text + "\" " + entry.refusal);
  return entry.value;
}

std::optional<uint32_t> baudOf(const std::string &text) {
  // Seven digits at most keep std::stoul from throwing and the value within 32 bits, as the
  // largest text is 9999999. The range is judged afterwards: 4000000 passes, 4000001 does not.
  if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const uint32_t value = static_cast<uint32_t>(std::stoul(text));
  if (value == 0 || value > kMaxBaud) return std::nullopt;
  return value;
}

// A picture id: one byte on origin lists, two bytes on V1 lists.
std::optional<uint16_t> pictureIdOf(const std::string &text, bool twoBytes, std::optional<Refusal> &error) {
  if (!twoBytes) {
    const std::optional<uint8_t> id = byteOf(say("图片 ID", "picture ID"), text, false, error);
    return id ? std::optional<uint16_t>(*id) : std::nullopt;
  }
  // Five digits at most keep std::stoul in range, so the comparison decides: 65535 passes, 65536
  // is refused.
  const bool digits = !text.empty() && text.size() <= 5 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && std::stoul(text) <= 0xFFFF) return static_cast<uint16_t>(std::stoul(text));
  error = usage(say("图片 ID \"%1\" 无效，请输入 0–65535 的整数", "picture ID \"%1\" is not valid: enter a whole number from 0 to 65535", {text}));
  return std::nullopt;
}

// "2027-01-02": a day of the Gregorian calendar.
bool isDay(const std::string &text) {
  // Length and dashes are checked first because the loop below indexes up to position 9. The digit
  // check in turn keeps std::stoi from throwing or accepting a sign.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
  // A century is a leap year only when 400 divides it: 2000 is one, 1900 is not. So 2028-02-29
  // passes and 2027-02-29 is refused.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before the table is read, so month 00 or 13 never indexes outside days.
  return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

std::optional<Refusal> checkResults(const Raw &raw, Options &o) {
  if (!raw.resultsAction.empty() && raw.resultsAction != "sync")
    return usage(say("命令 results 只接受 sync（发送暂存的记录），不接受 \"", "the command results takes only sync (send the spooled records), not \"") + raw.resultsAction + "\"");
  o.resultsSync = raw.resultsAction == "sync";
  // Gathers the options that select or format records; sync accepts none of them, so a single one
  // is enough to refuse.
  const bool chosen = !raw.resultsSn.empty() || !raw.resultsDay.empty() || raw.resultsFailed || raw.csv;
  if (o.resultsSync && chosen) return usage(say("results sync 发送全部暂存的记录，不能与 --sn、--day、--failed、--csv 同时使用", "results sync sends every spooled record and cannot be used with --sn, --day, --failed, --csv"));
  if (raw.csv && raw.json) return usage(say("--csv 与 --json 不能同时使用", "--csv and --json cannot be used together"));
  if (!raw.resultsDay.empty() && !isDay(raw.resultsDay))
    return usage(say("日期 \"", "date \"") + raw.resultsDay + say("\" 无效，请写成 YYYY-MM-DD（UTC 的日期）", "\" is not valid: write YYYY-MM-DD (a UTC date)"));
  if (!raw.resultsSn.empty()) o.resultsSerialNumber = raw.resultsSn;
  if (!raw.resultsDay.empty()) o.resultsDay = raw.resultsDay;
  o.resultsFailedOnly = raw.resultsFailed;
  o.csv = raw.csv;
  return std::nullopt;
}

// The results database --db names: a postgresql:// address where the build
// has the client, or an SQLite file in a folder that is there.
std::optional<Refusal> databaseRefusal(const std::string &database) {
  // The address test must come first, or an address would be judged as a file path by the folder
  // check below.
  if (station::isPostgresAddress(database)) {
    if (!station::postgresBuilt()) return usage(say("此版本不含 PostgreSQL 客户端，--db 只能是 SQLite 文件", "this build has no PostgreSQL client: --db can only be an SQLite file"));
    return std::nullopt;
  }
  if (database.empty()) return std::nullopt;
  // A bare file name has an empty parent path and passes, as it lies in the current folder. Unlike
  // a picture folder, a missing database folder is refused and not created.
  const std::filesystem::path folder = std::filesystem::u8path(database).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error))
    return usage(say("结果数据库 ", "the results database ") + database + say(" 的目录不存在", ": its folder does not exist"));
  return std::nullopt;
}

// Refuses what the model does not speak. The Kolva camera speaks only its own
// dialect: its version query, its picture and the uploads.
std::optional<Refusal> unspokenBy(const camera::CameraModel &model, Command command, const std::string &name) {
  const bool kolva = model.versionFlow == camera::VersionFlow::kolva;
  // Two independent reasons refuse a command: the Kolva version flow rules out the first group,
  // and a model without an origin or V1 picture list rules out the second. A command not listed
  // here passes for each model.
  switch (command) {
    case Command::heartbeat:
    case Command::get:
    case Command::set:
    case Command::sn:
    case Command::door:
    case Command::reboot:
    case Command::reset:
      if (kolva) return usage(say("Kolva 摄像头不支持命令 %1", "the Kolva camera does not support the command %1", {name}));
      break;
    case Command::pictures:
    case Command::fetch:
    case Command::remove:
      if (model.pictureLists != camera::PictureLists::origin && model.pictureLists != camera::PictureLists::v1)
        return usage(say("此型号的摄像头没有图片列表，不支持命令 %1",
                         "this camera model has no picture list and does not support the command %1", {name}));
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::string propertyNamesText(bool written) {
  std::string text;
  // With written set, read-only properties are left out, so the text for set names only what it
  // can write.
  for (const camera::CameraProperty &p : camera::cameraProperties())
    if (p.writable || !written) text += (text.empty() ? "" : say("、", ", ")) + std::string(p.name);
  return text;
}

// get NAME, set NAME VALUE...: the property from the camera layer's table,
// and for set each value in its range.
std::optional<Refusal> namedProperty(const Raw &raw, Options &o) {
  const bool set = o.command == Command::set;
  if (raw.property.empty())
    return usage(say("命令 ", "the command ") + o.commandName + say(" 需要属性名称（", " needs a property name (") + propertyNamesText(set) + say("）", ")"));
  const camera::CameraProperty *property = camera::propertyNamed(raw.property);
  if (!property) {
    // A text that parses as a byte may have been meant as an ID, so the refusal then also points
    // to --raw.
    const bool number = camera::parseByteEntry(raw.property, true).value.has_value();
    return usage(say("未知的属性 \"", "unknown property \"") + raw.property + say("\"（", "\" (") + propertyNamesText(set) + say("）", ")") +
                 (number ? say("；按 ID 读写请加 --raw", "; add --raw to read or write by ID") : ""));
  }
  // Recorded for a property found by name; the --raw path sets the ID alone.
  o.propertyInfo = property;
  o.property = property->id;
  if (!set) return std::nullopt;
  if (!property->writable)
    return usage(std::string(camera::text(property->label)) + say(" 不能用 set 写入", " cannot be written with set") +
                 (property->id == camera::property::kSerialNumber ? say("，请用 sn --set SN", ", use sn --set SN") : ""));
  // The count must match exactly and is checked before any value is parsed, so too few and too
  // many values get the same refusal.
  if (raw.values.size() != property->valueBytes)
    return usage(std::string(camera::text(property->label)) + say(" 需要 ", " needs ") + std::to_string(property->valueBytes) + say(" 个值（", " values (") +
                 camera::propertyRangeText(*property) + say("）", ")"));
  std::optional<Refusal> error;
  for (const std::string &text : raw.values) {
    const std::optional<uint8_t> value = byteOf(camera::text(property->label), text, true, error);
    if (!value) return error;
    const std::string why = camera::propertyValueRefusal(*property, *value);
    if (!why.empty()) return usage(why + say("，\"", ", \"") + text + say("\" 不行", "\" will not do"));
    // Values are appended, so o.values must be empty on entry. parseCommandLine clears it before
    // it repeats this check for a port.
    o.values.push_back(*value);
  }
  return std::nullopt;
}

std::optional<Refusal> checkCommand(const Raw &raw, Options &o) {
  std::optional<Refusal> error;
  const camera::CameraModel &model = camera::cameraModelFor(o.model);
  // Runs before the switch, so a command the model does not support is refused before a picture
  // folder is created for it.
  if (auto refused = unspokenBy(model, o.command, o.commandName)) return refused;
  const bool v1Lists = model.pictureLists == camera::PictureLists::v1;
  switch (o.command) {
    case Command::get:
    case Command::set:
      if (raw.rawIds) {
        if (raw.property.empty()) return usage(say("命令 ", "the command ") + o.commandName + say(" --raw 需要属性 ID (0–255)", " --raw needs a property ID (0–255)"));
        // A bad ID or value does not return here: byteOf leaves its refusal in error, and the
        // return at the end of the function hands it over.
        if (auto id = byteOf(say("属性 ID", "property ID"), raw.property, true, error)) o.property = *id;
        if (o.command == Command::set) {
          if (raw.values.empty()) return usage(say("命令 set 需要至少一个字节值 (0–255)", "the command set needs at least one byte value (0–255)"));
          for (const std::string &v : raw.values)
            if (auto b = byteOf(say("字节值", "byte value"), v, true, error)) o.values.push_back(*b);
        }
        break;
      }
      if (auto refused = namedProperty(raw, o)) return refused;
      break;
    case Command::sn:
      if (raw.snSet) {
        const std::string why = camera::serialNumberRefusal(raw.sn);
        if (!why.empty()) return usage(why);
        o.newSn = raw.sn;
      }
      break;
    case Command::door:
      if (raw.door != "open" && raw.door != "close") return usage(say("命令 door 需要 open 或 close", "the command door needs open or close"));
      o.doorOpen = raw.door == "open";
      break;
    case Command::reset:
      if (!raw.yes) return usage(say("恢复出厂设置需要 --yes 确认", "a factory reset needs --yes to confirm it"));
      break;
    case Command::fetch:
      // fetch needs the folder first and then the same ID checks as remove, hence the fall
      // through. The folder is created even if the ID is refused afterwards.
      if (auto refused = outputFolderRefusal(raw.output)) return refused;
      [[fallthrough]];
    case Command::remove:
      if (raw.id.empty())
        return usage(o.command == Command::remove
                         ? say("命令 %1 需要图片 ID 或 all", "the command %1 needs a picture ID or all", {o.commandName})
                         : say("命令 %1 需要图片 ID", "the command %1 needs a picture ID", {o.commandName}));
      // "all" is special to remove; with fetch it goes on to the ID parser. This branch leaves
      // pictureId unassigned.
      if (o.command == Command::remove && raw.id == "all") {
        if (!raw.yes) return usage(say("删除全部图片需要 --yes 确认", "deleting all pictures needs --yes to confirm it"));
        break;
      }
      // The model's kind of list sets the width: a V1 list takes IDs up to 65535, an origin list
      // takes one byte.
      o.pictureId = pictureIdOf(raw.id, v1Lists, error);
      break;
    case Command::upload: {
      const std::map<std::string, UploadKind> kinds = {
          {"firmware", UploadKind::firmware}, {"app", UploadKind::app}, {"model", UploadKind::model}};
      const auto kind = kinds.find(raw.uploadKind);
      if (kind == kinds.end()) return usage(say("命令 upload 需要 firmware、app 或 model 及文件", "the command upload needs firmware, app or model and a file"));
      o.uploadKind = kind->second;
      if (raw.file.empty()) return usage(say("命令 upload 需要文件", "the command upload needs a file"));
      const camera::UploadFileCheck check = camera::checkUploadFile(raw.file);
      if (!check.refusal.empty()) return usage(raw.file + ": " + check.refusal);
      o.file = raw.file;
      o.fileSize = check.size;
      // The name has three cases: a model upload must have a valid one, a V1 application update
      // takes the given one or the file's own, and every other upload refuses --name.
      const bool v1App = o.uploadKind == UploadKind::app && model.updateKind == camera::AppUpdateKind::v1;
      if (o.uploadKind == UploadKind::model) {
        const std::string why = camera::modelNameRefusal(raw.name);
        if (!why.empty())
          return usage(raw.nameGiven ? why : say("上传模型需要 --name NAME（%1）", "a model upload needs --name NAME (%1)", {why}));
        o.name = raw.name;
      } else if (v1App) {
        // The fallback is the last path component, so "build/app.bin" gives "app.bin". A path
        // ending in a slash has none, which the next check catches.
        o.name = raw.nameGiven ? raw.name : std::filesystem::u8path(raw.file).filename().u8string();
        if (o.name.empty()) return usage(say("--name 不能为空", "--name cannot be empty"));
      } else if (raw.nameGiven) {
        return usage(say("--name 只用于 upload model 和 V1 应用升级", "--name is only for upload model and the V1 application update"));
      }
      break;
    }
    case Command::take:
      if (auto refused = outputFolderRefusal(raw.output)) return refused;
      break;
    case Command::test:
      if (!o.plan) return usage(say("命令 test 需要 --plan FILE", "the command test needs --plan FILE"));
      // Runs for the general model and again for each port with a camera of its own, so one port
      // of another model is enough to refuse the plan. The same code indexes both word tables.
      if (o.plan->model != o.model)
        return usage(say("计划 ", "the plan ") + raw.plan + say(" 是为型号 ", " is written for the model ") + station::kPlanModelWords[o.plan->model] + say(" 写的，端口的型号是 ", ", the port's model is ") +
                     kModelWords[size_t(o.model)]);
      if (raw.watch && !raw.junit.empty()) return usage(say("--junit 不能与 --watch 同时使用：--watch 一直运行，每个摄像头的记录另行保存", "--junit cannot be used with --watch: --watch runs on, each camera's record is kept apart"));
      if (!raw.junit.empty()) {
        // The report's folder is created and probed like a picture folder. A bare file name has an
        // empty parent, which outputFolderRefusal takes as the current folder.
        const std::filesystem::path junit = std::filesystem::u8path(raw.junit);
        if (auto refused = outputFolderRefusal(junit.parent_path().u8string())) return refused;
      }
      if (auto refused = outputFolderRefusal(raw.output)) return refused;
      o.junitFile = raw.junit;
      o.operatorName = raw.operatorName;
      break;
    case Command::results:
      return checkResults(raw, o);
    default:
      break;
  }
  // Carries the refusal of the cases that parse bytes or a picture ID and then break; empty for
  // the others.
  return error;
}

std::optional<Refusal> checkGlobal(const Raw &raw, Options &o) {
  const std::optional<int> model = modelCodeOf(raw.model);
  if (!model)
    return usage(say("未知的摄像头型号 \"%1\"（%2）", "unknown camera model \"%1\" (%2)", {raw.model, modelWordsText()}));
  o.model = *model;
  const camera::CameraModel &row = camera::cameraModelFor(o.model);
  // The model's table row supplies the baud rate and, below, the address; a given value replaces
  // either. This is why the model is settled first.
  o.baud = row.baudRate;
  if (raw.baudGiven) {
    const std::optional<uint32_t> baud = baudOf(raw.baud);
    if (!baud)
      return usage(say("波特率 \"%1\" 无效，请输入 1–4000000 的整数",
                       "baud rate \"%1\" is not valid: enter a whole number from 1 to 4000000", {raw.baud}));
    o.baud = *baud;
  }
  o.address = static_cast<uint8_t>(row.proposedAddress);
  if (raw.addressGiven) {
    std::optional<Refusal> error;
    const std::optional<uint8_t> address = byteOf(say("从机地址", "slave address"), raw.address, true, error);
    if (!address) return error;
    o.address = *address;
  }
  for (const std::string &given : raw.ports) {
    // Splits at the last "@", so a port name may contain one itself as long as a model follows.
    // Without "@" the position is npos and the whole text is the name.
    const size_t at = given.rfind('@');
    const std::string name = given.substr(0, at);
    if (name.empty()) return usage(say("--port 不能为空", "--port cannot be empty"));
    // Compares bare names, so "COM3" together with "COM3@1" counts as the same port given twice.
    if (std::find(o.ports.begin(), o.ports.end(), name) != o.ports.end())
      return usage(say("端口 %1 给了两次", "the port %1 is given twice", {name}));
    o.ports.push_back(name);
    if (at == std::string::npos) continue;
    // PORT@MODEL or PORT@MODEL:ADDRESS
    const std::string cameraText = given.substr(at + 1);
    // "COM3@1:20" gives the port COM3, model text "1" and address text "20". Without a colon the
    // rest is all model, and the model's proposed address stays.
    const size_t colon = cameraText.find(':');
    const std::string modelText = cameraText.substr(0, colon);
    const std::optional<int> portModel = modelCodeOf(modelText);
    if (!portModel)
      return usage(say("端口 %1 的摄像头型号 \"%2\" 未知（%3）", "the camera model \"%2\" of the port %1 is unknown (%3)",
                       {name, modelText, modelWordsText()}));
    const camera::CameraModel &portRow = camera::cameraModelFor(*portModel);
    // A port with its own model does not take over the general address, but a baud rate given for
    // the run applies to it too.
    PortCamera camera{*portModel, static_cast<uint8_t>(portRow.proposedAddress), raw.baudGiven ? o.baud : portRow.baudRate};
    if (colon != std::string::npos) {
      std::optional<Refusal> error;
      const std::optional<uint8_t> portAddress = byteOf(say("端口 %1 的从机地址", "the slave address of the port %1", {name}),
                                                           cameraText.substr(colon + 1), true, error);
      if (!portAddress) return error;
      camera.address = *portAddress;
    }
    // Ports without "@" get no entry here, and forPort then leaves them the general camera
    // settings.
    o.portCameras[name] = camera;
  }
  if (!raw.ports.empty() && raw.allPorts)
    return usage(say("--port 与 --all-ports 不能同时使用", "--port and --all-ports cannot be used together"));
  if (!raw.ports.empty() && !raw.usb.empty())
    return usage(say("--usb 限定自动找到的端口，不能与 --port 同时使用",
                     "--usb limits the ports found by themselves and cannot be used with --port"));
  for (const std::string &text : raw.usb) {
    const std::optional<std::string> id = usbIdOf(text);
    if (!id)
      return usage(say("USB 标识 \"%1\" 无效，请写成 VID:PID，各 4 位十六进制（如 1a86:7523）",
                       "USB id \"%1\" is not valid: write VID:PID, 4 hexadecimal digits each (such as 1a86:7523)", {text}));
    o.usbIds.push_back(*id);
  }
  if (!raw.ports.empty() && raw.watch) return usage(say("--watch 自己找端口，不能与 --port 同时使用", "--watch finds its ports itself and cannot be used with --port"));
  if (raw.watch && raw.allPorts) return usage(say("--watch 与 --all-ports 不能同时使用", "--watch and --all-ports cannot be used together"));
  if (o.command == Command::ports && raw.watch)
    return usage(say("命令 ports 不能与 --watch 同时使用", "the command ports cannot be used with --watch"));
  if (!raw.language.empty() && !camera::languageNamed(raw.language))
    return usage(say("未知的语言 \"%1\"（zh 或 en）", "unknown language \"%1\" (zh or en)", {raw.language}));
  if (o.command == Command::results && (!raw.ports.empty() || raw.allPorts || raw.watch))
    return usage(say("命令 results 不在端口上执行，不能与 --port、--all-ports、--watch 同时使用", "the command results does not run on a port and cannot be used with --port, --all-ports, --watch"));
  if (auto refused = databaseRefusal(raw.db)) return refused;
  o.database = raw.db;
  o.allPorts = raw.allPorts;
  o.watch = raw.watch;
  o.json = raw.json;
  o.yes = raw.yes;
  o.quiet = raw.quiet;
  o.verbose = raw.verbose;
  // The option is a negative one, so the flag turns round: serial numbers are read unless it is
  // given.
  o.readSn = !raw.noSn;
  o.wait = raw.wait;
  o.outputDir = raw.output;
  o.traceFile = raw.trace;
  return std::nullopt;
}

// The profile's values where the command line gave none, each checked here
// so that a bad one is refused naming its line.
std::optional<Refusal> applyProfile(const StationProfile &profile, CommandLine &line) {
  Raw &raw = line.raw;
  auto refuse = [&](const ProfileValue &value, const std::string &why) {
    return usage(profileLineText(profile, value.line) + why);
  };
  std::optional<Refusal> error;
  // Unlike the baud rate and address below, a model from the profile does not set its Given flag,
  // so a test plan's model still replaces it in parseCommandLine.
  if (profile.model && line.model->count() == 0) {
    if (!modelCodeOf(profile.model->text))
      return refuse(*profile.model, say("未知的摄像头型号 \"", "unknown camera model \"") + profile.model->text + say("\"（", "\" (") + modelWordsText() + say("）", ")"));
    raw.model = profile.model->text;
  }
  if (profile.baud && !raw.baudGiven) {
    if (!baudOf(profile.baud->text))
      return refuse(*profile.baud, say("波特率 \"", "baud rate \"") + profile.baud->text + say("\" 无效，请输入 1–4000000 的整数", "\" is not valid: enter a whole number from 1 to 4000000"));
    raw.baud = profile.baud->text;
    // Makes checkGlobal treat the value as if it had been typed; otherwise the model's own baud
    // rate would be used.
    raw.baudGiven = true;
  }
  if (profile.address && !raw.addressGiven) {
    // Parsed here just for its refusal, which can name the profile's line. checkGlobal parses the
    // same text again to get the value.
    if (!byteOf(say("从机地址", "slave address"), profile.address->text, true, error)) return refuse(*profile.address, error->message);
    raw.address = profile.address->text;
    raw.addressGiven = true;
  }
  if (profile.output && raw.output.empty()) raw.output = profile.output->text;
  if (profile.trace && raw.trace.empty()) raw.trace = profile.trace->text;
  // The ports or adapters of the station, unless the command line names its own.
  const bool portsNamed = !raw.ports.empty() || !raw.usb.empty() || raw.allPorts || raw.watch;
  // portsNamed was computed before this loop fills raw.usb, so it speaks for the command line
  // alone. With --watch or --all-ports the profile's adapters still apply and limit the ports
  // found, while its port list is skipped.
  if (!profile.usb.empty() && raw.ports.empty() && raw.usb.empty()) {
    for (const ProfileValue &id : profile.usb) {
      if (!usbIdOf(id.text))
        return refuse(id, say("USB 标识 \"", "USB id \"") + id.text + say("\" 无效，请写成 VID:PID，各 4 位十六进制（如 1a86:7523）", "\" is not valid: write VID:PID, 4 hexadecimal digits each (such as 1a86:7523)"));
      raw.usb.push_back(id.text);
    }
  }
  if (!profile.ports.empty() && !portsNamed) {
    for (const ProfilePort &port : profile.ports) {
      const std::string model = port.model ? port.model->text : raw.model;
      if (port.model && !modelCodeOf(model))
        return refuse(*port.model, say("端口 ", "port ") + port.name.text + say(" 的摄像头型号 \"", ": camera model \"") + model + say("\" 未知（", "\" unknown (") + modelWordsText() + say("）", ")"));
      if (port.address && !byteOf(say("端口 ", "port ") + port.name.text + say(" 的从机地址", ": slave address"), port.address->text, true, error))
        return refuse(*port.address, error->message);
      // A port with settings of its own is rewritten in the form checkGlobal splits: COM3 with
      // address 20 under the general model 1 becomes "COM3@1:20". A name that contains "@" also
      // gets a model appended, because the split at the last "@" would otherwise cut the name
      // itself.
      const bool own = port.model || port.address || port.name.text.find('@') != std::string::npos;
      raw.ports.push_back(own ? port.name.text + "@" + model + (port.address ? ":" + port.address->text : "")
                              : port.name.text);
    }
  }
  return std::nullopt;
}

}  // namespace

Options Options::forPort(const std::string &port) const {
  // Works on a copy, so the general settings stay as they are for the other ports.
  Options options = *this;
  const auto own = portCameras.find(port);
  if (own == portCameras.end()) return options;
  options.model = own->second.model;
  options.address = own->second.address;
  options.baud = own->second.baud;
  return options;
}

Parsed parseCommandLine(const std::vector<std::string> &args) {
  CommandLine line;
  Raw &raw = line.raw;
  CLI::App &app = line.app;
  // Set after the commands are added, so that they do not inherit it: a word
  // that is no command is left over and named below.
  app.allow_extras();
  // CLI11's parse overload for a vector expects the arguments in reverse order, last one first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp &) {
    // Help asked for after a command shows that command's own text, and the exit code is success.
    // CallForHelp derives from ParseError, so its handler has to stand first.
    const std::vector<CLI::App *> named = app.get_subcommands();
    return Parsed{std::nullopt, Refusal{exitcode::ok, named.empty() ? app.help() : named.front()->help(), {}}};
  } catch (const CLI::ParseError &e) {
    return Parsed{std::nullopt, usage(say("命令行有误：%1（camera-cli --help 列出用法）",
                                          "the command line is wrong: %1 (camera-cli --help lists the usage)", {e.what()}))};
  }
  // Answered before the check for a missing command, so the version can be asked for alone.
  if (raw.version) return Parsed{std::nullopt, Refusal{exitcode::ok, versionText(), {}}};

  const std::vector<std::string> left = app.remaining();
  // Leftover options are examined before leftover words, so a misspelt option is not reported as
  // an extra argument or an unknown command.
  const auto unknown = std::find_if(left.begin(), left.end(), looksLikeOption);
  if (unknown != left.end()) {
    // Given to a command that does not take it: say which commands do.
    const std::string takers = commandsTaking(app, *unknown);
    if (!takers.empty())
      return Parsed{std::nullopt,
                    usage(say("选项 %1 只用于 %2 命令（camera-cli --help 列出用法）",
                              "option %1 is only for the %2 command (camera-cli --help shows the usage)",
                              {unknown->substr(0, unknown->find('=')), takers}))};
    const std::string nearest = nearestOption(app, *unknown);
    return Parsed{std::nullopt,
                  usage(nearest.empty()
                            ? say("未知的选项 \"%1\"（camera-cli --help 列出选项）",
                                  "unknown option \"%1\" (camera-cli --help lists the options)", {*unknown})
                            : say("未知的选项 \"%1\"，是否要用 %2？（camera-cli --help 列出选项）",
                                  "unknown option \"%1\", did you mean %2? (camera-cli --help lists the options)",
                                  {*unknown, nearest}))};
  }
  if (app.get_subcommands().empty()) {
    if (left.empty())
      return Parsed{std::nullopt, usage(say("缺少命令（camera-cli --help 列出命令）",
                                            "no command (camera-cli --help lists the commands)"))};
    return Parsed{std::nullopt, usage(say("未知的命令 \"%1\"（camera-cli --help 列出命令）",
                                          "unknown command \"%1\" (camera-cli --help lists the commands)", {left.front()}))};
  }
  if (!left.empty())
    return Parsed{std::nullopt, usage(say("多余的参数 \"%1\"（camera-cli --help 列出用法）",
                                          "an extra argument \"%1\" (camera-cli --help lists the usage)", {left.front()}))};
  // Taken after the parse and before applyProfile, which uses the flags to let the command line
  // win over the profile.
  raw.baudGiven = line.baud->count() > 0;
  raw.addressGiven = line.address->count() > 0;
  raw.modelGiven = line.model->count() > 0;
  Options o;
  std::optional<Refusal> refused;
  if (!raw.profile.empty()) {
    const ProfileRead read = readStationProfile(raw.profile);
    // The station name is taken only when applyProfile has accepted the whole profile.
    if (!read.profile)
      refused = usage(read.error);
    else if (!(refused = applyProfile(*read.profile, line)) && read.profile->station)
      o.station = read.profile->station->text;
  }
  // Runs even when the profile was refused, so that the refusal can still carry the command's
  // name.
  for (const CommandLine::Named &named : line.commands)
    if (named.app->parsed()) {
      o.command = named.entry->command;
      o.commandName = named.entry->name;
    }
  // The plan is read whole before anything else: it names the model the
  // ports default to.
  if (!refused && o.command == Command::test && !raw.plan.empty()) {
    station::PlanRead read = station::readPlanFile(raw.plan);
    if (!read.plan) return Parsed{std::nullopt, Refusal{exitcode::usage, read.error, o.commandName}};
    o.plan = std::make_shared<const station::Plan>(std::move(*read.plan));
    // Must happen before checkGlobal, which turns raw.model into the model code and its defaults.
    // A model typed on the command line stays, and checkCommand then compares it with the plan.
    if (!raw.modelGiven) raw.model = station::kPlanModelWords[o.plan->model];
  }
  if (!refused) refused = checkGlobal(raw, o);
  // Each step runs only if nothing was refused before it, so the first refusal is the one shown.
  if (!refused) refused = checkCommand(raw, o);
  // The command as each port's own model takes it.
  for (const auto &[port, camera] : o.portCameras) {
    if (refused) break;
    Options scratch = o.forPort(port);
    // The copy already holds the values parsed above and checkCommand appends, so without the
    // clear two values would become four. The scratch options are thrown away; only a refusal
    // counts.
    scratch.values.clear();
    refused = checkCommand(raw, scratch);
  }
  if (refused) {
    refused->commandName = o.commandName;
    return Parsed{std::nullopt, *refused};
  }
  return Parsed{o, Refusal{exitcode::ok, {}, {}}};
}

}  // namespace cli
