#include "cli/commandline.h"

#include <iterator>

#include "camera/cameraproperties.h"
#include "station/plan.h"

namespace cli {

const char kProgramVersion[] = CAMERA_CLI_VERSION;
const Wording kProgramSummary{"摄像头命令行工具：在一个或多个串口上测试、配置和升级摄像头",
                               "camera command-line tool: test, configure and update cameras on one or more serial ports"};

namespace {

// The names get and set take, from the camera layer's table.
std::vector<std::string> propertyNames(bool written) {
  std::vector<std::string> names;
  for (const camera::CameraProperty &p : camera::cameraProperties())
    if (p.writable || !written) names.push_back(p.name);
  return names;
}

}  // namespace

const std::vector<CommandEntry> kCommands = {
    {"ports", Command::ports, {"列出端口及其描述", "list the ports and their descriptions"}, {}},
    {"heartbeat", Command::heartbeat, {"心跳", "heartbeat"}, {}},
    {"info", Command::info, {"版本、模型信息、序列号（Kolva：其版本应答）", "versions, model information, serial number (Kolva: its version answer)"}, {}},
    {"get", Command::get, {"按名称读取属性（取值范围和单位见 get --help）；--raw 按 ID 读取", "read a property by its name (ranges and units: get --help); --raw reads by ID"}, propertyNames(false)},
    {"set", Command::set, {"按名称写属性并读回；--raw 按 ID 写入任意字节", "write a property by its name and read it back; --raw writes any bytes by ID"}, propertyNames(true)},
    {"sn", Command::sn, {"读取序列号；--set SN 写入", "read the serial number; --set SN writes it"}, {}},
    {"door", Command::door, {"模拟开门 open 或关门 close", "simulate the door: open or close"}, {"open", "close"}},
    {"reboot", Command::reboot, {"重启摄像头", "reboot the camera"}, {}},
    {"reset", Command::reset, {"恢复出厂设置（需要 --yes）", "reset to factory settings (needs --yes)"}, {}},
    {"take", Command::take, {"拍照并保存图片", "take a picture and save it"}, {}},
    {"pictures", Command::pictures, {"列出摄像头存储的图片", "list the pictures stored on the camera"}, {}},
    {"fetch", Command::fetch, {"取回图片 ID", "fetch picture ID"}, {}},
    {"delete", Command::remove, {"删除图片 ID，或 delete all（需要 --yes）", "delete picture ID, or delete all (needs --yes)"}, {"all"}},
    {"upload", Command::upload, {"upload firmware|app|model FILE [--name NAME]", "upload firmware|app|model FILE [--name NAME]"},
     {"firmware", "app", "model"}},
    {"test", Command::test, {"按计划做生产测试：test --plan FILE [--junit FILE] [--operator NAME]", "run a production test by its plan: test --plan FILE [--junit FILE] [--operator NAME]"}, {}},
    {"results", Command::results, {"列出或导出生产测试记录；results sync 把暂存的记录发送到数据库", "list or export production-test records; results sync sends the spooled records to the database"}, {"sync"}},
};

const std::vector<Example> kExamples = {
    {"camera-cli ports", {"列出端口及其描述", "list the ports and their descriptions"}},
    {"camera-cli -p /dev/ttyUSB0 info", {"读取版本、模型信息和序列号", "read the versions, model information and serial number"}},
    {"camera-cli --all-ports --json upload firmware fw.bin > result.jsonl", {"", ""}},
    {"camera-cli --watch --usb 1a86:7523 --json take >> station.jsonl", {"", ""}},
    {"camera-cli -m dx-dt -p COM7 upload app app.tar", {"V1 应用升级", "V1 application update"}},
    {"camera-cli -p COM7 set heater 40", {"加热丝占空比设为 40 %，并读回", "heater duty cycle set to 40 %, and read back"}},
    {"camera-cli --profile station.toml --json info", {"按工位配置文件的端口读取", "read from the ports of the station profile"}},
    {"camera-cli -p COM7 reset --yes", {"恢复出厂设置", "reset to factory settings"}},
    {"camera-cli --all-ports test --plan station/plans/sample.toml --junit junit.xml", {"", ""}},
    {"camera-cli results --sn SN12345678", {"此序列号的测试记录", "the test records of this serial number"}},
    {"camera-cli --db postgresql://db/results results sync", {"发送暂存的记录", "send the spooled records"}},
};

const std::vector<ExitCode> kExitCodes = {
    {exitcode::ok, {"每个端口上命令都成功", "the command succeeded on every port"}},
    {exitcode::failed, {"某个端口上摄像头失败、拒绝或未应答（也包括升级后摄像头未恢复应答）", "a camera failed, refused or did not answer on some port (also: it did not come back after an upload)"}},
    {exitcode::usage, {"用法错误（未知的选项、型号或命令，数值超出范围，文件缺失或为空……），在打开任何端口之前报告", "a usage error (an unknown option, model or command, a number out of range, a missing or empty file, ...), reported before any port is opened"}},
    {exitcode::noPort, {"端口无法打开或出错，连接断开，或没有列出摄像头端口", "a port could not be opened or failed, the link was lost, or no camera port is listed"}},
    {exitcode::interrupted, {"被中断（Ctrl-C、SIGTERM、SIGHUP，或标准输出被关闭）；中断的上传下次续传", "interrupted (Ctrl-C, SIGTERM, SIGHUP, or standard output closed); an interrupted upload resumes next time"}},
};

// The same words as a plan's "model".
const std::vector<std::string> kModelWords(std::begin(station::kPlanModelWords), std::end(station::kPlanModelWords));

namespace {

std::string choices(const CommandEntry &entry) {
  std::string text;
  for (const std::string &word : entry.firstWords) text += (text.empty() ? "" : " | ") + word;
  return text;
}

// Each property with its label and what it takes.
std::string propertyHelp(bool written) {
  std::string text = say("属性：", "properties:");
  for (const camera::CameraProperty &p : camera::cameraProperties()) {
    if (written && !p.writable) continue;
    text += std::string("\n  ") + p.name + "  " + camera::text(p.label);
    if (p.writable) text += say("，", ", ") + camera::propertyRangeText(p);
    if (p.meaning) text += say("（%1）", " (%1)", {camera::text(*p.meaning)});
    if (!p.writable) text += say("（只读）", " (read only)");
  }
  return text;
}

std::string modelHelp() {
  std::string text;
  for (const std::string &word : kModelWords) text += (text.empty() ? "" : " | ") + word;
  return say("%1，或代码 0–%2（默认 %3）", "%1, or the code 0–%2 (default %3)",
             {text, std::to_string(kModelWords.size() - 1), kModelWords.front()});
}

std::string helpFooter() {
  std::string text = say("示例：\n", "Examples:\n");
  for (const Example &example : kExamples) {
    std::string line = std::string("  ") + example.commandLine;
    if (!example.what.empty()) line += std::string(line.size() < 54 ? 54 - line.size() : 2, ' ') + example.what.text();
    text += line + "\n";
  }
  text += say("\n退出码（多个端口时取各端口中最大的）：", "\nExit codes (with several ports, the highest of any port):");
  for (const ExitCode &exit : kExitCodes) {
    const std::string code = std::to_string(exit.code);
    text += "\n  " + code + std::string(5 - code.size(), ' ') + exit.meaning.text();
  }
  return text;
}

// The help's own words, in the language of the run: CLI11's labels (its own
// English for English).
std::shared_ptr<CLI::Formatter> formatterOfTheRun() {
  auto formatter = std::make_shared<CLI::Formatter>();
  const std::pair<const char *, const char *> labels[] = {
      {"Usage", "用法"},        {"OPTIONS", "选项"},    {"SUBCOMMAND", "命令"}, {"SUBCOMMANDS", "命令"},
      {"Positionals", "参数"}, {"REQUIRED", "（必需）"}, {"Needs", "需要"},     {"Excludes", "不能与"}};
  if (camera::textLanguage() == camera::Language::zh)
    for (const auto &[key, text] : labels) formatter->label(key, text);
  formatter->column_width(34);
  return formatter;
}

}  // namespace

CommandLine::CommandLine() : app(kProgramSummary.text(), "camera-cli") {
  const std::string optionsGroup = say("选项", "Options");
  const std::string helpText = say("显示本帮助并退出", "show this help and exit");
  app.option_defaults()->group(optionsGroup);
  app.formatter(formatterOfTheRun());
  app.footer(helpFooter());
  // Inherited by the commands, so set before they are added: "/x" is a path, never an option.
  app.set_help_flag("-h,--help", helpText);
  app.allow_windows_style_options(false);
  app.fallthrough();
  app.require_subcommand(0, 1);
  app.add_option("-p,--port", raw.ports, say("要操作的端口；可重复给出多个；PORT@MODEL[:ADDR] 为该端口指定型号和地址",
                     "a port to work on; repeat for several; PORT@MODEL[:ADDR] gives that port its own model and address"))
      ->type_name("PORT")
      ->allow_extra_args(false);
  app.add_flag("--all-ports", raw.allPorts, say("列出的每个 USB 串口适配器和模拟摄像头",
                                                   "every USB adapter and simulated camera listed"));
  app.add_option("--usb", raw.usb, say("只用这种 USB 适配器（VID:PID，可重复）：限定 --all-ports、--watch 和自动选择的端口",
                     "only adapters of this kind (VID:PID, repeat for several): limits --all-ports, --watch and the port picked by itself"))
      ->type_name("VID:PID")
      ->allow_extra_args(false);
  baud = app.add_option("-b,--baud", raw.baud, say("波特率（默认：型号的波特率）", "baud rate (default: the model's)"))->type_name("RATE");
  address = app.add_option("-a,--address", raw.address, say("从机地址 0–255，十进制或 0x 十六进制（默认：型号建议的地址）", "slave address 0–255, decimal or 0x hex (default: the model's)"))->type_name("ADDR");
  model = app.add_option("-m,--model", raw.model, modelHelp())->type_name("MODEL");
  app.add_option("-o,--output", raw.output, say("图片目录：每个端口一个子目录（默认：当前目录）", "where pictures go: one folder per port below it (default: the working folder)"))->type_name("DIR");
  app.add_option("--profile", raw.profile,
                 say("工位配置文件（TOML）：端口或 USB 标识、各端口的型号和地址、波特率、图片目录、跟踪文件、工位名；命令行上的选项优先", "the station profile (TOML): ports or USB ids, each port's model and address, baud rate, picture folder, trace file, station name; options on the command line come first"))
      ->type_name("FILE");
  app.add_flag("--json", raw.json, say("每个端口每个命令一行 JSON（JSON Lines）", "one JSON line per port per command (JSON Lines)"));
  app.add_option("--db", raw.db, say("生产测试结果数据库：postgresql:// 地址或 SQLite 文件（默认：图片目录中的 results.sqlite）", "the production-test results database: a postgresql:// address or an SQLite file (default: results.sqlite in the picture folder)"))
      ->type_name("DB");
  app.add_option("--trace", raw.trace, say("把每个端口的通信逐行解码写入文件", "the traffic of every port, one decoded line each, into FILE"))->type_name("FILE");
  app.add_flag("--no-sn", raw.noSn, say("不在命令之前读取摄像头序列号（结果行中没有 sn）", "do not read the camera's serial number before the command (no sn in the result line)"));
  app.add_flag("--watch", raw.watch, say("等待摄像头接入，对每个新摄像头执行命令，直到中断", "wait for cameras to appear and run the command on each new one, until interrupted"));
  app.add_flag("--yes", raw.yes, say("确认恢复出厂设置和删除全部图片", "confirm reset and delete all"));
  app.add_flag("-q,--quiet", raw.quiet, say("不显示进度", "no progress"));
  app.add_flag("-v,--verbose", raw.verbose, say("在标准错误上显示摄像头层的诊断行及其端口", "the camera layer's diagnostic lines on standard error, with their port"));
  app.add_flag("--version", raw.version, say("显示版本并退出", "show the versions and exit"));
  app.add_option("--lang", raw.language,
                 say("消息的语言：zh 或 en（默认：按区域设置 LC_ALL、LC_MESSAGES、LANG）",
                     "the language of the messages: zh or en (default: the locale's, LC_ALL, LC_MESSAGES, LANG)"))
      ->type_name("LANG");

  for (const CommandEntry &entry : kCommands) {
    CLI::App *sub = app.add_subcommand(entry.name, entry.help.text());
    sub->group(say("命令", "Commands"));
    sub->set_help_flag("-h,--help", helpText)->group(optionsGroup);
    commands.push_back(Named{sub, &entry});
    switch (entry.command) {
      case Command::get:
        sub->add_option("PROPERTY", raw.property, propertyHelp(false))->type_name("");
        sub->add_flag("--raw", raw.rawIds, say("PROPERTY 是属性 ID (0–255)，值为原始字节", "PROPERTY is a property ID (0–255), the value raw bytes"));
        break;
      case Command::set:
        sub->add_option("PROPERTY", raw.property, propertyHelp(true))->type_name("");
        sub->add_option("VALUE", raw.values, say("值，十进制或 0x 十六进制；拍照角度为两个值", "the value, decimal or 0x hex; the capture angles are two values"))->type_name("");
        sub->add_flag("--raw", raw.rawIds, say("PROPERTY 是属性 ID (0–255)，VALUE 为任意字节，不检查范围", "PROPERTY is a property ID (0–255), VALUE any bytes, no range checked"));
        break;
      case Command::sn:
        sub->add_option("--set", raw.sn, say("要写入的序列号", "the serial number to write"))->type_name("SN")->each([this](const std::string &) { raw.snSet = true; });
        break;
      case Command::reboot:
      case Command::reset:
        sub->add_flag("--wait", raw.wait, say("等待摄像头重启后再次应答", "wait until the camera answers again after its restart"));
        break;
      case Command::door:
        sub->add_option("STATE", raw.door, choices(entry))->type_name("");
        break;
      case Command::fetch:
      case Command::remove:
        sub->add_option("ID", raw.id, say("图片 ID", "picture ID"))->type_name("");
        break;
      case Command::upload:
        sub->add_option("KIND", raw.uploadKind, choices(entry))->type_name("");
        sub->add_option("FILE", raw.file, say("文件", "file"))->type_name("");
        sub->add_option("--name", raw.name, say("模型名称，或 V1 应用升级发给摄像头的文件名",
                                               "the model name, or the file name the V1 application update gives the camera"))
            ->type_name("NAME")
            ->each([this](const std::string &) { raw.nameGiven = true; });
        break;
      case Command::test:
        sub->add_option("--plan", raw.plan, say("测试计划（TOML）：型号和各个步骤及其限值", "the test plan (TOML): the model and the steps with their limits"))->type_name("FILE");
        sub->add_option("--junit", raw.junit, say("把每个摄像头的记录写成 JUnit XML（每个步骤一个测试用例）", "each camera's record as JUnit XML (one test case per step)"))->type_name("FILE");
        sub->add_option("--operator", raw.operatorName, say("操作员姓名，写入记录", "the operator's name, written into the record"))->type_name("NAME");
        break;
      case Command::results:
        sub->add_option("ACTION", raw.resultsAction, choices(entry) + say("：发送暂存的记录", ": send the spooled records"))->type_name("");
        sub->add_option("--sn", raw.resultsSn, say("只列出此序列号的记录", "only the records of this serial number"))->type_name("SN");
        sub->add_option("--day", raw.resultsDay, say("只列出这一天（UTC）开始的记录", "only the records started on this day (UTC)"))->type_name("YYYY-MM-DD");
        sub->add_flag("--failed", raw.resultsFailed, say("只列出未通过的记录", "only the records that did not pass"));
        sub->add_flag("--csv", raw.csv, say("CSV 表格，每个测量一行", "a CSV table, a row per measurement"));
        break;
      default:
        break;
    }
  }

}

}  // namespace cli
