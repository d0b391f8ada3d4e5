// camera-cli.exe under Wine: the cross-built program itself, started in wmain
// with its arguments in UTF-16, on this driver's mapped COM port. Wine
// lists no ports, so every run names it (--port COMn): heartbeat, info, an
// upload cut by the camera's hang-up and resumed, pictures taken and fetched
// into a folder, a production test on the sample plan with its results
// database, and the exit codes 0 to 3.
// Ctrl-C and --watch are tested on Linux (tests/cli_test.cc).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "camera/protocol.h"
#include "station/sqliteconnection.h"
#include "winedriver.h"

namespace winedriver {

namespace {

using json = nlohmann::json;

// One run of the program: its arguments after --port COMn, what is done to
// the camera before it, the exit code it must end with, and its check. With
// --json every line of standard output must be a JSON object, handed to the
// check in order.
struct CliRun {
  std::vector<std::string> args;
  int exitCode;
  std::function<void(CaseRun &)> before;  // may be empty
  std::function<void(const CaseRun &, const std::vector<json> &)> check;
};

struct CliCase {
  std::string label;
  sim::CameraSim::Options options;
  std::function<void(CaseRun &)> setup;  // may be empty
  std::vector<CliRun> runs;
};

void PrintTo(const CliCase &c, std::ostream *out) { *out << c.label; }

// A camera whose raw receive gives up soon after a cut, as the program is told.
constexpr int kRawIdleMs = 2500;


// The seven fields of every line, for the mapped port, and the camera's serial
// number when it has one.
void expectLine(const json &line, const std::string &command, bool ok) {
  ASSERT_TRUE(line.is_object()) << line;
  EXPECT_EQ(line.size(), 7u + line.contains("sn")) << line;
  ASSERT_TRUE(line.contains("errorKind")) << line;
  if (ok) {
    EXPECT_TRUE(line["errorKind"].is_null()) << line;
  }
  EXPECT_EQ(line.value("port", ""), wineSettings().com);
  EXPECT_EQ(line.value("command", ""), command);
  EXPECT_EQ(line.value("ok", !ok), ok) << line;
  ASSERT_TRUE(line.contains("seconds") && line["seconds"].is_number()) << line;
  EXPECT_GE(line["seconds"].get<double>(), 0);
  EXPECT_EQ(line["error"].is_null(), ok) << line;
}

std::function<void(const CaseRun &, const std::vector<json> &)> oneLine(
    const std::string &command, bool ok, std::function<void(const CaseRun &, const json &)> more = nullptr) {
  return [command, ok, more](const CaseRun &run, const std::vector<json> &lines) {
    ASSERT_EQ(lines.size(), 1u) << run.output;
    ASSERT_NO_FATAL_FAILURE(expectLine(lines[0], command, ok));
    if (more) more(run, lines[0]);
  };
}

// A usage error: said on standard error, one result line on no port (these
// runs all ask for --json), and the port never opened.
std::function<void(const CaseRun &, const std::vector<json> &)> refused(const std::string &message) {
  return [message](const CaseRun &run, const std::vector<json> &lines) {
    ASSERT_EQ(lines.size(), 1u) << run.output;
    EXPECT_EQ(lines[0]["port"], nullptr);
    EXPECT_EQ(lines[0]["errorKind"], "usage");
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
    EXPECT_EQ(run.sim->bytesReceived(), 0u);
  };
}

const std::string kFolder = "固件";
const std::string kFirmware = kFolder + "\\固件包.bin";  // as the Windows program is given it
constexpr size_t kFirmwareSize = 96 * 1024;
constexpr size_t kCutAt = 40000;  // file bytes the camera takes before it hangs up

void writeFirmware(CaseRun &run) {
  run.sim->withState([](sim::CameraState &s) {
    s.uploads.rawIdleMs = kRawIdleMs;
    s.uploads.checkMs = 20;
  });
  std::filesystem::create_directories(run.dir + "/" + kFolder);
  writeFile(run.dir + "/" + kFolder + "/固件包.bin", binaryPattern(kFirmwareSize));
}

Bytes firmwareHeld(const CaseRun &run) {
  return run.sim->withState([](sim::CameraState &s) { return s.uploads.firmware.received; });
}

// The one picture the camera holds after a take.
Bytes heldPicture(const CaseRun &run) {
  return run.sim->withState([](sim::CameraState &s) {
    return s.originPictures.size() == 1 ? s.originPictures.front().jpeg : Bytes();
  });
}

// The sample plan in a folder of the run, as the Windows program is given it.
const std::string kPlan = "计划\\出厂检验.toml";

void copyPlan(CaseRun &run) {
  std::filesystem::create_directories(std::filesystem::u8path(run.dir + "/计划"));
  std::filesystem::copy_file(CAMERA_SAMPLE_PLAN, std::filesystem::u8path(run.dir + "/计划/出厂检验.toml"));
}

// The runs the production tests left in the results database of 结果,
// read by this side's own SQLite.
std::string runsStored(const CaseRun &run) {
  auto connection = station::SqliteConnection::open(run.dir + "/结果/results.sqlite");
  if (!connection.ok()) return "no database: " + connection.detail();
  auto runs = (*connection)->run("SELECT count(*) FROM runs WHERE passed = 1", {});
  if (!runs.ok()) return "no runs: " + runs.detail();
  return runs->front().front().value_or("");
}

const CliCase kCliCases[] = {
    {"Heartbeat", camera(), nullptr,
     {{{"--json", "heartbeat"}, 0, nullptr,
       oneLine("heartbeat", true,
               [](const CaseRun &run, const json &line) {
                 EXPECT_EQ(line["result"], true);
                 EXPECT_EQ(line["sn"], "5be0c13a9d27f468") << line;
                 auto sent = run.requestsFor(0x01);
                 ASSERT_EQ(sent.size(), 1u);
                 EXPECT_EQ(hex(sent[0].raw), hex(kHeartbeatRequest));
               })},
      // For people: one line in Chinese, UTF-8 on standard output.
      {{"heartbeat"}, 0, nullptr,
       [](const CaseRun &run, const std::vector<json> &) {
         ASSERT_EQ(run.lines.size(), 1u) << run.output;
         EXPECT_EQ(run.lines[0].rfind(wineSettings().com + " (5be0c13a9d27f468)  heartbeat  成功  心跳正常  (", 0), 0u)
             << run.output;
       }}}},
    // The texts travel as UTF-8 from the camera to the JSON line.
    {"Info", camera(),
     changeState([](sim::CameraState &s) {
       s.appVersion = "SDK_V2.7.0_货架";
       s.serialNumber = std::string("a1b2c3d4e5f60718\0", 17);
     }),
     {{{"--json", "info"}, 0, nullptr, oneLine("info", true, [](const CaseRun &, const json &line) {
         const json &r = line["result"];
         EXPECT_EQ(r["appVersion"], "SDK_V2.7.0_货架");
         EXPECT_EQ(r["systemVersion"], "SYS_V1.4.2_20231102");
         EXPECT_EQ(r["vtVersion"], "VT_APP_V1.8.3");
         EXPECT_EQ(r["modelInfo"], json({"shelf-det-v5", "input 640x384", "classes 86", "build 20240318"}));
         EXPECT_EQ(r["sn"], "a1b2c3d4e5f60718");
       })}}},
    // The camera hangs up inside the upload; the next run resumes at the
    // camera's offset, the camera comes back, and it holds the exact file.
    {"UploadCutByAHangUpResumes", camera(), writeFirmware,
     // No serial number read first: the camera counts only the upload's bytes.
     {{{"--json", "--no-sn", "upload", "firmware", kFirmware}, 3,
       [](CaseRun &run) { run.sim->hangUpAfterReceiving(30 + kCutAt); },
       oneLine("upload", false,
               [](const CaseRun &run, const json &) {
                 EXPECT_EQ(firmwareHeld(run).size(), kCutAt);
               })},
      {{"--json", "upload", "firmware", kFirmware}, 0, [](CaseRun &run) { run.sim->reopen(); },
       oneLine("upload", true,
               [](const CaseRun &run, const json &line) {
                 const json &r = line["result"];
                 EXPECT_EQ(r["file"], kFirmware);
                 EXPECT_EQ(r["bytes"], kFirmwareSize);
                 EXPECT_EQ(r["resumedAt"], kCutAt);
                 EXPECT_EQ(r["cameraBack"], true);
                 EXPECT_NE(run.errors.find("处续传"), std::string::npos) << run.errors;
                 EXPECT_NE(run.errors.find("上传 100%"), std::string::npos) << run.errors;
                 expectSameBytes(firmwareHeld(run), binaryPattern(kFirmwareSize), "what the camera holds");
               })}}},
    // Pictures into a folder given with -o: the port's folder in it never
    // takes a Windows device name, which could not be created ("COM7_").
    {"TakeAndFetchIntoAFolder", camera(), nullptr,
     {{{"--json", "-o", "图片", "take"}, 0, nullptr,
       oneLine("take", true,
               [](const CaseRun &run, const json &line) {
                 const std::string file = line["result"]["file"];
                 EXPECT_NE(file.find(wineSettings().com + "_"), std::string::npos) << file;
                 EXPECT_EQ(line["result"]["bytes"].get<size_t>(), heldPicture(run).size());
                 expectSameBytes(readFile(run.dir + "/图片/" + wineSettings().com + "_/1.jpg"), heldPicture(run),
                                 "the picture taken");
               })},
      {{"--json", "-o", "取回", "fetch", "1"}, 0, nullptr,
       oneLine("fetch", true,
               [](const CaseRun &run, const json &) {
                 expectSameBytes(readFile(run.dir + "/取回/" + wineSettings().com + "_/1.jpg"), heldPicture(run),
                                 "the picture fetched");
               })}}},
    // The sample plan passes: the record beside its picture, one row in the
    // results database; a second run, for people, says PASS and adds its own.
    {"ProductionTestOnTheSamplePlan", camera(), copyPlan,
     {{{"--json", "-o", "结果", "test", "--plan", kPlan}, 0, nullptr,
       oneLine("test", true,
               [](const CaseRun &run, const json &line) {
                 const json &r = line["result"];
                 EXPECT_EQ(r["passed"], true) << r;
                 EXPECT_EQ(r["serialNumber"], "5be0c13a9d27f468");
                 ASSERT_EQ(r["steps"].size(), 8u) << r;
                 for (const json &step : r["steps"]) EXPECT_EQ(step["status"], "pass") << step;
                 std::vector<std::filesystem::path> records;
                 for (const auto &entry :
                      std::filesystem::recursive_directory_iterator(std::filesystem::u8path(run.dir + "/结果")))
                   if (entry.path().filename() == "record.json") records.push_back(entry.path());
                 ASSERT_EQ(records.size(), 1u);
                 const Bytes text = readFile(records[0].u8string());
                 const json record = json::parse(text.begin(), text.end(), nullptr, false);
                 ASSERT_TRUE(record.is_object());
                 EXPECT_EQ(record["id"], r["id"]);
                 ASSERT_EQ(record["pictures"].size(), 1u) << record;
                 EXPECT_TRUE(std::filesystem::is_regular_file(records[0].parent_path() /
                                                              record["pictures"][0]["file"].get<std::string>()));
                 EXPECT_EQ(runsStored(run), "1");
               })},
      {{"-o", "结果", "test", "--plan", kPlan}, 0, nullptr,
       [](const CaseRun &run, const std::vector<json> &) {
         ASSERT_EQ(run.lines.size(), 1u) << run.output;
         EXPECT_EQ(run.lines[0].rfind(wineSettings().com + "  PASS 5be0c13a9d27f468 (8 步, ", 0), 0u) << run.output;
         EXPECT_EQ(runsStored(run), "2");
       }}}},
    {"ACameraThatRefusesIsExitCodeOne", camera(),
     changeState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReboot); }),
     {{{"--json", "reboot"}, 1, nullptr, oneLine("reboot", false)}}},
    {"UsageErrorsAreExitCodeTwo", camera(), nullptr,
     {{{"--json", "-m", "foo", "heartbeat"}, 2, nullptr, refused("未知的摄像头型号")},
      {{"--json", "upload", "firmware", "没有.bin"}, 2, nullptr, refused("没有.bin: 文件不存在")},
      // This run's own port a second time (the program is always given it once).
      {{"--json", "--port", wineSettings().com, "heartbeat"}, 2, nullptr, refused("给了两次")},
      {{"--lang", "en", "--json", "-m", "foo", "heartbeat"}, 2, nullptr, refused("unknown camera model \"foo\"")}}},
    // A port that cannot be opened is exit code 3; the mapped one still reports.
    {"APortThatCannotOpenIsExitCodeThree", camera(), nullptr,
     {{{"--json", "--port", kUnmappedPort, "heartbeat"}, 3, nullptr,
       [](const CaseRun &run, const std::vector<json> &lines) {
         ASSERT_EQ(lines.size(), 2u) << run.output;
         for (const json &line : lines) {
           EXPECT_EQ(line["ok"], line["port"] == wineSettings().com) << line;
           if (line["port"] == kUnmappedPort) {
             EXPECT_EQ(line["error"].get<std::string>().rfind("无法打开端口", 0), 0u) << line;
           }
         }
         EXPECT_EQ(run.requestsFor(0x01).size(), 1u);
       }}}},
};

class WineCliTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(WineCliTest, Runs) {
  const CliCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(expectWineRun());
  // The program's own waits, shortened as on Linux; Wine hands the
  // environment on to the Windows process.
  setenv("CAMERA_CLI_RESTART_INTERVAL_MS", "100", 1);
  setenv("CAMERA_CLI_RAW_RECEIVE_IDLE_MS", std::to_string(kRawIdleMs).c_str(), 1);
  CaseCamera camera(c.label, c.options);
  CaseRun &run = camera.run;
  if (c.setup) c.setup(run);
  for (size_t i = 0; i < c.runs.size(); ++i) {
    const CliRun &step = c.runs[i];
    if (step.before) step.before(run);
    // The system's own Chinese, whatever Wine makes of this machine's locale,
    // unless the run names its language.
    std::vector<std::string> program = {wineSettings().cliExe, "--port", wineSettings().com};
    if (std::find(step.args.begin(), step.args.end(), "--lang") == step.args.end())
      program.insert(program.begin() + 1, {"--lang", "zh"});
    program.insert(program.end(), step.args.begin(), step.args.end());
    camera.runProgram(program, true);
    SCOPED_TRACE("run " + std::to_string(i + 1) + " of " + c.label + "; standard output:\n" + run.output +
                 "\nstandard error:\n" + run.errors);
    EXPECT_EQ(run.exitCode, step.exitCode);
    std::vector<json> lines;
    const bool asJson = std::find(step.args.begin(), step.args.end(), "--json") != step.args.end();
    for (const std::string &line : run.lines) {
      if (!asJson) break;
      json parsed = json::parse(line, nullptr, false);
      ASSERT_FALSE(parsed.is_discarded()) << "not a JSON line: " << line;
      lines.push_back(std::move(parsed));
    }
    step.check(run, lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, WineCliTest, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase> &info) { return info.param.label; });

}  // namespace

}  // namespace winedriver
