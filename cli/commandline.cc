#include "cli/commandline.h"

namespace cli {

const char kProgramVersion[] = CAMERA_CLI_VERSION;
const Wording kProgramSummary{"摄像头命令行工具：在一个或多个串口上测试、配置和升级摄像头",
                               "camera command-line tool: test, configure and update cameras on one or more serial ports"};

const std::vector<CommandEntry> kCommands = {
    {"ports", Command::ports, {"列出端口及其描述", "list the ports and their descriptions"}, {}},
    {"heartbeat", Command::heartbeat, {"心跳", "heartbeat"}, {}},
    {"info", Command::info, {"版本、模型信息、序列号（Kolva：其版本应答）", "versions, model information, serial number (Kolva: its version answer)"}, {}},
    {"get", Command::get, {"按 ID (0–255) 读取属性", "read a property by its ID (0–255)"}, {}},
    {"set", Command::set, {"写属性：ID 和字节值 0–255", "write a property: ID and byte values 0–255"}, {}},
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
};

const std::vector<Example> kExamples = {
    {"camera-cli ports", {"列出端口及其描述", "list the ports and their descriptions"}},
    {"camera-cli -p /dev/ttyUSB0 info", {"读取版本、模型信息和序列号", "read the versions, model information and serial number"}},
    {"camera-cli --all-ports --json upload firmware fw.bin > result.jsonl", {"", ""}},
    {"camera-cli --watch --usb 1a86:7523 --json take >> station.jsonl", {"", ""}},
    {"camera-cli -m dx-dt -p COM7 upload app app.tar", {"V1 应用升级", "V1 application update"}},
    {"camera-cli -p COM7 reset --yes", {"恢复出厂设置", "reset to factory settings"}},
};

const std::vector<ExitCode> kExitCodes = {
    {exitcode::ok, {"每个端口上命令都成功", "the command succeeded on every port"}},
    {exitcode::failed,
     {"某个端口上摄像头失败或拒绝（也包括升级后摄像头未恢复应答）",
      "a camera failed or refused on some port (also: it did not come back after an upload)"}},
    {exitcode::usage,
     {"用法错误（未知的选项、型号或命令，数值超出范围，文件缺失或为空……），在打开任何端口之前报告",
      "a usage error (an unknown option, model or command, a number out of range, a missing or empty file, ...), "
      "reported before any port is opened"}},
    {exitcode::noPort,
     {"端口无法打开，摄像头未应答（--all-ports、--watch），或连接断开",
      "a port could not be opened, its camera did not answer (--all-ports, --watch), or the link was lost"}},
    {exitcode::interrupted,
     {"被中断（Ctrl-C、SIGTERM、SIGHUP，或标准输出被关闭）；中断的上传下次续传",
      "interrupted (Ctrl-C, SIGTERM, SIGHUP, or standard output closed); an interrupted upload resumes next time"}},
};

const std::vector<std::string> kModelWords = {"pell", "orlo", "dx", "kolva", "dx-dt"};

namespace {

std::string choices(const CommandEntry &entry) {
  std::string text;
  for (const std::string &word : entry.firstWords) text += (text.empty() ? "" : " | ") + word;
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
  address = app.add_option("-a,--address", raw.address, say("从机地址 0–255，十进制或 0x 十六进制（默认：型号建议的地址）",
                                                           "slave address 0–255, decimal or 0x hex (default: the model's)"))->type_name("ADDR");
  app.add_option("-m,--model", raw.model, modelHelp())->type_name("MODEL");
  app.add_option("-o,--output", raw.output, say("图片目录：每个端口一个子目录（默认：当前目录）",
                                                 "where pictures go: one folder per port below it (default: the working folder)"))->type_name("DIR");
  app.add_flag("--json", raw.json, say("每个端口每个命令一行 JSON（JSON Lines）", "one JSON line per port per command (JSON Lines)"));
  app.add_option("--trace", raw.trace, say("把每个端口的通信逐行解码写入文件", "the traffic of every port, one decoded line each, into FILE"))->type_name("FILE");
  app.add_flag("--watch", raw.watch, say("等待摄像头接入，对每个新摄像头执行命令，直到中断",
                                              "wait for cameras to appear and run the command on each new one, until interrupted"));
  app.add_flag("--yes", raw.yes, say("确认恢复出厂设置和删除全部图片", "confirm reset and delete all"));
  app.add_flag("-q,--quiet", raw.quiet, say("不显示进度", "no progress"));
  app.add_flag("-v,--verbose", raw.verbose, say("在标准错误上显示摄像头层的诊断行及其端口",
                                                      "the camera layer's diagnostic lines on standard error, with their port"));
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
        sub->add_option("PROPERTY", raw.property, say("属性 ID", "property ID"))->type_name("");
        break;
      case Command::set:
        sub->add_option("PROPERTY", raw.property, say("属性 ID", "property ID"))->type_name("");
        sub->add_option("VALUE", raw.values, say("字节值 0–255，可多个", "byte values 0–255, one or more"))->type_name("");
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
      default:
        break;
    }
  }

}

}  // namespace cli
