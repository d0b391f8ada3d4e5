// camera-cli run as a program against simulated cameras, each on a virtual
// port of a fixture port folder (the listing never sees this machine's ports):
// every command, --json, the exit codes, an upload cut and resumed, Ctrl-C,
// --watch and the bad entries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera/cameramodel.h"
#include "camera/protocol.h"
#include "sim/camerasim.h"
#include "station/picturemeasure.h"
#include "support/clirun.h"
#include "support/fixtureports.h"
#include "support/folderfaults.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

namespace fs = std::filesystem;
using testsupport::CliProcess;
using testsupport::CliTest;
using testsupport::kWatchPoll;
using testsupport::jsonLines;
using testsupport::readText;
using testsupport::Result;

// The seven fields of every line, and the camera's serial number when it has one.
void expectShape(const json &line) {
  ASSERT_TRUE(line.is_object());
  EXPECT_EQ(line.size(), 7u + line.contains("sn")) << line;
  for (const char *key : {"port", "command", "ok", "result", "error", "errorKind", "seconds"})
    EXPECT_TRUE(line.contains(key)) << key;
  EXPECT_EQ(line["errorKind"].is_null(), line["ok"] == true) << line;
  EXPECT_GE(line["seconds"].get<double>(), 0);
}

// Whether text holds a Chinese character (UTF-8 of U+3000 to U+9FFF, or of
// the full-width forms U+FF00 to U+FFEF).
bool hasChinese(const std::string &text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead >= 0xE3 && lead <= 0xE9) || (lead == 0xEF && (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xBC))
      return true;
  }
  return false;
}

TEST_F(CliTest, HeartbeatOnThreePortsAndOneMissing) {
  for (const char *name : {"a", "b", "c"}) startSim(name);
  Result all = run({"-p", port("a"), "-p", port("b"), "-p", port("c"), "--json", "heartbeat"});
  EXPECT_EQ(all.code, 0) << all.err;
  std::vector<json> lines = all.lines();
  ASSERT_EQ(lines.size(), 3u) << all.out;
  // A set, because the order in which the three ports report is not part of the expectation.
  std::set<std::string> ports;
  for (const json &line : lines) {
    expectShape(line);
    EXPECT_EQ(line["ok"], true);
    EXPECT_EQ(line["command"], "heartbeat");
    EXPECT_TRUE(line["error"].is_null());
    ports.insert(line["port"]);
  }
  EXPECT_EQ(ports, (std::set<std::string>{port("a"), port("b"), port("c")}));

  // Destroying the simulator takes its port away, while the next run still names it.
  sims.erase("c");
  Result missing = run({"-p", port("a"), "-p", port("b"), "-p", port("c"), "--json", "heartbeat"});
  // One missing port decides the exit code, although the other two cameras are still served.
  EXPECT_EQ(missing.code, 3) << missing.err;
  lines = missing.lines();
  ASSERT_EQ(lines.size(), 3u) << missing.out;
  for (const json &line : lines) {
    expectShape(line);
    // Both sides are booleans: ok must be true for a and b and false for c.
    EXPECT_EQ(line["ok"], line["port"] != port("c")) << line;
  }
  // The summary table goes to standard error.
  EXPECT_NE(missing.err.find("3 个端口：2 个成功，1 个失败"), std::string::npos) << missing.err;
}

// Every command on its camera, the JSON result checked against what the camera holds.
TEST_F(CliTest, EveryCommand) {
  sim::CameraSim &pell = startSim("pell");
  sim::CameraSim &dxdt = startSim("dxdt", sim::Model::dongxiaoDynamic);
  sim::CameraSim &kolva = startSim("kolva", sim::Model::kolva);
  const Bytes firmware = testsupport::testFile(20000, 3);
  testsupport::writeFile("fw.bin", firmware);
  testsupport::writeFile("app.bin", testsupport::testFile(3000, 4));
  testsupport::writeFile("model.bin", testsupport::testFile(5000, 5));

  struct Row {
    std::string portName;
    std::vector<std::string> args;
    std::function<void(const json &result)> check;
  };
  const std::vector<Row> rows = {
      {"pell", {"heartbeat"}, [](const json &r) { EXPECT_EQ(r, true); }},
      {"pell", {"info"},
       [](const json &r) {
         EXPECT_EQ(r["appVersion"], "SDK_V2.6.14");
         EXPECT_EQ(r["systemVersion"], "SYS_V1.4.2_20231102");
         EXPECT_EQ(r["vtVersion"], "VT_APP_V1.8.3");
         EXPECT_EQ(r["modelInfo"], json({"shelf-det-v5", "input 640x384", "classes 86", "build 20240318"}));
         EXPECT_EQ(r["sn"], "5be0c13a9d27f468");
       }},
      {"pell", {"get", "picrate"}, [](const json &r) { EXPECT_EQ(r["value"], 80); }},
      {"pell", {"set", "angles", "12", "200"},
       [&](const json &) {
         pell.withState([](sim::CameraState &s) {
           EXPECT_EQ(s.captureAngleA, 12);
           EXPECT_EQ(s.captureAngleB, 200);
         });
       }},
      {"pell", {"sn", "--set", "0123456789abcdef"},
       [&](const json &r) {
         EXPECT_EQ(r["sn"], "0123456789abcdef");
         pell.withState([](sim::CameraState &s) { EXPECT_EQ(s.serialNumber, std::string("0123456789abcdef\0", 17)); });
       }},
      {"pell", {"sn"}, [](const json &r) { EXPECT_EQ(r["sn"], "0123456789abcdef"); }},
      {"pell", {"door", "open"},
       [&](const json &r) {
         EXPECT_EQ(r["sent"], true);
         pell.withState([](sim::CameraState &s) {
           ASSERT_EQ(s.doorEvents.size(), 1u);
           EXPECT_EQ(s.doorEvents[0].open, 1);
         });
       }},
      {"pell", {"take", "-o", "out"},
       [](const json &r) {
         EXPECT_EQ(r["file"], "out/pell/1.jpg");
         EXPECT_EQ(fs::file_size("out/pell/1.jpg"), r["bytes"].get<uintmax_t>());
       }},
      {"pell", {"pictures"},
       [](const json &r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["id"], 1);
         EXPECT_EQ(r[0]["size"], fs::file_size("out/pell/1.jpg"));
       }},
      {"pell", {"fetch", "1"}, [](const json &r) { EXPECT_EQ(readText(r["file"]), readText("out/pell/1.jpg")); }},
      {"pell", {"delete", "1"},
       [&](const json &) { pell.withState([](sim::CameraState &s) { EXPECT_TRUE(s.originPictures.empty()); }); }},
      {"pell", {"delete", "all", "--yes"}, [](const json &r) { EXPECT_EQ(r["deleted"], "all"); }},
      {"pell", {"upload", "firmware", "fw.bin"},
       [&](const json &r) {
         EXPECT_EQ(r["cameraBack"], true);
         pell.withState([&](sim::CameraState &s) { EXPECT_EQ(s.uploads.firmware.received, firmware); });
       }},
      {"pell", {"upload", "app", "app.bin"}, [](const json &r) { EXPECT_EQ(r["cameraBack"], true); }},
      {"pell", {"upload", "model", "model.bin", "--name", "shelf_v6"},
       [&](const json &) {
         pell.withState([](sim::CameraState &s) {
           EXPECT_EQ(s.uploads.model.name, "shelf_v6");
           EXPECT_TRUE(s.uploads.model.verified);
         });
       }},
      {"pell", {"reset", "--yes"},
       [&](const json &) {
         pell.withState([](sim::CameraState &s) { EXPECT_EQ(s.captureAngleA, 30); });
         std::this_thread::sleep_for(300ms);  // the camera's restart silence
       }},
      // Last on this camera: it restarts.
      {"pell", {"reboot"}, [](const json &r) { EXPECT_EQ(r, true); }},
      {"dxdt", {"take"}, [](const json &r) { EXPECT_EQ(r["file"], "./dxdt/1.jpg"); }},
      {"dxdt", {"pictures"},
       [](const json &r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_TRUE(r[0].contains("date") && r[0].contains("gid"));
       }},
      {"dxdt", {"delete", "1"},
       [&](const json &) { dxdt.withState([](sim::CameraState &s) { EXPECT_TRUE(s.v1Pictures.empty()); }); }},
      {"dxdt", {"upload", "app", "app.bin"},
       [&](const json &) {
         dxdt.withState([](sim::CameraState &s) {
           EXPECT_EQ(s.uploads.appV1.name, "app.bin");
           EXPECT_TRUE(s.uploads.appV1.verified);
         });
       }},
      {"kolva", {"info"}, [](const json &r) { EXPECT_FALSE(r["version"].get<std::string>().empty()); }},
      {"kolva", {"take"}, [](const json &r) { EXPECT_GT(fs::file_size(r["file"].get<std::string>()), 0u); }},
  };
  const std::map<std::string, std::string> models = {{"pell", "pell"}, {"dxdt", "dx-dt"}, {"kolva", "kolva"}};
  for (const Row &row : rows) {
    std::vector<std::string> args{"-q", "--json", "-m", models.at(row.portName), "-p", port(row.portName)};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(row.portName + " " + row.args[0] + (row.args.size() > 1 ? " " + row.args[1] : ""));
    const Result r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::vector<json> lines = r.lines();
    ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
    expectShape(lines[0]);
    EXPECT_EQ(lines[0]["ok"], true) << lines[0];
    EXPECT_EQ(lines[0]["command"], row.args[0] == "delete" ? "delete" : row.args[0]);
    row.check(lines[0]["result"]);
  }
  (void)kolva;
}

// camera-sim started with only a model answers where camera-cli looks for
// that model, at the model's baud rate: the first commands of a new user work.
TEST_F(CliTest, TheSimulatorProgramAnswersAtEachModelsAddress) {
  const std::string runtime = fs::absolute("sim-runtime").string();
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  for (const char *model : {"pell", "orlo", "dx", "kolva", "dx-dt"}) {
    SCOPED_TRACE(model);
    CliProcess simulator({"--model", model, "--name", model}, {{"XDG_RUNTIME_DIR", runtime}}, {}, false, CAMERA_SIM_PATH);
    const uint32_t baud = camera::cameraModelFor(static_cast<int>(*sim::modelByName(model))).baudRate;
    ASSERT_TRUE(simulator.outHas(std::to_string(baud) + " baud")) << simulator.out() << simulator.err();
    const std::string link = runtime + "/camera-ports/" + model;
    std::vector<std::string> commands{"info", "take"};
    if (std::string(model) != "kolva") commands.push_back("heartbeat");  // Kolva has none
    for (const std::string &command : commands) {
      const Result r = run({"-q", "--json", "-m", model, "-p", link, command});
      EXPECT_EQ(r.code, 0) << command << "\n" << r.out << r.err;
      const std::vector<json> lines = r.lines();
      ASSERT_EQ(lines.size(), 1u) << r.out << r.err;
      EXPECT_EQ(lines[0]["ok"], true) << lines[0];
    }
    simulator.signal(SIGTERM);
    EXPECT_EQ(simulator.wait(10s), 0) << simulator.err();
  }
}

// camera-sim as a production test meets it: the identity and the picture
// fault its command line gives, and the known firmware image that changes
// the system version once uploaded. Options it cannot take end it with 2.
TEST_F(CliTest, TheSimulatorProgramTakesIdentityFaultsAndKnownImages) {
  const std::string runtime = fs::absolute("sim-runtime").string();
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const std::string image = testsupport::writeFile("fw.bin", testsupport::testFile(3000));
  CliProcess simulator({"--model", "pell", "--name", "line", "--restart-ms", "300", "--serial-number", "SN12345678",
                        "--app-version", "APP_1.0", "--system-version", "SYS_1.0", "--vt-version", "VT_1.0",
                        "--picture-fault", "dark", "--known-image", "firmware:SYS_2.0:" + image},
                       {{"XDG_RUNTIME_DIR", runtime}}, {}, false, CAMERA_SIM_PATH);
  ASSERT_TRUE(simulator.outHas("baud")) << simulator.out() << simulator.err();
  const std::string link = runtime + "/camera-ports/line";
  const auto info = [&] {
    const Result r = run({"-q", "--json", "-p", link, "info"});
    const std::vector<json> lines = r.lines();
    return lines.size() == 1 && lines[0]["ok"] == true ? lines[0]["result"] : json();
  };
  const json before = info();
  ASSERT_TRUE(before.is_object());
  EXPECT_EQ(before["sn"], "SN12345678");
  EXPECT_EQ(before["appVersion"], "APP_1.0");
  EXPECT_EQ(before["systemVersion"], "SYS_1.0");
  EXPECT_EQ(before["vtVersion"], "VT_1.0");

  const Result take = run({"-q", "--json", "-p", link, "take"});
  ASSERT_EQ(take.lines().size(), 1u) << take.out << take.err;
  const std::string file = take.lines()[0]["result"]["file"];
  const std::string jpeg = readText(file);
  const station::PictureFigures dark =
      station::measurePicture(reinterpret_cast<const uint8_t *>(jpeg.data()), jpeg.size());
  ASSERT_TRUE(dark.decoded) << dark.error;
  EXPECT_LT(dark.meanBrightness, 20);

  const Result upload = run({"-q", "--json", "-p", link, "upload", "firmware", image});
  EXPECT_EQ(upload.code, 0) << upload.out << upload.err;
  // The camera restarts into the image it knows: asked until it answers.
  json after;
  for (auto until = std::chrono::steady_clock::now() + 30s;
       !(after = info()).is_object() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(after["systemVersion"], "SYS_2.0");
  EXPECT_EQ(after["appVersion"], "APP_1.0");
  simulator.signal(SIGTERM);
  EXPECT_EQ(simulator.wait(10s), 0) << simulator.err();

  const std::string tooLong(48, 'V');
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--picture-fault", "foggy"}, "unknown picture fault foggy"},
      {{"--door-picture-ms", "-2"}, "bad option --door-picture-ms"},
      {{"--app-version", tooLong}, "--app-version must have 1 to 47 bytes"},
      {{"--serial-number", ""}, "--serial-number must have 1 to 47 bytes"},
      {{"--known-image", "firmware:SYS_2.0"}, "--known-image wants KIND:VERSION:FILE"},
      {{"--known-image", "disk:1:" + image}, "unknown image kind disk"},
      {{"--known-image", "app:1.0:no-such-file"}, "cannot read the image no-such-file"},
  };
  for (const auto &[args, message] : refused) {
    CliProcess bad(args, {{"XDG_RUNTIME_DIR", runtime}}, {}, false, CAMERA_SIM_PATH);
    EXPECT_EQ(bad.wait(10s), 2) << args[0];
    EXPECT_NE(bad.err().find(message), std::string::npos) << bad.err();
  }
}

TEST_F(CliTest, HumanLinesTraceAndVerbose) {
  startSim("a");
  startSim("b", sim::Model::orlo);
  const Result r = run({"-p", port("a"), "--trace", "trace.txt", "-v", "heartbeat"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(port("a") + " (5be0c13a9d27f468)  heartbeat  成功  心跳正常  ("), std::string::npos) << r.out;
  // Diagnostic lines never reach standard output; with -v they go to standard error with their port.
  EXPECT_EQ(r.out.find("in ~CameraSp"), std::string::npos);
  EXPECT_NE(r.err.find("[" + port("a") + "] in ~CameraSp"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("datas:"), std::string::npos) << r.err;
  const std::string trace = readText("trace.txt");
  // The traffic as the monitor shows it.
  EXPECT_NE(trace.find(port("a") + " 发  testHeartBeat  11  AA 5A 01 01 01 00 00 00 00 5E FA  heartbeat · 地址 0x01"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find(port("a") + " 收  testHeartBeat  11  AA 5A 01 01 01 00 00 00 01 7F EA"), std::string::npos) << trace;
  EXPECT_NE(trace.find(port("a") + " in ~CameraSp"), std::string::npos) << trace;

  // Orlo's origin picture commands are shifted by 16 and named as such.
  const Result orlo = run({"-m", "orlo", "-p", port("b"), "--trace", "orlo.txt", "--json", "-q", "pictures"});
  EXPECT_EQ(orlo.code, 0) << orlo.err;
  EXPECT_NE(readText("orlo.txt").find(port("b") + " 发  "), std::string::npos);
  EXPECT_EQ(orlo.lines().size(), 1u);
}

// The trace is the monitor's text: an upload's raw data is one summary line,
// not a line per chunk or per byte; -v shows the diagnostic lines without the
// per-byte ones.
TEST_F(CliTest, TheTraceIsTheMonitorsText) {
  startSim("a");
  testsupport::writeFile("fw.bin", testsupport::testFile(100000, 3));
  const Result r = run({"-p", port("a"), "--trace", "trace.txt", "-v", "-q", "upload", "firmware", "fw.bin"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string trace = readText("trace.txt");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n') < 60, true) << trace;
  size_t rawLines = 0;
  for (size_t at = trace.find("原始数据 · "); at != std::string::npos; at = trace.find("原始数据 · ", at + 1)) ++rawLines;
  EXPECT_EQ(rawLines, 1u) << trace;
  EXPECT_NE(trace.find(" 发  firewareUpdate  100000  "), std::string::npos) << trace;
  EXPECT_EQ(trace.find("kolva"), std::string::npos) << trace;
  for (const std::string *text : {&trace, &r.err}) {
    EXPECT_EQ(text->find("cert:"), std::string::npos) << *text;
    EXPECT_EQ(text->find("datas:"), std::string::npos) << *text;
  }
  EXPECT_NE(r.err.find("[" + port("a") + "] md5Value:"), std::string::npos) << r.err;
}

// A trace or a standard output that cannot be written (a full disk) is
// reported and fails the run.
TEST_F(CliTest, AnUnwritableTraceOrOutputFailsTheRun) {
  startSim("a");
  const Result trace = run({"-p", port("a"), "--trace", "/dev/full", "--json", "heartbeat"});
  EXPECT_EQ(trace.code, 1) << trace.err;
  EXPECT_NE(trace.err.find("无法写入跟踪文件 /dev/full："), std::string::npos) << trace.err;
  ASSERT_EQ(trace.lines().size(), 1u) << trace.out;
  EXPECT_EQ(trace.lines()[0]["ok"], true);

  const Result output = run({"-p", port("a"), "--json", "heartbeat"}, [] {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
  });
  EXPECT_EQ(output.code, 1) << output.err;
  EXPECT_NE(output.err.find("无法写入标准输出："), std::string::npos) << output.err;
}

// A camera's texts go to the terminal with their control characters escaped;
// the JSON stream carries them as JSON escapes them.
TEST_F(CliTest, CameraTextsReachTheTerminalEscaped) {
  const std::string hostile = "V\x1b]0;owned\x07\x1b[2J\x7f\xc2\x9b" "1";
  startSim("a").withState([&](sim::CameraState &s) { s.appVersion = hostile; });
  const Result text = run({"-p", port("a"), "info"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("应用 V\\x1b]0;owned\\x07\\x1b[2J\\x7f\\xc2\\x9b1，"), std::string::npos) << text.out;
  for (char c : text.out) EXPECT_FALSE(c == '\x1b' || c == '\x07' || c == '\x7f') << text.out;

  const Result json = run({"-p", port("a"), "--json", "info"});
  ASSERT_EQ(json.lines().size(), 1u) << json.out;
  EXPECT_EQ(json.lines()[0]["result"]["appVersion"], hostile);

  const Result door = run({"-p", port("a"), "door", "open"});
  EXPECT_NE(door.out.find("已发送开门通知，摄像头不应答此命令"), std::string::npos) << door.out;
}

TEST_F(CliTest, WhichPort) {
  // No camera listed: nothing is opened, and the message says so.
  Result none = run({"heartbeat"});
  EXPECT_EQ(none.code, 3);
  EXPECT_NE(none.err.find("未打开任何端口"), std::string::npos) << none.err;
  EXPECT_EQ(none.out, "");
  none = run({"--all-ports", "heartbeat"});
  EXPECT_EQ(none.code, 3);

  startSim("a");
  const Result one = run({"--json", "heartbeat"});
  EXPECT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(one.lines().size(), 1u);
  EXPECT_EQ(one.lines()[0]["port"], port("a"));

  startSim("b");
  sims["a"]->clearRequests();
  const Result two = run({"heartbeat"});
  EXPECT_EQ(two.code, 2);
  EXPECT_NE(two.err.find(port("a")), std::string::npos) << two.err;
  EXPECT_NE(two.err.find(port("b")), std::string::npos) << two.err;
  // With --json the refusal is a result line too, on no port.
  const Result twoJson = run({"--json", "heartbeat"});
  EXPECT_EQ(twoJson.code, 2);
  ASSERT_EQ(twoJson.lines().size(), 1u) << twoJson.out;
  EXPECT_EQ(twoJson.lines()[0]["port"], nullptr);
  EXPECT_EQ(twoJson.lines()[0]["errorKind"], "usage");
  EXPECT_NE(twoJson.lines()[0]["error"].get<std::string>().find(port("b")), std::string::npos);
  EXPECT_EQ(requestsSeen(), 0u);

  // --all-ports: a camera that does not answer is skipped, a failure (exit code 1) like any silence.
  sims["b"]->injectFault(sim::Fault::silence, -1);
  const Result all = run({"--all-ports", "--json", "heartbeat"});
  EXPECT_EQ(all.code, 1);
  const std::vector<json> lines = all.lines();
  ASSERT_EQ(lines.size(), 2u) << all.out;
  for (const json &line : lines) {
    EXPECT_EQ(line["ok"], line["port"] == port("a")) << line;
    if (line["port"] == port("b")) {
      EXPECT_EQ(line["error"], "摄像头未应答，已跳过此端口");
    }
  }

  const Result listed = run({"--json", "ports"});
  EXPECT_EQ(listed.code, 0);
  ASSERT_EQ(listed.lines().size(), 2u);
  EXPECT_EQ(listed.lines()[0]["result"]["kind"], "simulated");
  EXPECT_EQ(listed.lines()[0]["result"]["description"], "模拟摄像头");
}

TEST_F(CliTest, ACameraThatRefusesIsExitCodeOne) {
  // The simulator answers but declines this one command, which is a different failure from a port
  // that is missing or silent.
  startSim("a").withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReboot); });
  startSim("b");
  const Result r = run({"-p", port("a"), "-p", port("b"), "--json", "reboot"});
  // Code 1 stands for a command that failed on a camera that was reached, as opposed to the 3 of a
  // failed port.
  EXPECT_EQ(r.code, 1) << r.err;
  for (const json &line : r.lines()) EXPECT_EQ(line["ok"], line["port"] == port("b")) << line;
}

// Every failed command names its kind for scripts, and its exit code follows
// from it: a refusal or a silent camera is 1, whatever the command keeps its
// own text.
TEST_F(CliTest, EveryFailureNamesItsKind) {
  startSim("a").withState([](sim::CameraState &s) {
    s.refusedCommands = {camera::command::kReboot, camera::command::kResetToFactory};
    s.refusedItems = {0x06, 0x0F, camera::property::kSerialNumber};
  });
  struct Case {
    std::vector<std::string> args;
    const char *kind;
  };
  const Case cases[] = {
      {{"reboot"}, "refused"},
      {{"get", "--raw", "6"}, "refused"},
      {{"set", "--raw", "15", "50"}, "refused"},
      {{"sn"}, "refused"},
      // A camera at another address hears nothing meant for it.
      {{"-a", "7", "heartbeat"}, "noAnswer"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args{"-p", port("a"), "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    const Result r = run(args);
    EXPECT_EQ(r.code, 1) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    const json line = r.lines()[0];
    expectShape(line);
    EXPECT_EQ(line["errorKind"], c.kind) << line;
  }
}

// A fetch that fails in any way leaves the older file of that name exactly as
// it was and says why, by exit code and errorKind; a fetch that succeeds
// replaces it.
TEST_F(CliTest, AFailedFetchKeepsTheOlderFile) {
  const Bytes picture = testsupport::testFile(300000, 7);
  auto holdPicture = [&](sim::CameraSim &camera) {
    camera.withState([&](sim::CameraState &s) {
      sim::OriginPicture p;
      p.id = 3;
      p.jpeg = picture;
      s.originPictures.push_back(p);
    });
    return &camera;
  };
  sim::CameraSim *fast = holdPicture(startSim("a"));
  // 115200 baud: the picture takes 26 s on the line, time to interrupt it.
  sim::CameraSim *slow = holdPicture(startSim("slow", sim::Model::pell, 115200));
  const std::string older = "the older picture";
  auto fetchArgs = [&](const std::string &name) {
    // The faults are the fetch's: no serial number read first.
    return std::vector<std::string>{"-p", port(name), "-o", "out", "--json", "-q", "--no-sn", "fetch", "3"};
  };
  // A camera that pauses inside the picture, or starts it late, longer than
  // camera-cli's short waits (300 ms of silence, 500 ms for the first byte).
  sim::CameraSim::Options lateOptions = simOptions("late");
  lateOptions.splitPauseMs = 400;
  lateOptions.firstByteDelayMs = 700;
  sims["late"] = std::make_unique<sim::CameraSim>(lateOptions);
  sim::CameraSim *late = holdPicture(*sims["late"]);
  auto runWithShortWaits = [&](const std::string &name) {
    auto env = environment();
    env["CAMERA_CLI_FIRST_BYTE_MS"] = "500";
    env["CAMERA_CLI_SILENCE_MS"] = "300";
    CliProcess process(fetchArgs(name), env);
    const int code = process.wait();
    return Result{code, process.out(), process.err()};
  };

  struct Case {
    const char *name;
    std::string portName;
    std::function<Result(const std::string &folder)> run;
    int code;
    const char *kind;
  };
  const Case cases[] = {
      {"refused", "a",
       [&](const std::string &) {
         fast->withState([](sim::CameraState &s) { s.pictureRefusals[camera::command::kOriginPictureData] = 1; });
         return run(fetchArgs("a"));
       },
       1, "refused"},
      {"disk full", "a",
       [&](const std::string &) { return run(fetchArgs("a"), [] { testsupport::limitFileSize(100000); }); }, 1,
       "fileError"},
      {"read-only folder", "a",
       [&](const std::string &folder) {
         return run(fetchArgs("a"), [&] { testsupport::makeFolderReadOnly(folder); });
       },
       1, "fileError"},
      {"paused inside the picture", "late",
       [&](const std::string &) {
         late->injectFault(sim::Fault::none);  // the list
         late->injectFault(sim::Fault::split);
         return runWithShortWaits("late");
       },
       1, "noAnswer"},
      {"first byte too late", "late",
       [&](const std::string &) {
         late->injectFault(sim::Fault::lateFirstByte);
         return runWithShortWaits("late");
       },
       1, "noAnswer"},
      {"hung up", "a",
       [&](const std::string &) {
         fast->injectFault(sim::Fault::none);  // the list
         fast->injectFault(sim::Fault::hangUp);
         const Result r = run(fetchArgs("a"));
         fast->reopen();
         return r;
       },
       3, "linkLost"},
      {"interrupted", "slow",
       [&](const std::string &) {
         const size_t before = slow->bytesSent();
         CliProcess process(fetchArgs("slow"), environment());
         const auto until = std::chrono::steady_clock::now() + 20s;
         while (slow->bytesSent() < before + 50000 && std::chrono::steady_clock::now() < until)
           std::this_thread::sleep_for(5ms);
         process.signal(SIGTERM);
         const int code = process.wait(20s);
         return Result{code, process.out(), process.err()};
       },
       130, "stopped"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "out/" + c.portName;
    fs::create_directories(folder);
    testsupport::writeFile(folder + "/3.jpg", Bytes(older.begin(), older.end()));
    const Result r = c.run(folder);
    testsupport::restoreFolder(folder);
    fast->withState([](sim::CameraState &s) { s.pictureRefusals.clear(); });
    EXPECT_EQ(r.code, c.code) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out << r.err;
    EXPECT_EQ(r.lines()[0]["ok"], false);
    EXPECT_EQ(r.lines()[0]["errorKind"], c.kind) << r.lines()[0];
    EXPECT_EQ(readText(folder + "/3.jpg"), older);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file left";
  }
  const Result fetched = run(fetchArgs("a"));
  EXPECT_EQ(fetched.code, 0) << fetched.err;
  EXPECT_EQ(readText("out/a/3.jpg"), std::string(picture.begin(), picture.end()));
}

// A list that failed is a failure, not "no pictures"; a picture whose bytes
// are not those of its record, or whose record names 0 bytes, is not kept.
TEST_F(CliTest, FailedListsAndDoubtfulPicturesAreFailures) {
  sim::CameraSim &camera = startSim("a");
  camera.withState([](sim::CameraState &s) {
    sim::OriginPicture p;
    p.id = 3;
    p.jpeg = testsupport::testFile(5000, 2);
    s.originPictures.push_back(p);
    sim::OriginPicture empty;
    empty.id = 4;
    s.originPictures.push_back(empty);
  });
  fs::create_directories("out/a");
  testsupport::writeFile("out/a/3.jpg", {'o', 'l', 'd'});
  struct Case {
    const char *name;
    std::vector<std::string> command;
    std::function<void()> fault;
    int code;
    const char *kind;
  };
  const Case cases[] = {
      {"silent list", {"pictures"}, [&] { camera.injectFault(sim::Fault::silence); }, 1, "noAnswer"},
      {"flipped byte", {"fetch", "3"}, [&] { camera.withState([](sim::CameraState &s) { s.flipPictureByte = true; }); },
       1, "badReply"},
      {"size 0", {"fetch", "4"}, [] {}, 1, "badReply"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.fault();
    // The faults are the command's: no serial number read first.
    std::vector<std::string> args{"-p", port("a"), "-o", "out", "--json", "-q", "--no-sn"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const Result r = run(args);
    camera.clearFaults();
    camera.withState([](sim::CameraState &s) { s.flipPictureByte = false; });
    EXPECT_EQ(r.code, c.code) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    EXPECT_EQ(r.lines()[0]["errorKind"], c.kind) << r.lines()[0];
    EXPECT_TRUE(r.lines()[0]["result"].is_null()) << r.lines()[0];
  }
  EXPECT_EQ(readText("out/a/3.jpg"), "old");
  EXPECT_FALSE(fs::exists("out/a/4.jpg"));
  const Result text = run({"-p", port("a"), "-o", "out", "fetch", "3"});
  EXPECT_EQ(text.code, 0) << text.err;
}

// The line is cut inside the upload: exit code 3; the next run resumes
// where the camera's data ends and the camera holds the exact file.
TEST_F(CliTest, UploadCutByAHangUpResumes) {
  sim::CameraSim &camera = startSim("a");
  const Bytes file = testsupport::testFile(256 * 1024, 9);
  testsupport::writeFile("fw.bin", file);
  camera.hangUpAfterReceiving(30 + 40000);
  // No serial number read first: the camera counts only the upload's bytes.
  const Result cut = run({"-p", port("a"), "--json", "--no-sn", "upload", "firmware", "fw.bin"});
  EXPECT_EQ(cut.code, 3) << cut.err;
  ASSERT_EQ(cut.lines().size(), 1u);
  EXPECT_EQ(cut.lines()[0]["ok"], false);
  EXPECT_EQ(cut.lines()[0]["errorKind"], "linkLost") << cut.lines()[0];
  // How far it came is kept, also when the link went away.
  const json reach = cut.lines()[0]["result"];
  ASSERT_TRUE(reach.is_object()) << cut.lines()[0];
  EXPECT_EQ(reach["bytes"], file.size());
  EXPECT_EQ(reach["resumedAt"], 0);
  EXPECT_GE(reach["reached"].get<uint64_t>(), 40000u - 512) << reach;
  EXPECT_LE(reach["reached"].get<uint64_t>(), file.size()) << reach;

  camera.reopen();
  const Result resumed = run({"-p", port("a"), "--json", "upload", "firmware", "fw.bin"});
  EXPECT_EQ(resumed.code, 0) << resumed.err;
  ASSERT_EQ(resumed.lines().size(), 1u);
  const json result = resumed.lines()[0]["result"];
  EXPECT_EQ(result["resumedAt"], 40000);
  EXPECT_NE(resumed.err.find("从 39.1 KB / 256.0 KB 处续传"), std::string::npos) << resumed.err;
  // Not a terminal: a plain line each time the progress reaches another 10 %.
  EXPECT_NE(resumed.err.find("上传 100%  256.0 KB / 256.0 KB"), std::string::npos) << resumed.err;
  EXPECT_LE(std::count(resumed.err.begin(), resumed.err.end(), '\n'), 12) << resumed.err;
  camera.withState([&](sim::CameraState &s) { EXPECT_EQ(s.uploads.firmware.received, file); });
}

// A camera that holds the whole file already is sent no data, and the result
// says so: the raw upload and the V1 update alike.
TEST_F(CliTest, AnUploadTheCameraHoldsAlreadySendsNothing) {
  startSim("pell");
  startSim("dxdt", sim::Model::dongxiaoDynamic);
  testsupport::writeFile("fw.bin", testsupport::testFile(30000, 4));
  testsupport::writeFile("app.bin", testsupport::testFile(5000, 8));
  struct Case {
    const char *portName, *model, *kind, *file;
    uint64_t size;
  };
  const Case cases[] = {{"pell", "pell", "firmware", "fw.bin", 30000}, {"dxdt", "dx-dt", "app", "app.bin", 5000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.portName);
    const std::vector<std::string> args{"-m", c.model, "-p", port(c.portName), "--json", "upload", c.kind, c.file};
    const Result first = run(args);
    EXPECT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.lines().size(), 1u) << first.out;
    EXPECT_EQ(first.lines()[0]["result"]["resumedAt"], 0);
    EXPECT_EQ(first.lines()[0]["result"]["reached"], c.size);
    const size_t received = sims[c.portName]->bytesReceived();
    const Result again = run(args);
    EXPECT_EQ(again.code, 0) << again.err;
    ASSERT_EQ(again.lines().size(), 1u) << again.out;
    const json result = again.lines()[0]["result"];
    EXPECT_EQ(result["resumedAt"], c.size) << result;
    EXPECT_EQ(result["reached"], c.size) << result;
    // The queries and the end, no file data.
    EXPECT_LT(sims[c.portName]->bytesReceived() - received, 1000u);
    const Result text = run({"-q", "-m", c.model, "-p", port(c.portName), "upload", c.kind, c.file});
    EXPECT_NE(text.out.find("成功  摄像头已有此文件，未发送数据"), std::string::npos) << text.out;
  }
}

// The same failure gives the same exit code whatever named the port: the
// kind's (a silent camera 1, a lost link 3).
TEST_F(CliTest, TheExitCodeIsTheFailuresWhateverNamedThePort) {
  sim::CameraSim &camera = startSim("a");
  struct Case {
    const char *name;
    std::function<void()> fault;
    int code;
  };
  const Case cases[] = {
      {"silent", [&] { camera.injectFault(sim::Fault::silence, -1); }, 1},
      {"refused", [&] { camera.withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReadItem); }); }, 1},
  };
  for (const Case &c : cases) {
    for (const std::vector<std::string> &named : {std::vector<std::string>{"-p", port("a")}, {"--all-ports"}, {}}) {
      SCOPED_TRACE(std::string(c.name) + (named.empty() ? " picked" : " " + named[0]));
      c.fault();
      std::vector<std::string> args = named;
      for (const char *a : {"--json", "get", "picrate"}) args.push_back(a);
      const Result r = run(args);
      camera.clearFaults();
      camera.withState([](sim::CameraState &s) { s.refusedCommands.clear(); });
      EXPECT_EQ(r.code, c.code) << r.err;
      ASSERT_EQ(r.lines().size(), 1u) << r.out << r.err;
      EXPECT_EQ(r.lines()[0]["ok"], false);
    }
  }
}

// Ctrl-C during uploads to two cameras: both stop, each line says how far it
// came, exit 130; the next run resumes.
TEST_F(CliTest, InterruptDuringUploadsThenResume) {
  sim::CameraSim &a = startSim("a");
  startSim("b");
  // One mebibyte is large enough for the signal to arrive while most of the file is still unsent.
  const Bytes file = testsupport::testFile(1 << 20, 5);
  testsupport::writeFile("fw.bin", file);
  CliProcess process({"-p", port("a"), "-p", port("b"), "--json", "upload", "firmware", "fw.bin"}, environment());
  // The deadline keeps a stalled upload from hanging the test; the loop otherwise ends once camera
  // a has received 100000 bytes.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (a.bytesReceived() < 100000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  process.signal(SIGINT);
  // 130 is 128 plus 2, the number of SIGINT, as shells report it.
  EXPECT_EQ(process.wait(20s), 130) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 2u) << process.out();
  for (const json &line : lines) {
    EXPECT_EQ(line["ok"], false);
    // rfind with start position 0 tests for a prefix; the amount that follows depends on timing
    // and is not compared.
    EXPECT_EQ(line["error"].get<std::string>().rfind("已中断，已完成上传 ", 0), 0u) << line;
  }
  size_t held = 0;
  a.withState([&](sim::CameraState &s) { held = s.uploads.firmware.received.size(); });
  // Strictly between nothing and the whole file, otherwise the next run would have nothing to
  // resume.
  EXPECT_GT(held, 0u);
  EXPECT_LT(held, file.size());

  const Result resumed = run({"-p", port("a"), "--json", "-q", "upload", "firmware", "fw.bin"});
  EXPECT_EQ(resumed.code, 0) << resumed.err;
  ASSERT_EQ(resumed.lines().size(), 1u);
  EXPECT_GT(resumed.lines()[0]["result"]["resumedAt"].get<uint64_t>(), 0u);
  a.withState([&](sim::CameraState &s) { EXPECT_EQ(s.uploads.firmware.received, file); });
}

// SIGHUP (the session closed) stops an upload as Ctrl-C does: at once each
// port says it stops and how long the camera's line stays quiet, then how
// far it came; exit 130.
TEST_F(CliTest, HangUpStopsLikeAnInterrupt) {
  sim::CameraSim &a = startSim("a");
  testsupport::writeFile("fw.bin", testsupport::testFile(1 << 20, 6));
  CliProcess process({"-p", port("a"), "--json", "upload", "firmware", "fw.bin"}, environment());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (a.bytesReceived() < 100000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  process.signal(SIGHUP);
  // Said while the line is still kept quiet (2.5 s here).
  EXPECT_TRUE(process.errHas(port("a") + ": 正在停止，等待摄像头空闲 2.5 秒…", 2s)) << process.err();
  EXPECT_EQ(process.wait(20s), 130) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 1u) << process.out();
  EXPECT_EQ(lines[0]["error"].get<std::string>().rfind("已中断，已完成上传 ", 0), 0u) << lines[0];
}

// A run killed inside its upload leaves the camera taking the line's bytes
// as file data for its raw-receive idle time. The next run, started at once,
// waits that out before its query (the killed run left the time of its last
// data), says so, and resumes: the camera holds the exact file. A run that
// finds no such mark (another user's runtime folder) has its query unanswered:
// it waits the idle time, says so, and asks once more.
TEST_F(CliTest, AnUploadRightAfterAKilledOneWaitsForTheCamera) {
  sim::CameraSim &a = startSim("a");
  const Bytes file = testsupport::testFile(256 * 1024, 8);
  testsupport::writeFile("fw.bin", file);
  const std::string runtime = fs::absolute("runtime").string();
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  std::map<std::string, std::string> env = environment();
  env["XDG_RUNTIME_DIR"] = runtime;
  auto killedUpload = [&](const std::map<std::string, std::string> &killedEnv) {
    CliProcess killed({"-p", port("a"), "--no-sn", "-q", "upload", "firmware", "fw.bin"}, killedEnv);
    const size_t before = a.bytesReceived();
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (a.bytesReceived() < before + 60000 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    killed.signal(SIGKILL);
    killed.wait(10s);
  };
  killedUpload(env);
  CliProcess next({"-p", port("a"), "--no-sn", "--json", "-q", "upload", "firmware", "fw.bin"}, env);
  EXPECT_EQ(next.wait(), 0) << next.err();
  EXPECT_NE(next.err().find(port("a") + ": 上次上传刚被中断，摄像头可能仍在接收数据；等待 "), std::string::npos)
      << next.err();
  const std::vector<json> lines = jsonLines(next.out());
  ASSERT_EQ(lines.size(), 1u) << next.out();
  EXPECT_GT(lines[0]["result"]["resumedAt"].get<uint64_t>(), 0u) << lines[0];
  a.withState([&](sim::CameraState &s) { EXPECT_EQ(s.uploads.firmware.received, file); });

  a.withState([](sim::CameraState &s) { s.uploads.firmware.received.clear(); });
  std::map<std::string, std::string> elsewhere = env;
  elsewhere["XDG_RUNTIME_DIR"] = fs::absolute("sim-runtime-other").string();
  fs::create_directories(elsewhere["XDG_RUNTIME_DIR"]);
  killedUpload(elsewhere);
  CliProcess unmarked({"-p", port("a"), "--no-sn", "--json", "-q", "upload", "firmware", "fw.bin"}, env);
  EXPECT_EQ(unmarked.wait(), 0) << unmarked.err();
  EXPECT_NE(unmarked.err().find(port("a") + ": 摄像头未应答上传查询，可能仍把线路上的字节当作上次中断的上传数据；等待 2.5 秒后再问一次…"),
            std::string::npos)
      << unmarked.err();
}

// A second interrupt ends the run at once, not after the quiet time, and
// says how long the camera must be left before the next upload.
TEST_F(CliTest, ASecondInterruptEndsAtOnce) {
  sim::CameraSim &a = startSim("a");
  testsupport::writeFile("fw.bin", testsupport::testFile(1 << 20, 7));
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_RAW_RECEIVE_IDLE_MS"] = "30000";
  CliProcess process({"-p", port("a"), "--json", "upload", "firmware", "fw.bin"}, env);
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (a.bytesReceived() < 100000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  process.signal(SIGINT);
  ASSERT_TRUE(process.errHas("正在停止，等待摄像头空闲 30 秒…", 5s)) << process.err();
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(10s), 130) << process.err();
  EXPECT_NE(process.err().find("再次中断，立即退出。摄像头仍把线路上的字节当作上传数据，下次上传请至少等待 30 秒。"),
            std::string::npos)
      << process.err();
}

// Standard output closed by its reader (camera-cli --watch --json ... | head -1):
// SIGPIPE does not kill the hub; the first failed write ends the run as an
// interrupt does.
TEST_F(CliTest, AClosedOutputEndsTheRunLikeAnInterrupt) {
  startSim("a");
  std::map<std::string, std::string> env = environment();
  CliProcess process({"--watch", "--json", "heartbeat"}, env, {}, true);
  EXPECT_EQ(process.wait(20s), 130) << process.err();
  EXPECT_NE(process.err().find("1 次接入"), std::string::npos) << process.err();
  // Ports named: the results did not reach their reader, so not exit 0.
  startSim("b");
  CliProcess named({"-p", port("a"), "-p", port("b"), "--json", "heartbeat"}, env, {}, true);
  EXPECT_EQ(named.wait(20s), 130) << named.err();
}

// The firmware file is overwritten (same size) while it is sent: the upload
// fails with the file's kind, even though the camera comes back.
TEST_F(CliTest, AFileChangedDuringItsUploadFailsIt) {
  sim::CameraSim &camera = startSim("a");
  Bytes file = testsupport::testFile(1 << 20, 5);
  testsupport::writeFile("fw.bin", file);
  CliProcess process({"-p", port("a"), "--json", "-q", "upload", "firmware", "fw.bin"}, environment());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (camera.bytesReceived() < 100000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  {
    std::fstream out("fw.bin", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(file.size() - 10));
    out.write("overwrite!", 10);
  }
  EXPECT_EQ(process.wait(60s), 1) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 1u) << process.out();
  EXPECT_EQ(lines[0]["errorKind"], "fileError") << lines[0];
  EXPECT_EQ(lines[0]["error"].get<std::string>().rfind("上传失败：文件在升级过程中被修改", 0), 0u) << lines[0];
}

// Each line names its camera by serial number, read once before the command
// (info and sn read it themselves); --no-sn and a model without one give none.
TEST_F(CliTest, EachLineNamesItsCamera) {
  startSim("a").withState([](sim::CameraState &s) { s.serialNumber = std::string("SN-A\0", 5); });
  startSim("b").withState([](sim::CameraState &s) { s.serialNumber = std::string("SN-B\0", 5); });
  startSim("kolva", sim::Model::kolva);
  auto snReads = [&](const std::string &name) {
    size_t reads = 0;
    for (const sim::Request &r : sims[name]->requests())
      reads += r.command == camera::command::kReadItem && !r.data.empty() && r.data[0] == camera::property::kSerialNumber;
    return reads;
  };
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> sn;  // by port name; missing: no sn
    size_t readsOfA;
  };
  const std::vector<Case> cases = {
      {{"-p", port("a"), "-p", port("b"), "heartbeat"}, {{port("a"), "SN-A"}, {port("b"), "SN-B"}}, 1},
      {{"-p", port("a"), "info"}, {{port("a"), "SN-A"}}, 1},
      {{"-p", port("a"), "sn"}, {{port("a"), "SN-A"}}, 1},
      {{"-p", port("a"), "--no-sn", "heartbeat"}, {}, 0},
      {{"-m", "kolva", "-p", port("kolva"), "info"}, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    for (auto &[name, sim] : sims) sim->clearRequests();
    std::vector<std::string> args{"--json", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const json &line : r.lines()) {
      expectShape(line);
      const auto named = c.sn.find(line["port"]);
      if (named == c.sn.end())
        EXPECT_FALSE(line.contains("sn")) << line;
      else
        EXPECT_EQ(line["sn"], named->second) << line;
    }
    EXPECT_EQ(snReads("a"), c.readsOfA);
    // Before the command: the first request.
    if (c.readsOfA == 1 && c.args.back() == "heartbeat") {
      ASSERT_FALSE(sims["a"]->requests().empty());
      EXPECT_EQ(sims["a"]->requests()[0].command, camera::command::kReadItem);
    }
  }
  // People read it beside the port.
  const Result text = run({"-p", port("a"), "heartbeat"});
  EXPECT_NE(text.out.find(port("a") + " (SN-A)  heartbeat  成功"), std::string::npos) << text.out;
}

// Two ports of one basename in different folders never share a picture folder.
TEST_F(CliTest, PortsOfOneNameHaveFoldersOfTheirOwn) {
  startSim("cam");
  fs::create_directories("other");
  sim::CameraSim::Options options = simOptions("cam");
  options.publishFolder = "other";
  sim::CameraSim other(options);
  const std::string otherPort = fs::absolute("other").string() + "/cam";
  const Result r = run({"-p", port("cam"), "-p", otherPort, "-o", "out", "--json", "-q", "take"});
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.lines().size(), 2u) << r.out;
  std::set<std::string> files;
  for (const json &line : r.lines()) files.insert(line["result"]["file"].get<std::string>());
  ASSERT_EQ(files.size(), 2u) << r.out;
  for (const std::string &file : files) EXPECT_GT(fs::file_size(file), 0u) << file;
}

// Under --watch each plug's pictures go to a folder of their own: the
// camera's serial number, or, without one, the port and the time.
TEST_F(CliTest, WatchGivesEachPlugItsOwnFolder) {
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_WATCH_POLL_MS"] = "100";
  CliProcess process({"--watch", "--json", "-q", "-o", "out", "take"}, env);
  const std::vector<std::string> serials = {"CAM-1", "CAM-2", "", ""};
  for (size_t i = 0; i < serials.size(); ++i) {
    SCOPED_TRACE(i);
    sim::CameraSim &camera = startSim("plug");
    camera.withState([&](sim::CameraState &s) {
      s.serialNumber = serials[i] + std::string(1, '\0');
      if (serials[i].empty()) s.refusedItems.insert(camera::property::kSerialNumber);
    });
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (jsonLines(process.out()).size() < i + 1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    sims.erase("plug");
    std::this_thread::sleep_for(400ms);  // unplugged for a few polls
    if (i == 2) std::this_thread::sleep_for(1s);  // the next plug in another second
  }
  process.signal(SIGINT);
  process.wait(10s);
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), serials.size()) << process.out() << process.err();
  std::set<std::string> folders;
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i]["ok"], true) << lines[i];
    const fs::path file = lines[i]["result"]["file"].get<std::string>();
    EXPECT_TRUE(fs::exists(file)) << file;
    const std::string folder = file.parent_path().filename().string();
    if (serials[i].empty()) {
      EXPECT_FALSE(lines[i].contains("sn")) << lines[i];
      EXPECT_EQ(folder.rfind("plug-", 0), 0u) << folder;
    } else {
      EXPECT_EQ(lines[i]["sn"], serials[i]);
      EXPECT_EQ(folder, serials[i]);
    }
    folders.insert(folder);
  }
  EXPECT_EQ(folders.size(), serials.size());
}

// get and set by the property's name, as the camera layer's table has it: a
// value in its range (decimal or 0x hex), read back after the write; raw ids
// and bytes only with --raw.
TEST_F(CliTest, PropertiesByName) {
  sim::CameraSim &camera = startSim("a");
  struct Case {
    std::vector<std::string> command;
    int code;
    std::function<void(const json &line)> check;
  };
  auto heater = [&] {
    uint8_t duty = 0;
    camera.withState([&](sim::CameraState &s) { duty = s.heaterDuty; });
    return duty;
  };
  const std::vector<Case> cases = {
      {{"get", "heater"}, 0,
       [](const json &l) {
         EXPECT_EQ(l["result"], json({{"property", "heater"}, {"id", 0x0F}, {"value", 40}, {"unit", "%"}}));
       }},
      {{"set", "heater", "0x32"}, 0,
       [&](const json &l) {
         EXPECT_EQ(l["result"]["value"], 50);
         EXPECT_EQ(heater(), 50);
       }},
      {{"get", "angles"}, 0, [](const json &l) { EXPECT_EQ(l["result"]["value"], json({30, 60})); }},
      {{"get", "sysversion"}, 0, [](const json &l) { EXPECT_EQ(l["result"]["value"], "SYS_V1.4.2_20231102"); }},
      {{"get", "attitude"}, 0, [](const json &l) { EXPECT_EQ(l["result"]["value"], 12); }},
      // The camera acknowledges the write but keeps its value: the read-back tells.
      {{"set", "picrate", "70"}, 1,
       [&](const json &l) {
         EXPECT_EQ(l["errorKind"], "refused");
         EXPECT_EQ(l["result"]["value"], 80);
         EXPECT_NE(l["error"].get<std::string>().find("读回的值是 80"), std::string::npos) << l;
       }},
      {{"get", "--raw", "0x0f"}, 0, [](const json &l) { EXPECT_EQ(l["result"]["value"], json({50})); }},
      // --raw writes what it is given, past the table's checks.
      {{"set", "--raw", "15", "45"}, 0, [&](const json &) { EXPECT_EQ(heater(), 45); }},
  };
  camera.withState([](sim::CameraState &s) { s.unstoredItems.insert(camera::property::kCompressionRate); });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    std::vector<std::string> args{"-p", port("a"), "--json", "--no-sn"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const Result r = run(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out << r.err;
    c.check(r.lines()[0]);
  }
  // The read-back is a read after the write.
  camera.clearRequests();
  const Result text = run({"-p", port("a"), "--no-sn", "set", "heater", "30"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("加热丝占空比 (heater) 已设为 30 %（已读回）"), std::string::npos) << text.out;
  const std::vector<sim::Request> requests = camera.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, camera::command::kWriteItem);
  EXPECT_EQ(requests[1].command, camera::command::kReadItem);
  EXPECT_EQ(requests[1].data, Bytes{camera::property::kHeaterDuty});
}

// A station's profile names its ports (each with its model and address), the
// picture folder, the trace and the station; options on the command line win.
TEST_F(CliTest, AStationProfile) {
  startSim("a");
  startSim("o", sim::Model::orlo).withState([](sim::CameraState &s) { s.address = 0x21; });
  std::ofstream("station.toml") << "# 烧录位\n"
                                   "station = \"SMT-3 烧录位 2\"\n"
                                   "output = \"pictures\"\n"
                                   "trace = \"station-trace.txt\"\n"
                                   "[[port]]\n"
                                   "name = \"" << port("a") << "\"\n"
                                   "[[port]]\n"
                                   "name = \"" << port("o") << "\"\n"
                                   "model = \"orlo\"\n"
                                   "address = \"0x21\"\n";
  const Result r = run({"--profile", "station.toml", "--json", "-q", "take"});
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.lines().size(), 2u) << r.out << r.err;
  for (const json &line : r.lines()) {
    EXPECT_EQ(line["ok"], true) << line;
    EXPECT_EQ(line["result"]["file"].get<std::string>().rfind("pictures/", 0), 0u) << line;
  }
  EXPECT_NE(readText("station-trace.txt").find(port("o") + " 发  "), std::string::npos);
  EXPECT_NE(r.err.find("工位 SMT-3 烧录位 2"), std::string::npos) << r.err;

  // The command line wins: its port, its folder.
  const Result own = run({"--profile", "station.toml", "-p", port("a"), "-o", "mine", "--json", "-q", "take"});
  EXPECT_EQ(own.code, 0) << own.err;
  ASSERT_EQ(own.lines().size(), 1u) << own.out;
  EXPECT_EQ(own.lines()[0]["port"], port("a"));
  EXPECT_EQ(own.lines()[0]["result"]["file"].get<std::string>().rfind("mine/", 0), 0u) << own.lines()[0];
}

// A bad profile is a usage error naming its line, before any port opens.
TEST_F(CliTest, ABadProfileNamesItsLine) {
  startSim("a");
  const std::string a = port("a");
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"station = \"x\"\nbaud = = 3\n", "第 2 行：不是有效的 TOML"},
      {"station = \"x\"\n\nmodle = \"pell\"\n", "第 3 行：未知的键 \"modle\""},
      {"model = \"nikon\"\n", "第 1 行：未知的摄像头型号 \"nikon\""},
      {"baud = 0\n", "第 1 行：波特率 \"0\" 无效"},
      {"address = 300\n", "第 1 行：从机地址 \"300\" 超出范围"},
      {"station = 7\n", "第 1 行：station 应为文字"},
      {"usb = [\"12345678\"]\n", "第 1 行：USB 标识 \"12345678\" 无效"},
      {"[[port]]\nname = \"" + a + "\"\nmodel = \"pel\"\n", "第 3 行：端口 " + a + " 的摄像头型号 \"pel\" 未知"},
      {"[[port]]\nname = \"" + a + "\"\naddress = \"0x1ff\"\n", "第 3 行："},
      {"[[port]]\nmodel = \"pell\"\n", "第 1 行：[[port]] 需要 name"},
      {"usb = [\"1a86:7523\"]\n[[port]]\nname = \"" + a + "\"\n", "第 3 行：usb 限定自动找到的端口"},
  };
  for (const auto &[profile, message] : rows) {
    SCOPED_TRACE(profile);
    std::ofstream("bad.toml", std::ios::trunc) << profile;
    const Result r = run({"--profile", "bad.toml", "--json", "heartbeat"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("配置文件 bad.toml " + message), std::string::npos) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    EXPECT_EQ(r.lines()[0]["errorKind"], "usage");
  }
  const Result missing = run({"--profile", "none.toml", "heartbeat"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("无法读取配置文件 none.toml"), std::string::npos) << missing.err;
  EXPECT_EQ(requestsSeen(), 0u);
}

// --watch serves each camera once per appearance: one already listed, one
// started after it; the first is not served again while it stays.
TEST_F(CliTest, WatchServesNewCameras) {
  startSim("a");
  CliProcess process({"--watch", "--json", "heartbeat"}, environment());
  ASSERT_TRUE(process.outHas(port("a"))) << process.err();
  startSim("b");
  ASSERT_TRUE(process.outHas(port("b"))) << process.err();
  std::this_thread::sleep_for(5 * kWatchPoll);  // more polls: nothing served twice
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(10s), 130) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 2u) << process.out();
  for (const json &line : lines) EXPECT_EQ(line["ok"], true);

  // Unplugged and plugged again: served again; a camera that fails makes it exit 1.
  CliProcess again({"--watch", "--json", "reboot"}, environment());
  ASSERT_TRUE(again.outHas(port("a"))) << again.err();
  sims["a"]->withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReboot); });
  sims.erase("a");
  std::this_thread::sleep_for(5 * kWatchPoll);  // seen gone
  startSim("a").withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReboot); });
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (jsonLines(again.out()).size() < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  again.signal(SIGTERM);
  EXPECT_EQ(again.wait(10s), 1) << again.err();
  size_t servedA = 0;
  for (const json &line : jsonLines(again.out())) servedA += line["port"] == port("a");
  EXPECT_EQ(servedA, 2u) << again.out();
}

size_t linesOf(const std::string &out, const std::string &port) {
  size_t count = 0;
  for (const json &line : jsonLines(out)) count += line["port"] == port;
  return count;
}

// A figure of /proc/PID/status ("Threads", "VmSize" in kB).
long procStatus(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Waits until a figure another process updates is at most a bound.
bool settlesAtMost(pid_t pid, const std::string &field, long bound, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (procStatus(pid, field) > bound) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A hub that runs for weeks, in short: four cameras plugged and unplugged
// over and over. Each plug is served exactly once, and the hub's threads and
// address space stay flat: a finished port thread is joined and forgotten.
TEST_F(CliTest, WatchSoakPlugsAndUnplugs) {
  std::map<std::string, std::string> env = environment();
  CliProcess process({"--watch", "--json", "-q", "heartbeat"}, env);
  ASSERT_TRUE(process.errHas("等待摄像头接入"));
  const long idleThreads = procStatus(process.pid(), "Threads");
  const std::vector<std::string> names = {"c0", "c1", "c2", "c3"};
  std::vector<size_t> plugs(names.size(), 0);
  std::atomic<bool> stalled{false};
  // Plugs a camera, waits for its line, unplugs it and stays away for three polls.
  auto cycle = [&](const std::string &name, size_t plugged) {
    sim::CameraSim camera(simOptions(name));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (linesOf(process.out(), port(name)) < plugged) {
      if (std::chrono::steady_clock::now() > until) {
        stalled = true;
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
  };
  auto round = [&](std::chrono::steady_clock::time_point end) {
    std::vector<std::thread> cameras;
    for (size_t i = 0; i < names.size(); ++i)
      cameras.emplace_back([&, i] {
        do {
          cycle(names[i], ++plugs[i]);
          std::this_thread::sleep_for(3 * kWatchPoll);
        } while (!stalled && std::chrono::steady_clock::now() < end);
      });
    for (std::thread &t : cameras) t.join();
  };
  round(std::chrono::steady_clock::now() + 2s);  // warms the allocator up
  ASSERT_FALSE(stalled) << process.err();
  ASSERT_TRUE(settlesAtMost(process.pid(), "Threads", idleThreads)) << idleThreads;
  const long warmSize = procStatus(process.pid(), "VmSize");
  // CLI_SOAK_SECONDS: a longer run, for the figures in the README.
  const char *soak = std::getenv("CLI_SOAK_SECONDS");
  const long warmRss = procStatus(process.pid(), "VmRSS");
  const auto soakStart = std::chrono::steady_clock::now();
  round(soakStart + std::chrono::seconds(soak ? std::atol(soak) : 14));
  ASSERT_FALSE(stalled) << process.err();
  EXPECT_TRUE(settlesAtMost(process.pid(), "Threads", idleThreads)) << procStatus(process.pid(), "Threads");
  // A thread kept after its run holds its 8 MB stack: the dozens here would show.
  const long endSize = procStatus(process.pid(), "VmSize"), endRss = procStatus(process.pid(), "VmRSS");
  EXPECT_LT(endSize - warmSize, 48 * 1024) << warmSize;
  std::printf("soak %.0f s: VmSize %ld -> %ld kB, VmRSS %ld -> %ld kB, threads idle %ld\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - soakStart).count(), warmSize, endSize,
              warmRss, endRss, idleThreads);
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(10s), 130) << process.err();
  size_t total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(linesOf(process.out(), port(names[i])), plugs[i]) << names[i];
    EXPECT_GE(plugs[i], 10u) << names[i];
    total += plugs[i];
  }
  for (const json &line : jsonLines(process.out())) EXPECT_EQ(line["ok"], true) << line;
  std::printf("%zu plugs served\n", total);
}

// A camera that misses its boot allowance is asked again while it stays
// plugged, after growing pauses; once it answers it is served, once.
TEST_F(CliTest, WatchAsksASlowCameraAgain) {
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_BOOT_ALLOWANCE_MS"] = "600";
  env["CAMERA_CLI_ANSWER_BACKOFF_MS"] = "200";
  sim::CameraSim &camera = startSim("a");
  camera.injectFault(sim::Fault::silence, -1);
  CliProcess process({"--watch", "--json", "heartbeat"}, env);
  EXPECT_TRUE(process.errHas(port("a") + ": 摄像头未应答，0.2 秒后再问")) << process.err();
  EXPECT_TRUE(process.errHas(port("a") + ": 摄像头未应答，0.4 秒后再问")) << process.err();
  EXPECT_EQ(process.out(), "");
  camera.clearFaults();
  ASSERT_TRUE(process.outHas(port("a"), 10s)) << process.err();
  std::this_thread::sleep_for(5 * kWatchPoll);  // more polls: served once
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(10s), 130) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 1u) << process.out();
  EXPECT_EQ(lines[0]["ok"], true);
}

// A camera replugged while the run of its last plug is still waiting for an
// answer is served at once: the new plug does not wait for the old run.
TEST_F(CliTest, WatchServesAReplugAtOnce) {
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_BOOT_ALLOWANCE_MS"] = "30000";
  startSim("a").setReading(false);  // a camera that hangs
  CliProcess process({"--watch", "--json", "heartbeat"}, env);
  std::this_thread::sleep_for(1s);  // its run has opened the port and waits for an answer
  sims.erase("a");
  std::this_thread::sleep_for(5 * kWatchPoll);  // seen gone
  startSim("a");
  const auto replugged = std::chrono::steady_clock::now();
  ASSERT_TRUE(process.outHas("\"ok\":true", 20s)) << process.err();
  EXPECT_LT(std::chrono::steady_clock::now() - replugged, 5s);
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(10s), 1) << process.err();  // the first plug never answered
}

// reboot --wait and reset --yes --wait end once the camera answers again
// after its restart; without --wait nothing is asked after the command.
TEST_F(CliTest, RebootAndResetWaitForTheCamera) {
  sim::CameraSim &camera = startSim("a");
  const std::pair<std::vector<std::string>, uint8_t> rows[] = {
      {{"reboot", "--wait"}, camera::command::kReboot},
      {{"reset", "--yes", "--wait"}, camera::command::kResetToFactory},
  };
  for (const auto &[command, code] : rows) {
    SCOPED_TRACE(command.front());
    camera.clearRequests();
    std::vector<std::string> args = {"-p", port("a"), "--json", "--no-sn"};
    args.insert(args.end(), command.begin(), command.end());
    const Result r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines().size(), 1u) << r.out;
    EXPECT_EQ(r.lines()[0]["result"], json({{"cameraBack", true}}));
    EXPECT_NE(r.err.find("等待摄像头重启后应答"), std::string::npos) << r.err;
    const std::vector<sim::Request> requests = camera.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front().command, code);
    EXPECT_EQ(requests.back().command, camera::command::kHeartbeat);
  }
  camera.clearRequests();
  const Result once = run({"-p", port("a"), "--json", "--no-sn", "reboot"});
  EXPECT_EQ(once.code, 0) << once.err;
  EXPECT_EQ(once.lines()[0]["result"], true);
  EXPECT_EQ(camera.requests().size(), 1u);
}

// A hub of mixed models in one run: -p PORT@MODEL[:ADDRESS] gives a port its
// own camera model and slave address in place of -m and -a.
TEST_F(CliTest, EachPortItsOwnModel) {
  startSim("p");
  startSim("o", sim::Model::orlo);  // at 0xEE, the Orlo's proposed address
  startSim("k", sim::Model::kolva);
  const Result mixed = run({"-p", port("p"), "-p", port("o") + "@orlo", "-p", port("k") + "@kolva:3", "--json", "info"});
  EXPECT_EQ(mixed.code, 0) << mixed.err;
  std::map<std::string, json> byPort;
  for (const json &line : mixed.lines()) byPort[line["port"]] = line;
  ASSERT_EQ(byPort.size(), 3u) << mixed.out;
  for (const auto &[name, line] : byPort) EXPECT_EQ(line["ok"], true) << line;
  EXPECT_TRUE(byPort[port("k")]["result"].contains("version")) << byPort[port("k")];
  EXPECT_TRUE(byPort[port("o")]["result"].contains("appVersion")) << byPort[port("o")];

  // The address given is the one used: no Orlo answers at 5.
  sims["o"]->clearRequests();
  const Result elsewhere = run({"-p", port("o") + "@orlo:5", "--json", "-q", "heartbeat"});
  EXPECT_EQ(elsewhere.code, 1) << elsewhere.err;
  ASSERT_FALSE(sims["o"]->requests().empty());
  for (const sim::Request &request : sims["o"]->requests()) EXPECT_EQ(request.address, 5);

  // A command one of the models does not speak is refused before any port opens.
  for (auto &[name, camera] : sims) camera->clearRequests();
  const Result refused = run({"-p", port("p"), "-p", port("k") + "@kolva", "heartbeat"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("Kolva 摄像头不支持命令 heartbeat"), std::string::npos) << refused.err;
  const Result unknown = run({"-p", port("p") + "@foo", "heartbeat"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("摄像头型号 \"foo\" 未知"), std::string::npos) << unknown.err;
  EXPECT_EQ(requestsSeen(), 0u);
}

// --usb names the adapters a station uses: --all-ports takes those (and the
// simulated cameras) and never the barcode scanner on the same machine.
TEST_F(CliTest, UsbIdsNameTheAdapters) {
  testsupport::FixturePorts machine{fs::current_path() / "machine"};
  machine.addFixtureMachine();
  machine.addAdapter({"ttyFIXTUREUSB2", "usb1/1-4", "1-4:1.0/ttyFIXTUREUSB2", "1234", "5678", "Barcode Scanner",
                      "Scan Co", nullptr});
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_SYSFS_ROOT"] = machine.sysfs().string();
  env["CAMERA_CLI_PORT_FOLDER"] = machine.virt().string();
  auto portsOf = [&env](const std::vector<std::string> &args) {
    CliProcess process(args, env);
    EXPECT_EQ(process.wait(), 3) << process.err();  // the fixture's devices do not open
    std::vector<std::string> ports;
    for (const json &line : jsonLines(process.out())) ports.push_back(line["port"]);
    std::sort(ports.begin(), ports.end());
    return ports;
  };
  EXPECT_EQ(portsOf({"--all-ports", "--usb", "1A86:7523", "--usb", "0403:6001", "--json", "heartbeat"}),
            (std::vector<std::string>{"ttyFIXTUREUSB0", "ttyFIXTUREUSB1"}));
  EXPECT_EQ(portsOf({"--usb", "0483:5740", "--json", "heartbeat"}), (std::vector<std::string>{"ttyFIXTUREACM0"}));
  // A station's profile names its adapters the same way; --usb on the command line wins.
  std::ofstream("usb.toml") << "usb = [\"1a86:7523\", \"0403:6001\"]\n";
  EXPECT_EQ(portsOf({"--profile", "usb.toml", "--all-ports", "--json", "heartbeat"}),
            (std::vector<std::string>{"ttyFIXTUREUSB0", "ttyFIXTUREUSB1"}));
  EXPECT_EQ(portsOf({"--profile", "usb.toml", "--usb", "0483:5740", "--json", "heartbeat"}),
            (std::vector<std::string>{"ttyFIXTUREACM0"}));
  CliProcess listed({"--usb", "1a86:7523", "--json", "ports"}, env);
  EXPECT_EQ(listed.wait(), 0);
  std::map<std::string, bool> camera;
  for (const json &line : jsonLines(listed.out())) camera[line["port"]] = line["result"]["camera"];
  EXPECT_EQ(camera, (std::map<std::string, bool>{{"ttyFIXTUREACM0", false},
                                                 {"ttyFIXTURES0", false},
                                                 {"ttyFIXTUREUSB0", false},
                                                 {"ttyFIXTUREUSB1", true},
                                                 {"ttyFIXTUREUSB2", false}}));
}

// --version names the program's and the camera layer's versions; the help,
// of the program and of a command, is Chinese throughout and ends with
// examples and the exit codes.
TEST_F(CliTest, VersionAndHelp) {
  const Result version = run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("camera-cli 0.", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("\n摄像头层 0."), std::string::npos) << version.out;
  for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"}, {"upload", "--help"}}) {
    const Result help = run(args);
    SCOPED_TRACE(args.front());
    EXPECT_EQ(help.code, 0);
    for (const char *text : {"用法", "选项:", "示例：", "退出码", "130  被中断", "--json"})
      EXPECT_NE(help.out.find(text), std::string::npos) << text;
    for (const char *scaffold : {"Usage", "OPTIONS", "Options", "SUBCOMMAND", "Subcommands", "Positionals", "TEXT",
                                 "REQUIRED"})
      EXPECT_EQ(help.out.find(scaffold), std::string::npos) << scaffold << "\n" << help.out;
    // In English every line of it is English, the same table in the other language.
    std::vector<std::string> english = args;
    english.insert(english.begin(), {"--lang", "en"});
    const Result inEnglish = run(english);
    EXPECT_EQ(inEnglish.code, 0);
    EXPECT_FALSE(hasChinese(inEnglish.out)) << inEnglish.out;
    for (const char *text : {"Usage:", "Options:", "Examples:", "Exit codes", "130  interrupted", "--json"})
      EXPECT_NE(inEnglish.out.find(text), std::string::npos) << text << "\n" << inEnglish.out;
  }
  EXPECT_NE(run({"--help"}).out.find("--lang LANG"), std::string::npos);
  EXPECT_NE(run({"--lang", "en", "--version"}).out.find("\ncamera layer 0."), std::string::npos);
}

// The language of the run: --lang, else the first of LC_ALL, LC_MESSAGES and
// LANG that is set. What is said for people changes with it; the JSON lines'
// keys, errorKind and values stay as scripts read them.
TEST_F(CliTest, TheLanguageFollowsLangAndTheLocale) {
  startSim("pell");
  struct Row {
    std::vector<std::string> lang;
    std::map<std::string, std::string> locale;  // over LC_ALL=zh_CN.UTF-8
    bool english;
  };
  const Row rows[] = {
      {{}, {}, false},
      {{}, {{"LC_ALL", "en_US.UTF-8"}}, true},
      {{}, {{"LC_ALL", "C"}}, true},
      {{}, {{"LC_ALL", ""}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, false},
      {{}, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "de_DE.UTF-8"}}, true},
      {{}, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_TW.UTF-8"}}, false},
      {{"--lang", "en"}, {}, true},
      {{"--lang=zh"}, {{"LC_ALL", "en_US.UTF-8"}}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.lang) + " " + testing::PrintToString(row.locale));
    auto with = [&row](std::vector<std::string> args) {
      args.insert(args.begin(), row.lang.begin(), row.lang.end());
      return args;
    };
    const Result answered = run(with({"-p", port("pell"), "heartbeat"}), {}, row.locale);
    EXPECT_EQ(answered.code, 0) << answered.err;
    EXPECT_NE(answered.out.find(row.english ? "  ok  heartbeat answered  (" : "  成功  心跳正常  ("), std::string::npos)
        << answered.out;

    const Result missing = run(with({"-p", port("pell"), "--json", "fetch", "200"}), {}, row.locale);
    EXPECT_EQ(missing.code, 1) << missing.err;
    ASSERT_EQ(missing.lines().size(), 1u) << missing.out;
    const json line = missing.lines()[0];
    expectShape(line);
    EXPECT_EQ(line["errorKind"], "refused");
    EXPECT_EQ(line["error"], row.english ? "Finding the picture failed: the camera has no picture 200"
                                         : "查找图片失败：摄像头没有图片 200");

    const Result usage = run(with({"--json", "-m", "foo", "heartbeat"}), {}, row.locale);
    EXPECT_EQ(usage.code, 2);
    ASSERT_EQ(usage.lines().size(), 1u) << usage.out;
    EXPECT_EQ(usage.lines()[0]["errorKind"], "usage");
    const std::string error = usage.lines()[0]["error"];
    EXPECT_EQ(error.rfind(row.english ? "unknown camera model \"foo\"" : "未知的摄像头型号 \"foo\"", 0), 0u) << error;
    EXPECT_EQ(hasChinese(usage.err), !row.english) << usage.err;
  }
  // A language it does not know is a usage error.
  const Result unknown = run({"--lang", "fr", "heartbeat"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("未知的语言 \"fr\"（zh 或 en）"), std::string::npos) << unknown.err;
}

// Every bad entry: a message, exit code 2, nothing on standard output and no
// request on any camera.
TEST_F(CliTest, BadEntries) {
  startSim("a");
  startSim("k", sim::Model::kolva);
  testsupport::writeFile("fw.bin", testsupport::testFile(100));
  testsupport::writeFile("empty.bin", {});
  fs::create_directory("folder");
  { std::ofstream("huge.bin"); }
  fs::resize_file("huge.bin", uint64_t(2) << 30);
  const std::string a = port("a");
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"-p", a, "-m", "foo", "heartbeat"}, "未知的摄像头型号"},
      {{"-p", a, "-m", "5", "heartbeat"}, "未知的摄像头型号"},
      {{"-p", a, "frob"}, "未知的命令 \"frob\""},
      {{"-p", a}, "缺少命令"},
      {{"-p", a, "heartbeat", "extra"}, "多余的参数 \"extra\""},
      {{"-p", a, "-a", "256", "heartbeat"}, "从机地址 \"256\" 超出范围"},
      {{"-p", a, "-a", "0x100", "heartbeat"}, "从机地址 \"0x100\" 过长"},
      {{"-p", a, "-a", "-1", "heartbeat"}, "从机地址 \"-1\" 不能为负数"},
      {{"-p", a, "-a", "", "heartbeat"}, "从机地址 \"\" 不能为空"},
      {{"-p", a, "get", "--raw", "300"}, "属性 ID \"300\" 超出范围"},
      {{"-p", a, "get", "--raw", "abc"}, "属性 ID \"abc\" 请输入"},
      {{"-p", a, "get", "--raw"}, "需要属性 ID"},
      {{"-p", a, "set", "--raw", "6", "256"}, "字节值 \"256\" 超出范围"},
      {{"-p", a, "set", "--raw", "6", "-1"}, "字节值 \"-1\" 不能为负数"},
      {{"-p", a, "set", "--raw", "6"}, "至少一个字节值"},
      {{"-p", a, "get", "6"}, "未知的属性 \"6\"（appversion、sn、picrate"},
      {{"-p", a, "get", "6"}, "按 ID 读写请加 --raw"},
      {{"-p", a, "get", "heat"}, "未知的属性 \"heat\""},
      {{"-p", a, "get"}, "需要属性名称"},
      {{"-p", a, "set", "heater", "45"}, "加热丝占空比只能是 30、40、50 或 60 (%)"},
      {{"-p", a, "set", "heater", "300"}, "加热丝占空比 \"300\" 超出范围"},
      {{"-p", a, "set", "heater"}, "加热丝占空比 需要 1 个值"},
      {{"-p", a, "set", "angles", "10"}, "需要 2 个值"},
      {{"-p", a, "set", "direction", "2"}, "陀螺仪拍照方向只能是 0–1"},
      {{"-p", a, "set", "sn", "65"}, "序列号 不能用 set 写入，请用 sn --set SN"},
      {{"-p", a, "set", "attitude", "1"}, "安装姿态读数 不能用 set 写入"},
      {{"-p", a, "-b", "0", "heartbeat"}, "波特率 \"0\" 无效"},
      {{"-p", a, "-b", "fast", "heartbeat"}, "波特率 \"fast\" 无效"},
      {{"-p", a, "-p", a, "heartbeat"}, "给了两次"},
      {{"-p", a, "--all-ports", "heartbeat"}, "--port 与 --all-ports 不能同时使用"},
      {{"-p", a, "upload", "firmware", "missing.bin"}, "missing.bin: 文件不存在"},
      {{"-p", a, "upload", "firmware", "folder"}, "folder: 无法读取"},
      {{"-p", a, "upload", "app", "empty.bin"}, "empty.bin: 文件为空"},
      {{"-p", a, "upload", "firmware", "huge.bin"}, "huge.bin: 文件过大"},
      {{"-p", a, "upload", "model", "fw.bin", "--name", "x/../中文 v2"}, "模型名称须为"},
      {{"-p", a, "upload", "model", "fw.bin"}, "上传模型需要 --name"},
      {{"-p", a, "upload", "firmware", "fw.bin", "--name", "x"}, "--name 只用于"},
      {{"-p", a, "upload", "kernel", "fw.bin"}, "firmware、app 或 model"},
      {{"-p", a, "sn", "--set", ""}, "序列号为空"},
      {{"-p", a, "sn", "--set", std::string(65, '1')}, "序列号过长"},
      {{"-p", a, "delete"}, "需要图片 ID 或 all"},
      {{"-p", a, "delete", "256"}, "图片 ID \"256\" 超出范围"},
      {{"-p", a, "fetch"}, "需要图片 ID"},
      {{"-p", a, "delete", "all"}, "删除全部图片需要 --yes"},
      {{"-p", a, "reset"}, "恢复出厂设置需要 --yes"},
      {{"-p", a, "door", "ajar"}, "open 或 close"},
      {{"-p", port("k"), "-m", "kolva", "heartbeat"}, "Kolva 摄像头不支持命令 heartbeat"},
      {{"-p", port("k"), "-m", "kolva", "pictures"}, "没有图片列表"},
      {{"--watch", "-p", a, "heartbeat"}, "--watch"},
      {{"-p", a, "--trace", "folder", "heartbeat"}, "无法写入跟踪文件"},
      {{"-p", a, "--jsn", "heartbeat"}, "未知的选项 \"--jsn\"，是否要用 --json？"},
      {{"-p", a, "heartbeat", "--yse"}, "未知的选项 \"--yse\"，是否要用 --yes？"},
      {{"-p", a, "--verb", "heartbeat"}, "未知的选项 \"--verb\"，是否要用 --verbose？"},
      {{"-p", a, "--frobnicate", "heartbeat"}, "未知的选项 \"--frobnicate\"（"},
      // An option of other commands: which ones take it, not itself as a guess.
      {{"-p", a, "--raw", "get", "6"}, "选项 --raw 只用于 get、set 命令（"},
      {{"-p", a, "heartbeat", "--raw"}, "选项 --raw 只用于 get、set 命令（"},
      {{"-p", a, "take", "--name=x"}, "选项 --name 只用于 upload 命令（"},
      {{"-p", a, "-o", "fw.bin/pictures", "take"}, "无法创建图片目录 fw.bin/pictures"},
      {{"-p", a, "-o", "fw.bin", "fetch", "1"}, "无法创建图片目录 fw.bin"},
      {{"--usb", "1a86", "--all-ports", "heartbeat"}, "USB 标识 \"1a86\" 无效"},
      {{"--usb", "1a86:75g3", "--watch", "heartbeat"}, "USB 标识 \"1a86:75g3\" 无效"},
      {{"-p", a, "--usb", "1a86:7523", "heartbeat"}, "不能与 --port 同时使用"},
  };
  for (const auto &[args, message] : rows) {
    std::string line;
    for (const std::string &arg : args) line += arg + " ";
    SCOPED_TRACE(line);
    const Result r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // With --json: the same refusal, and one result line on no port.
    std::vector<std::string> withJson = args;
    withJson.insert(withJson.begin(), "--json");
    const Result j = run(withJson);
    EXPECT_EQ(j.code, 2);
    EXPECT_NE(j.err.find(message), std::string::npos) << j.err;
    const std::vector<json> lines = j.lines();
    ASSERT_EQ(lines.size(), 1u) << j.out;
    EXPECT_EQ(lines[0]["port"], nullptr);
    EXPECT_EQ(lines[0]["ok"], false);
    EXPECT_EQ(lines[0]["errorKind"], "usage");
    EXPECT_NE(lines[0]["error"].get<std::string>().find(message), std::string::npos) << lines[0];
  }
  // The suite's limits profile misspelt: refused before any port is opened.
  const size_t asked = requestsSeen();
  std::map<std::string, std::string> env = environment();
  env["CAMERA_CLI_LIMITS"] = "shrot";
  CliProcess misspelt({"-p", a, "heartbeat"}, env);
  EXPECT_EQ(misspelt.wait(), 2);
  EXPECT_NE(misspelt.err().find("CAMERA_CLI_LIMITS=shrot"), std::string::npos) << misspelt.err();
  EXPECT_EQ(misspelt.out(), "");
  EXPECT_EQ(requestsSeen(), asked);
  EXPECT_EQ(requestsSeen(), 0u);
}

}  // namespace
