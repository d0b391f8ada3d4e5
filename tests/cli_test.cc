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
#include "support/fixtureports.h"
#include "support/folderfaults.h"
#include "support/testfiles.h"

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The complete lines: a program still running may be writing the last one.
std::vector<json> jsonLines(const std::string &text) {
  std::vector<json> lines;
  std::istringstream in(text.substr(0, text.rfind('\n') + 1));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// One run of the program (camera-cli unless another is named), its standard
// output and error in files.
class CliProcess {
 public:
  // prepare runs in the child before the program starts (a fault of its disk);
  // closedOutput: standard output is a pipe nobody reads (as "| head -1" after its line).
  CliProcess(const std::vector<std::string> &args, const std::map<std::string, std::string> &env,
             const std::function<void()> &prepare = {}, bool closedOutput = false,
             const char *program = CAMERA_CLI_PATH) {
    static int runs = 0;
    const std::string stem = "cli-run-" + std::to_string(++runs);
    out_ = stem + ".out";
    err_ = stem + ".err";
    int pipeEnds[2] = {-1, -1};
    if (closedOutput && pipe(pipeEnds) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      // A test that dies takes its program with it: a hub left running would
      // go on serving whatever its folder's links come to name.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int out = closedOutput ? pipeEnds[1] : open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      if (closedOutput) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
      }
      // The program speaks the system's own Chinese whatever this machine's
      // locale; a case about the language sets its own.
      setenv("LC_ALL", "zh_CN.UTF-8", 1);
      for (const auto &[name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      if (prepare) prepare();
      std::vector<char *> argv{const_cast<char *>(program)};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(program, argv.data());
      _exit(127);
    }
    if (closedOutput) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
  }
  ~CliProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void signal(int sig) { kill(pid_, sig); }
  pid_t pid() const { return pid_; }
  // The exit code; -1 when it did not end within the limit (then killed).
  int wait(std::chrono::milliseconds limit = 60s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(10ms);
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }
  std::string out() const { return readText(out_); }
  std::string err() const { return readText(err_); }
  // Waits until standard output (or error) holds text.
  bool outHas(const std::string &text, std::chrono::milliseconds limit = 20s) const { return has(out_, text, limit); }
  bool errHas(const std::string &text, std::chrono::milliseconds limit = 20s) const { return has(err_, text, limit); }

 private:
  static bool has(const std::string &file, const std::string &text, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (readText(file).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  std::string out_, err_;
};

struct Result {
  int code;
  std::string out, err;
  std::vector<json> lines() const { return jsonLines(out); }
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(portFolder);
    fs::create_directories(sysfs);
  }

  sim::CameraSim::Options simOptions(const std::string &name, sim::Model model = sim::Model::pell,
                                     uint32_t baud = 0) const {
    sim::CameraSim::Options o;
    o.baud = baud;
    o.model = model;
    // Where camera-cli looks for this model (camera-sim's default too).
    o.address = camera::cameraModelFor(static_cast<int>(model)).proposedAddress;
    o.publishFolder = portFolder;
    o.publishName = name;
    o.rebootSilenceMs = 100;
    o.restartSilenceMs = 200;
    return o;
  }
  sim::CameraSim &startSim(const std::string &name, sim::Model model = sim::Model::pell, uint32_t baud = 0) {
    sims[name] = std::make_unique<sim::CameraSim>(simOptions(name, model, baud));
    sims[name]->withState([](sim::CameraState &s) {
      s.uploads.rawIdleMs = 2500;  // beyond the 2 s the tool waits after the query
      s.uploads.checkMs = 20;
    });
    return *sims[name];
  }
  std::string port(const std::string &name) const { return fs::absolute(portFolder).string() + "/" + name; }

  std::map<std::string, std::string> environment() const {
    return {{"CAMERA_CLI_SYSFS_ROOT", fs::absolute(sysfs).string()},
            {"CAMERA_CLI_PORT_FOLDER", fs::absolute(portFolder).string()},
            {"CAMERA_CLI_RESTART_INTERVAL_MS", "100"},
            {"CAMERA_CLI_BOOT_ALLOWANCE_MS", "3000"},
            {"CAMERA_CLI_RAW_RECEIVE_IDLE_MS", "2500"}};
  }
  // extra: variables set over environment()'s (the locale's, say).
  Result run(const std::vector<std::string> &args, const std::function<void()> &prepare = {},
             const std::map<std::string, std::string> &extra = {}) {
    std::map<std::string, std::string> env = environment();
    for (const auto &[name, value] : extra) env[name] = value;
    CliProcess process(args, env, prepare);
    const int code = process.wait();
    return Result{code, process.out(), process.err()};
  }
  size_t requestsSeen() const {
    size_t count = 0;
    for (const auto &[name, s] : sims) count += s->requests().size();
    return count;
  }

  const std::string portFolder = "ports";
  const std::string sysfs = "sysfs";  // an empty machine: no serial device but the simulators
  std::map<std::string, std::unique_ptr<sim::CameraSim>> sims;
};

void expectShape(const json &line) {
  ASSERT_TRUE(line.is_object());
  EXPECT_EQ(line.size(), 7u) << line;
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
  std::set<std::string> ports;
  for (const json &line : lines) {
    expectShape(line);
    EXPECT_EQ(line["ok"], true);
    EXPECT_EQ(line["command"], "heartbeat");
    EXPECT_TRUE(line["error"].is_null());
    ports.insert(line["port"]);
  }
  EXPECT_EQ(ports, (std::set<std::string>{port("a"), port("b"), port("c")}));

  sims.erase("c");
  Result missing = run({"-p", port("a"), "-p", port("b"), "-p", port("c"), "--json", "heartbeat"});
  EXPECT_EQ(missing.code, 3) << missing.err;
  lines = missing.lines();
  ASSERT_EQ(lines.size(), 3u) << missing.out;
  for (const json &line : lines) {
    expectShape(line);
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
      {"pell", {"get", "6"}, [](const json &r) { EXPECT_EQ(r["value"], json({80})); }},
      {"pell", {"set", "10", "12", "200"},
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

TEST_F(CliTest, HumanLinesTraceAndVerbose) {
  startSim("a");
  startSim("b", sim::Model::orlo);
  const Result r = run({"-p", port("a"), "--trace", "trace.txt", "-v", "heartbeat"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(port("a") + "  heartbeat  成功  心跳正常  ("), std::string::npos) << r.out;
  // Diagnostic lines never reach standard output; with -v they go to standard error with their port.
  EXPECT_EQ(r.out.find("in ~CameraSp"), std::string::npos);
  EXPECT_NE(r.err.find("[" + port("a") + "] in ~CameraSp"), std::string::npos) << r.err;
  const std::string trace = readText("trace.txt");
  EXPECT_NE(trace.find(port("a") + " TX heartbeat addr 1 len 1 crc ok: aa5a010101000000005efa"), std::string::npos) << trace;
  EXPECT_NE(trace.find(port("a") + " RX heartbeat"), std::string::npos) << trace;
  EXPECT_NE(trace.find(port("a") + " in ~CameraSp"), std::string::npos) << trace;

  // Orlo's origin picture commands are shifted by 16 and named as such.
  const Result orlo = run({"-m", "orlo", "-p", port("b"), "--trace", "orlo.txt", "--json", "-q", "pictures"});
  EXPECT_EQ(orlo.code, 0) << orlo.err;
  EXPECT_NE(readText("orlo.txt").find(port("b") + " TX "), std::string::npos);
  EXPECT_EQ(orlo.lines().size(), 1u);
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

  // --all-ports: a camera that does not answer is skipped with exit code 3.
  sims["b"]->injectFault(sim::Fault::silence, -1);
  const Result all = run({"--all-ports", "--json", "heartbeat"});
  EXPECT_EQ(all.code, 3);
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
  startSim("a").withState([](sim::CameraState &s) { s.refusedCommands.insert(camera::command::kReboot); });
  startSim("b");
  const Result r = run({"-p", port("a"), "-p", port("b"), "--json", "reboot"});
  EXPECT_EQ(r.code, 1) << r.err;
  for (const json &line : r.lines()) EXPECT_EQ(line["ok"], line["port"] == port("b")) << line;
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
    return std::vector<std::string>{"-p", port(name), "-o", "out", "--json", "-q", "fetch", "3"};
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
    std::vector<std::string> args{"-p", port("a"), "-o", "out", "--json", "-q"};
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
  const Result cut = run({"-p", port("a"), "--json", "upload", "firmware", "fw.bin"});
  EXPECT_EQ(cut.code, 3) << cut.err;
  ASSERT_EQ(cut.lines().size(), 1u);
  EXPECT_EQ(cut.lines()[0]["ok"], false);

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

// Ctrl-C during uploads to two cameras: both stop, each line says how far it
// came, exit 130; the next run resumes.
TEST_F(CliTest, InterruptDuringUploadsThenResume) {
  sim::CameraSim &a = startSim("a");
  startSim("b");
  const Bytes file = testsupport::testFile(1 << 20, 5);
  testsupport::writeFile("fw.bin", file);
  CliProcess process({"-p", port("a"), "-p", port("b"), "--json", "upload", "firmware", "fw.bin"}, environment());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (a.bytesReceived() < 100000 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  process.signal(SIGINT);
  EXPECT_EQ(process.wait(20s), 130) << process.err();
  const std::vector<json> lines = jsonLines(process.out());
  ASSERT_EQ(lines.size(), 2u) << process.out();
  for (const json &line : lines) {
    EXPECT_EQ(line["ok"], false);
    EXPECT_EQ(line["error"].get<std::string>().rfind("已中断，已完成上传 ", 0), 0u) << line;
  }
  size_t held = 0;
  a.withState([&](sim::CameraState &s) { held = s.uploads.firmware.received.size(); });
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
  env["CAMERA_CLI_WATCH_POLL_MS"] = "100";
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

// --watch serves each camera once per appearance: one already listed, one
// started after it; the first is not served again while it stays.
TEST_F(CliTest, WatchServesNewCameras) {
  startSim("a");
  CliProcess process({"--watch", "--json", "heartbeat"}, environment());
  ASSERT_TRUE(process.outHas(port("a"))) << process.err();
  startSim("b");
  ASSERT_TRUE(process.outHas(port("b"))) << process.err();
  std::this_thread::sleep_for(2500ms);  // two more polls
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
  std::this_thread::sleep_for(1500ms);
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
  env["CAMERA_CLI_WATCH_POLL_MS"] = "100";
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
          std::this_thread::sleep_for(300ms);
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
  std::this_thread::sleep_for(1500ms);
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
  env["CAMERA_CLI_WATCH_POLL_MS"] = "100";
  startSim("a").setReading(false);  // a camera that hangs
  CliProcess process({"--watch", "--json", "heartbeat"}, env);
  std::this_thread::sleep_for(1s);  // its run has opened the port and waits for an answer
  sims.erase("a");
  std::this_thread::sleep_for(500ms);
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
    std::vector<std::string> args = {"-p", port("a"), "--json"};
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
  const Result once = run({"-p", port("a"), "--json", "reboot"});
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
      {{"-p", a, "get", "300"}, "属性 ID \"300\" 超出范围"},
      {{"-p", a, "get", "abc"}, "属性 ID \"abc\" 请输入 0–255 的整数"},
      {{"-p", a, "get"}, "需要属性 ID"},
      {{"-p", a, "set", "6", "256"}, "字节值 \"256\" 超出范围"},
      {{"-p", a, "set", "6", "-1"}, "字节值 \"-1\" 不能为负数"},
      {{"-p", a, "set", "6"}, "至少一个字节值"},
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
  EXPECT_EQ(requestsSeen(), 0u);
}

}  // namespace
