#include "cli/commandline.h"

#include <iterator>

#include "camera/cameraproperties.h"
#include "station/plan.h"

namespace cli {

const char kProgramVersion[] = CAMERA_CLI_VERSION;
const char kProgramSummary[] = "摄像头命令行工具：在一个或多个串口上测试、配置和升级摄像头";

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
    {"ports", Command::ports, "列出端口及其描述", {}},
    {"heartbeat", Command::heartbeat, "心跳", {}},
    {"info", Command::info, "版本、模型信息、序列号（Kolva：其版本应答）", {}},
    {"get", Command::get, "按名称读取属性（取值范围和单位见 get --help）；--raw 按 ID 读取", propertyNames(false)},
    {"set", Command::set, "按名称写属性并读回；--raw 按 ID 写入任意字节", propertyNames(true)},
    {"sn", Command::sn, "读取序列号；--set SN 写入", {}},
    {"door", Command::door, "模拟开门 open 或关门 close", {"open", "close"}},
    {"reboot", Command::reboot, "重启摄像头", {}},
    {"reset", Command::reset, "恢复出厂设置（需要 --yes）", {}},
    {"take", Command::take, "拍照并保存图片", {}},
    {"pictures", Command::pictures, "列出摄像头存储的图片", {}},
    {"fetch", Command::fetch, "取回图片 ID", {}},
    {"delete", Command::remove, "删除图片 ID，或 delete all（需要 --yes）", {"all"}},
    {"upload", Command::upload, "upload firmware|app|model FILE [--name NAME]", {"firmware", "app", "model"}},
    {"test", Command::test, "按计划做生产测试：test --plan FILE [--junit FILE] [--operator NAME]", {}},
    {"results", Command::results, "列出或导出生产测试记录；results sync 把暂存的记录发送到数据库", {"sync"}},
};

const std::vector<Example> kExamples = {
    {"camera-cli ports", "列出端口及其描述"},
    {"camera-cli -p /dev/ttyUSB0 info", "读取版本、模型信息和序列号"},
    {"camera-cli --all-ports --json upload firmware fw.bin > result.jsonl", ""},
    {"camera-cli --watch --usb 1a86:7523 --json take >> station.jsonl", ""},
    {"camera-cli -m dx-dt -p COM7 upload app app.tar", "V1 应用升级"},
    {"camera-cli -p COM7 set heater 40", "加热丝占空比设为 40 %，并读回"},
    {"camera-cli --profile station.toml --json info", "按工位配置文件的端口读取"},
    {"camera-cli -p COM7 reset --yes", "恢复出厂设置"},
    {"camera-cli --all-ports test --plan station/plans/sample.toml --junit junit.xml", ""},
    {"camera-cli results --sn SN12345678", "此序列号的测试记录"},
    {"camera-cli --db postgresql://db/results results sync", "发送暂存的记录"},
};

const std::vector<ExitCode> kExitCodes = {
    {exitcode::ok, "每个端口上命令都成功"},
    {exitcode::failed, "某个端口上摄像头失败、拒绝或未应答（也包括升级后摄像头未恢复应答）"},
    {exitcode::usage, "用法错误（未知的选项、型号或命令，数值超出范围，文件缺失或为空……），在打开任何端口之前报告"},
    {exitcode::noPort, "端口无法打开或出错，连接断开，或没有列出摄像头端口"},
    {exitcode::interrupted, "被中断（Ctrl-C、SIGTERM、SIGHUP，或标准输出被关闭）；中断的上传下次续传"},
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
  std::string text = "属性：";
  for (const camera::CameraProperty &p : camera::cameraProperties()) {
    if (written && !p.writable) continue;
    text += std::string("\n  ") + p.name + "  " + p.label;
    if (p.writable) text += "，" + camera::propertyRangeText(p);
    if (*p.meaning) text += std::string("（") + p.meaning + "）";
    if (!p.writable) text += "（只读）";
  }
  return text;
}

std::string modelHelp() {
  std::string text;
  for (const std::string &word : kModelWords) text += (text.empty() ? "" : " | ") + word;
  return text + "，或代码 0–" + std::to_string(kModelWords.size() - 1) + "（默认 " + kModelWords.front() + "）";
}

std::string helpFooter() {
  std::string text = "示例：\n";
  for (const Example &example : kExamples) {
    std::string line = std::string("  ") + example.commandLine;
    if (*example.what) line += std::string(line.size() < 54 ? 54 - line.size() : 2, ' ') + example.what;
    text += line + "\n";
  }
  text += "\n退出码（多个端口时取各端口中最大的）：";
  for (const ExitCode &exit : kExitCodes) {
    const std::string code = std::to_string(exit.code);
    text += "\n  " + code + std::string(5 - code.size(), ' ') + exit.meaning;
  }
  return text;
}

// The help's own words, in Chinese: CLI11's labels and group names.
std::shared_ptr<CLI::Formatter> chineseFormatter() {
  auto formatter = std::make_shared<CLI::Formatter>();
  const std::pair<const char *, const char *> labels[] = {
      {"Usage", "用法"},        {"OPTIONS", "选项"},    {"SUBCOMMAND", "命令"}, {"SUBCOMMANDS", "命令"},
      {"Positionals", "参数"}, {"REQUIRED", "（必需）"}, {"Needs", "需要"},     {"Excludes", "不能与"}};
  for (const auto &[key, text] : labels) formatter->label(key, text);
  formatter->column_width(34);
  return formatter;
}

}  // namespace

CommandLine::CommandLine() : app(kProgramSummary, "camera-cli") {
  app.option_defaults()->group("选项");
  app.formatter(chineseFormatter());
  app.footer(helpFooter());
  // Inherited by the commands, so set before they are added: "/x" is a path, never an option.
  app.set_help_flag("-h,--help", "显示本帮助并退出");
  app.allow_windows_style_options(false);
  app.fallthrough();
  app.require_subcommand(0, 1);
  app.add_option("-p,--port", raw.ports, "要操作的端口；可重复给出多个；PORT@MODEL[:ADDR] 为该端口指定型号和地址")
      ->type_name("PORT")
      ->allow_extra_args(false);
  app.add_flag("--all-ports", raw.allPorts, "列出的每个 USB 串口适配器和模拟摄像头");
  app.add_option("--usb", raw.usb, "只用这种 USB 适配器（VID:PID，可重复）：限定 --all-ports、--watch 和自动选择的端口")
      ->type_name("VID:PID")
      ->allow_extra_args(false);
  baud = app.add_option("-b,--baud", raw.baud, "波特率（默认：型号的波特率）")->type_name("RATE");
  address = app.add_option("-a,--address", raw.address, "从机地址 0–255，十进制或 0x 十六进制（默认：型号建议的地址）")->type_name("ADDR");
  model = app.add_option("-m,--model", raw.model, modelHelp())->type_name("MODEL");
  app.add_option("-o,--output", raw.output, "图片目录：每个端口一个子目录（默认：当前目录）")->type_name("DIR");
  app.add_option("--profile", raw.profile,
                 "工位配置文件（TOML）：端口或 USB 标识、各端口的型号和地址、波特率、图片目录、跟踪文件、工位名；命令行上的选项优先")
      ->type_name("FILE");
  app.add_flag("--json", raw.json, "每个端口每个命令一行 JSON（JSON Lines）");
  app.add_option("--db", raw.db, "生产测试结果数据库：postgresql:// 地址或 SQLite 文件（默认：图片目录中的 results.sqlite）")
      ->type_name("DB");
  app.add_option("--trace", raw.trace, "把每个端口的通信逐行解码写入文件")->type_name("FILE");
  app.add_flag("--no-sn", raw.noSn, "不在命令之前读取摄像头序列号（结果行中没有 sn）");
  app.add_flag("--watch", raw.watch, "等待摄像头接入，对每个新摄像头执行命令，直到中断");
  app.add_flag("--yes", raw.yes, "确认恢复出厂设置和删除全部图片");
  app.add_flag("-q,--quiet", raw.quiet, "不显示进度");
  app.add_flag("-v,--verbose", raw.verbose, "在标准错误上显示摄像头层的诊断行及其端口");
  app.add_flag("--version", raw.version, "显示版本并退出");

  for (const CommandEntry &entry : kCommands) {
    CLI::App *sub = app.add_subcommand(entry.name, entry.help);
    sub->group("命令");
    sub->set_help_flag("-h,--help", "显示本帮助并退出")->group("选项");
    commands.push_back(Named{sub, &entry});
    switch (entry.command) {
      case Command::get:
        sub->add_option("PROPERTY", raw.property, propertyHelp(false))->type_name("");
        sub->add_flag("--raw", raw.rawIds, "PROPERTY 是属性 ID (0–255)，值为原始字节");
        break;
      case Command::set:
        sub->add_option("PROPERTY", raw.property, propertyHelp(true))->type_name("");
        sub->add_option("VALUE", raw.values, "值，十进制或 0x 十六进制；拍照角度为两个值")->type_name("");
        sub->add_flag("--raw", raw.rawIds, "PROPERTY 是属性 ID (0–255)，VALUE 为任意字节，不检查范围");
        break;
      case Command::sn:
        sub->add_option("--set", raw.sn, "要写入的序列号")->type_name("SN")->each([this](const std::string &) { raw.snSet = true; });
        break;
      case Command::reboot:
      case Command::reset:
        sub->add_flag("--wait", raw.wait, "等待摄像头重启后再次应答");
        break;
      case Command::door:
        sub->add_option("STATE", raw.door, choices(entry))->type_name("");
        break;
      case Command::fetch:
      case Command::remove:
        sub->add_option("ID", raw.id, "图片 ID")->type_name("");
        break;
      case Command::upload:
        sub->add_option("KIND", raw.uploadKind, choices(entry))->type_name("");
        sub->add_option("FILE", raw.file, "文件")->type_name("");
        sub->add_option("--name", raw.name, "模型名称，或 V1 应用升级发给摄像头的文件名")
            ->type_name("NAME")
            ->each([this](const std::string &) { raw.nameGiven = true; });
        break;
      case Command::test:
        sub->add_option("--plan", raw.plan, "测试计划（TOML）：型号和各个步骤及其限值")->type_name("FILE");
        sub->add_option("--junit", raw.junit, "把每个摄像头的记录写成 JUnit XML（每个步骤一个测试用例）")->type_name("FILE");
        sub->add_option("--operator", raw.operatorName, "操作员姓名，写入记录")->type_name("NAME");
        break;
      case Command::results:
        sub->add_option("ACTION", raw.resultsAction, choices(entry) + "：发送暂存的记录")->type_name("");
        sub->add_option("--sn", raw.resultsSn, "只列出此序列号的记录")->type_name("SN");
        sub->add_option("--day", raw.resultsDay, "只列出这一天（UTC）开始的记录")->type_name("YYYY-MM-DD");
        sub->add_flag("--failed", raw.resultsFailed, "只列出未通过的记录");
        sub->add_flag("--csv", raw.csv, "CSV 表格，每个测量一行");
        break;
      default:
        break;
    }
  }

}

}  // namespace cli
