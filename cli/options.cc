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

namespace cli {

namespace {

// A model by its name (kModelWords, the simulator's names) or its code.
std::optional<int> modelCodeOf(const std::string &text) {
  for (size_t code = 0; code < kModelWords.size(); ++code)
    if (text == kModelWords[code] || text == std::to_string(code)) return static_cast<int>(code);
  return std::nullopt;
}

std::string modelWordsText() {
  std::string text;
  for (const std::string &word : kModelWords) text += (text.empty() ? "" : "、") + word;
  return text + " 或 0–" + std::to_string(kModelWords.size() - 1);
}
constexpr uint32_t kMaxBaud = 4000000;

Refusal usage(const std::string &message) { return Refusal{exitcode::usage, message, {}}; }

std::string versionText() {
  return std::string("camera-cli ") + kProgramVersion + "\n摄像头层 " + camera::cameraLayerVersion();
}

// The edit distance of two option names (insertions, deletions, changes and
// swaps of neighbours each count one).
size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// "-x", "--name", "--name=value"; a negative number is a value.
bool looksLikeOption(const std::string &arg) {
  return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

// The known option nearest to what was typed, when one is near: a few
// letters off, or the start of it.
std::string nearestOption(const CLI::App &app, const std::string &typed) {
  const std::string name = typed.substr(0, typed.find('='));
  std::vector<std::string> known;
  auto collect = [&known](const CLI::App &from) {
    for (const CLI::Option *option : from.get_options()) {
      for (const std::string &l : option->get_lnames()) known.push_back("--" + l);
      for (const std::string &s : option->get_snames()) known.push_back("-" + s);
    }
  };
  collect(app);
  for (const CLI::App *sub : app.get_subcommands([](const CLI::App *) { return true; })) collect(*sub);
  std::string best;
  size_t bestDistance = 3;
  for (const std::string &option : known) {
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
  std::transform(id.begin(), id.end(), id.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
  const bool shaped = id.size() == 9 && id[4] == ':' && std::all_of(id.begin(), id.end(), [](char c) {
                        return c == ':' || std::isxdigit(static_cast<unsigned char>(c));
                      });
  if (!shaped || std::count(id.begin(), id.end(), ':') != 1) return std::nullopt;
  return id;
}

// The folder pictures go to, made now and written once, so that a folder
// that cannot take them is a usage error before any port opens.
std::optional<Refusal> outputFolderRefusal(const std::string &folder) {
  const std::filesystem::path path = std::filesystem::u8path(folder.empty() ? "." : folder);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path, error)) return usage("无法创建图片目录 " + folder);
  const std::filesystem::path probe = path / ".camera-cli-probe";
  bool written = false;
  {
    std::ofstream out(probe, std::ios::binary);
    written = out && (out << 'x') && out.flush();
  }
  std::filesystem::remove(probe, error);
  if (!written) return usage("图片目录 " + (folder.empty() ? std::string(".") : folder) + " 不可写");
  return std::nullopt;
}

// A byte entry or its refusal, naming what was typed.
std::optional<uint8_t> byteOf(const std::string &what, const std::string &text, bool hex, std::optional<Refusal> &error) {
  const camera::ByteEntry entry = camera::parseByteEntry(text, hex);
  if (!entry.value && !error) error = usage(what + " \"" + text + "\" " + entry.refusal);
  return entry.value;
}

std::optional<uint32_t> baudOf(const std::string &text) {
  if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const uint32_t value = static_cast<uint32_t>(std::stoul(text));
  if (value == 0 || value > kMaxBaud) return std::nullopt;
  return value;
}

// A picture id: one byte on origin lists, two bytes on V1 lists.
std::optional<uint16_t> pictureIdOf(const std::string &text, bool twoBytes, std::optional<Refusal> &error) {
  if (!twoBytes) {
    const std::optional<uint8_t> id = byteOf("图片 ID", text, false, error);
    return id ? std::optional<uint16_t>(*id) : std::nullopt;
  }
  const bool digits = !text.empty() && text.size() <= 5 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && std::stoul(text) <= 0xFFFF) return static_cast<uint16_t>(std::stoul(text));
  error = usage("图片 ID \"" + text + "\" 无效，请输入 0–65535 的整数");
  return std::nullopt;
}

// "2027-01-02": a day of the Gregorian calendar.
bool isDay(const std::string &text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

std::optional<Refusal> checkResults(const Raw &raw, Options &o) {
  if (!raw.resultsAction.empty() && raw.resultsAction != "sync")
    return usage("命令 results 只接受 sync（发送暂存的记录），不接受 \"" + raw.resultsAction + "\"");
  o.resultsSync = raw.resultsAction == "sync";
  const bool chosen = !raw.resultsSn.empty() || !raw.resultsDay.empty() || raw.resultsFailed || raw.csv;
  if (o.resultsSync && chosen) return usage("results sync 发送全部暂存的记录，不能与 --sn、--day、--failed、--csv 同时使用");
  if (raw.csv && raw.json) return usage("--csv 与 --json 不能同时使用");
  if (!raw.resultsDay.empty() && !isDay(raw.resultsDay))
    return usage("日期 \"" + raw.resultsDay + "\" 无效，请写成 YYYY-MM-DD（UTC 的日期）");
  if (!raw.resultsSn.empty()) o.resultsSerialNumber = raw.resultsSn;
  if (!raw.resultsDay.empty()) o.resultsDay = raw.resultsDay;
  o.resultsFailedOnly = raw.resultsFailed;
  o.csv = raw.csv;
  return std::nullopt;
}

// The results database --db names: a postgresql:// address where the build
// has the client, or an SQLite file in a folder that is there.
std::optional<Refusal> databaseRefusal(const std::string &database) {
  if (station::isPostgresAddress(database)) {
    if (!station::postgresBuilt()) return usage("此版本不含 PostgreSQL 客户端，--db 只能是 SQLite 文件");
    return std::nullopt;
  }
  if (database.empty()) return std::nullopt;
  const std::filesystem::path folder = std::filesystem::u8path(database).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::is_directory(folder, error))
    return usage("结果数据库 " + database + " 的目录不存在");
  return std::nullopt;
}

// Refuses what the model does not speak. The Kolva camera speaks only its own
// dialect: its version query, its picture and the uploads.
std::optional<Refusal> unspokenBy(const camera::CameraModel &model, Command command, const std::string &name) {
  const bool kolva = model.versionFlow == camera::VersionFlow::kolva;
  switch (command) {
    case Command::heartbeat:
    case Command::get:
    case Command::set:
    case Command::sn:
    case Command::door:
    case Command::reboot:
    case Command::reset:
      if (kolva) return usage("Kolva 摄像头不支持命令 " + name);
      break;
    case Command::pictures:
    case Command::fetch:
    case Command::remove:
      if (model.pictureLists != camera::PictureLists::origin && model.pictureLists != camera::PictureLists::v1)
        return usage("此型号的摄像头没有图片列表，不支持命令 " + name);
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::string propertyNamesText(bool written) {
  std::string text;
  for (const camera::CameraProperty &p : camera::cameraProperties())
    if (p.writable || !written) text += (text.empty() ? "" : "、") + std::string(p.name);
  return text;
}

// get NAME, set NAME VALUE...: the property from the camera layer's table,
// and for set each value in its range.
std::optional<Refusal> namedProperty(const Raw &raw, Options &o) {
  const bool set = o.command == Command::set;
  if (raw.property.empty())
    return usage("命令 " + o.commandName + " 需要属性名称（" + propertyNamesText(set) + "）");
  const camera::CameraProperty *property = camera::propertyNamed(raw.property);
  if (!property) {
    const bool number = camera::parseByteEntry(raw.property, true).value.has_value();
    return usage("未知的属性 \"" + raw.property + "\"（" + propertyNamesText(set) + "）" +
                 (number ? "；按 ID 读写请加 --raw" : ""));
  }
  o.propertyInfo = property;
  o.property = property->id;
  if (!set) return std::nullopt;
  if (!property->writable)
    return usage(std::string(property->label) + " 不能用 set 写入" +
                 (property->id == camera::property::kSerialNumber ? "，请用 sn --set SN" : ""));
  if (raw.values.size() != property->valueBytes)
    return usage(std::string(property->label) + " 需要 " + std::to_string(property->valueBytes) + " 个值（" +
                 camera::propertyRangeText(*property) + "）");
  std::optional<Refusal> error;
  for (const std::string &text : raw.values) {
    const std::optional<uint8_t> value = byteOf(property->label, text, true, error);
    if (!value) return error;
    const std::string why = camera::propertyValueRefusal(*property, *value);
    if (!why.empty()) return usage(why + "，\"" + text + "\" 不行");
    o.values.push_back(*value);
  }
  return std::nullopt;
}

std::optional<Refusal> checkCommand(const Raw &raw, Options &o) {
  std::optional<Refusal> error;
  const camera::CameraModel &model = camera::cameraModelFor(o.model);
  if (auto refused = unspokenBy(model, o.command, o.commandName)) return refused;
  const bool v1Lists = model.pictureLists == camera::PictureLists::v1;
  switch (o.command) {
    case Command::get:
    case Command::set:
      if (raw.rawIds) {
        if (raw.property.empty()) return usage("命令 " + o.commandName + " --raw 需要属性 ID (0–255)");
        if (auto id = byteOf("属性 ID", raw.property, true, error)) o.property = *id;
        if (o.command == Command::set) {
          if (raw.values.empty()) return usage("命令 set 需要至少一个字节值 (0–255)");
          for (const std::string &v : raw.values)
            if (auto b = byteOf("字节值", v, true, error)) o.values.push_back(*b);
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
      if (raw.door != "open" && raw.door != "close") return usage("命令 door 需要 open 或 close");
      o.doorOpen = raw.door == "open";
      break;
    case Command::reset:
      if (!raw.yes) return usage("恢复出厂设置需要 --yes 确认");
      break;
    case Command::fetch:
      if (auto refused = outputFolderRefusal(raw.output)) return refused;
      [[fallthrough]];
    case Command::remove:
      if (raw.id.empty()) return usage("命令 " + o.commandName + " 需要图片 ID" + (o.command == Command::remove ? " 或 all" : ""));
      if (o.command == Command::remove && raw.id == "all") {
        if (!raw.yes) return usage("删除全部图片需要 --yes 确认");
        break;
      }
      o.pictureId = pictureIdOf(raw.id, v1Lists, error);
      break;
    case Command::upload: {
      const std::map<std::string, UploadKind> kinds = {
          {"firmware", UploadKind::firmware}, {"app", UploadKind::app}, {"model", UploadKind::model}};
      const auto kind = kinds.find(raw.uploadKind);
      if (kind == kinds.end()) return usage("命令 upload 需要 firmware、app 或 model 及文件");
      o.uploadKind = kind->second;
      if (raw.file.empty()) return usage("命令 upload 需要文件");
      const camera::UploadFileCheck check = camera::checkUploadFile(raw.file);
      if (!check.refusal.empty()) return usage(raw.file + ": " + check.refusal);
      o.file = raw.file;
      o.fileSize = check.size;
      const bool v1App = o.uploadKind == UploadKind::app && model.updateKind == camera::AppUpdateKind::v1;
      if (o.uploadKind == UploadKind::model) {
        const std::string why = camera::modelNameRefusal(raw.name);
        if (!why.empty()) return usage(raw.nameGiven ? why : "上传模型需要 --name NAME（" + why + "）");
        o.name = raw.name;
      } else if (v1App) {
        o.name = raw.nameGiven ? raw.name : std::filesystem::u8path(raw.file).filename().u8string();
        if (o.name.empty()) return usage("--name 不能为空");
      } else if (raw.nameGiven) {
        return usage("--name 只用于 upload model 和 V1 应用升级");
      }
      break;
    }
    case Command::take:
      if (auto refused = outputFolderRefusal(raw.output)) return refused;
      break;
    case Command::test:
      if (!o.plan) return usage("命令 test 需要 --plan FILE");
      if (o.plan->model != o.model)
        return usage("计划 " + raw.plan + " 是为型号 " + station::kPlanModelWords[o.plan->model] + " 写的，端口的型号是 " +
                     kModelWords[size_t(o.model)]);
      if (raw.watch && !raw.junit.empty()) return usage("--junit 不能与 --watch 同时使用：--watch 一直运行，每个摄像头的记录另行保存");
      if (!raw.junit.empty()) {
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
  return error;
}

std::optional<Refusal> checkGlobal(const Raw &raw, Options &o) {
  const std::optional<int> model = modelCodeOf(raw.model);
  if (!model) return usage("未知的摄像头型号 \"" + raw.model + "\"（" + modelWordsText() + "）");
  o.model = *model;
  const camera::CameraModel &row = camera::cameraModelFor(o.model);
  o.baud = row.baudRate;
  if (raw.baudGiven) {
    const std::optional<uint32_t> baud = baudOf(raw.baud);
    if (!baud) return usage("波特率 \"" + raw.baud + "\" 无效，请输入 1–4000000 的整数");
    o.baud = *baud;
  }
  o.address = static_cast<uint8_t>(row.proposedAddress);
  if (raw.addressGiven) {
    std::optional<Refusal> error;
    const std::optional<uint8_t> address = byteOf("从机地址", raw.address, true, error);
    if (!address) return error;
    o.address = *address;
  }
  for (const std::string &given : raw.ports) {
    const size_t at = given.rfind('@');
    const std::string name = given.substr(0, at);
    if (name.empty()) return usage("--port 不能为空");
    if (std::find(o.ports.begin(), o.ports.end(), name) != o.ports.end()) return usage("端口 " + name + " 给了两次");
    o.ports.push_back(name);
    if (at == std::string::npos) continue;
    // PORT@MODEL or PORT@MODEL:ADDRESS
    const std::string cameraText = given.substr(at + 1);
    const size_t colon = cameraText.find(':');
    const std::string modelText = cameraText.substr(0, colon);
    const std::optional<int> portModel = modelCodeOf(modelText);
    if (!portModel)
      return usage("端口 " + name + " 的摄像头型号 \"" + modelText + "\" 未知（" + modelWordsText() + "）");
    const camera::CameraModel &portRow = camera::cameraModelFor(*portModel);
    PortCamera camera{*portModel, static_cast<uint8_t>(portRow.proposedAddress), raw.baudGiven ? o.baud : portRow.baudRate};
    if (colon != std::string::npos) {
      std::optional<Refusal> error;
      const std::optional<uint8_t> portAddress = byteOf("端口 " + name + " 的从机地址", cameraText.substr(colon + 1), true, error);
      if (!portAddress) return error;
      camera.address = *portAddress;
    }
    o.portCameras[name] = camera;
  }
  if (!raw.ports.empty() && raw.allPorts) return usage("--port 与 --all-ports 不能同时使用");
  if (!raw.ports.empty() && !raw.usb.empty()) return usage("--usb 限定自动找到的端口，不能与 --port 同时使用");
  for (const std::string &text : raw.usb) {
    const std::optional<std::string> id = usbIdOf(text);
    if (!id) return usage("USB 标识 \"" + text + "\" 无效，请写成 VID:PID，各 4 位十六进制（如 1a86:7523）");
    o.usbIds.push_back(*id);
  }
  if (!raw.ports.empty() && raw.watch) return usage("--watch 自己找端口，不能与 --port 同时使用");
  if (raw.watch && raw.allPorts) return usage("--watch 与 --all-ports 不能同时使用");
  if (o.command == Command::ports && raw.watch) return usage("命令 ports 不能与 --watch 同时使用");
  if (o.command == Command::results && (!raw.ports.empty() || raw.allPorts || raw.watch))
    return usage("命令 results 不在端口上执行，不能与 --port、--all-ports、--watch 同时使用");
  if (auto refused = databaseRefusal(raw.db)) return refused;
  o.database = raw.db;
  o.allPorts = raw.allPorts;
  o.watch = raw.watch;
  o.json = raw.json;
  o.yes = raw.yes;
  o.quiet = raw.quiet;
  o.verbose = raw.verbose;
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
  if (profile.model && line.model->count() == 0) {
    if (!modelCodeOf(profile.model->text))
      return refuse(*profile.model, "未知的摄像头型号 \"" + profile.model->text + "\"（" + modelWordsText() + "）");
    raw.model = profile.model->text;
  }
  if (profile.baud && !raw.baudGiven) {
    if (!baudOf(profile.baud->text))
      return refuse(*profile.baud, "波特率 \"" + profile.baud->text + "\" 无效，请输入 1–4000000 的整数");
    raw.baud = profile.baud->text;
    raw.baudGiven = true;
  }
  if (profile.address && !raw.addressGiven) {
    if (!byteOf("从机地址", profile.address->text, true, error)) return refuse(*profile.address, error->message);
    raw.address = profile.address->text;
    raw.addressGiven = true;
  }
  if (profile.output && raw.output.empty()) raw.output = profile.output->text;
  if (profile.trace && raw.trace.empty()) raw.trace = profile.trace->text;
  // The ports or adapters of the station, unless the command line names its own.
  const bool portsNamed = !raw.ports.empty() || !raw.usb.empty() || raw.allPorts || raw.watch;
  if (!profile.usb.empty() && raw.ports.empty() && raw.usb.empty()) {
    for (const ProfileValue &id : profile.usb) {
      if (!usbIdOf(id.text))
        return refuse(id, "USB 标识 \"" + id.text + "\" 无效，请写成 VID:PID，各 4 位十六进制（如 1a86:7523）");
      raw.usb.push_back(id.text);
    }
  }
  if (!profile.ports.empty() && !portsNamed) {
    for (const ProfilePort &port : profile.ports) {
      const std::string model = port.model ? port.model->text : raw.model;
      if (port.model && !modelCodeOf(model))
        return refuse(*port.model, "端口 " + port.name.text + " 的摄像头型号 \"" + model + "\" 未知（" + modelWordsText() + "）");
      if (port.address && !byteOf("端口 " + port.name.text + " 的从机地址", port.address->text, true, error))
        return refuse(*port.address, error->message);
      const bool own = port.model || port.address || port.name.text.find('@') != std::string::npos;
      raw.ports.push_back(own ? port.name.text + "@" + model + (port.address ? ":" + port.address->text : "")
                              : port.name.text);
    }
  }
  return std::nullopt;
}

}  // namespace

Options Options::forPort(const std::string &port) const {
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
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp &) {
    const std::vector<CLI::App *> named = app.get_subcommands();
    return Parsed{std::nullopt, Refusal{exitcode::ok, named.empty() ? app.help() : named.front()->help(), {}}};
  } catch (const CLI::ParseError &e) {
    return Parsed{std::nullopt, usage(std::string("命令行有误：") + e.what() + "（camera-cli --help 列出用法）")};
  }
  if (raw.version) return Parsed{std::nullopt, Refusal{exitcode::ok, versionText(), {}}};

  const std::vector<std::string> left = app.remaining();
  const auto unknown = std::find_if(left.begin(), left.end(), looksLikeOption);
  if (unknown != left.end()) {
    // Given to a command that does not take it: say which commands do.
    const std::string takers = commandsTaking(app, *unknown);
    if (!takers.empty())
      return Parsed{std::nullopt, usage("选项 " + unknown->substr(0, unknown->find('=')) + " 只用于 " + takers +
                                        " 命令（camera-cli --help 列出用法）")};
    const std::string nearest = nearestOption(app, *unknown);
    return Parsed{std::nullopt, usage("未知的选项 \"" + *unknown + "\"" +
                                      (nearest.empty() ? "" : "，是否要用 " + nearest + "？") +
                                      "（camera-cli --help 列出选项）")};
  }
  if (app.get_subcommands().empty()) {
    if (left.empty()) return Parsed{std::nullopt, usage("缺少命令（camera-cli --help 列出命令）")};
    return Parsed{std::nullopt, usage("未知的命令 \"" + left.front() + "\"（camera-cli --help 列出命令）")};
  }
  if (!left.empty())
    return Parsed{std::nullopt, usage("多余的参数 \"" + left.front() + "\"（camera-cli --help 列出用法）")};
  raw.baudGiven = line.baud->count() > 0;
  raw.addressGiven = line.address->count() > 0;
  raw.modelGiven = line.model->count() > 0;
  Options o;
  std::optional<Refusal> refused;
  if (!raw.profile.empty()) {
    const ProfileRead read = readStationProfile(raw.profile);
    if (!read.profile)
      refused = usage(read.error);
    else if (!(refused = applyProfile(*read.profile, line)) && read.profile->station)
      o.station = read.profile->station->text;
  }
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
    if (!raw.modelGiven) raw.model = station::kPlanModelWords[o.plan->model];
  }
  if (!refused) refused = checkGlobal(raw, o);
  if (!refused) refused = checkCommand(raw, o);
  // The command as each port's own model takes it.
  for (const auto &[port, camera] : o.portCameras) {
    if (refused) break;
    Options scratch = o.forPort(port);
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
