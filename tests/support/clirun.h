// camera-cli run as a program against simulated cameras, each on a virtual
// port of a fixture port folder (the listing never sees this machine's
// ports): the process with its output in files, and the fixture that starts
// the simulators and gives the program their folder. Needs CAMERA_CLI_PATH.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "sim/camerasim.h"

namespace testsupport {

using namespace std::chrono_literals;
using json = nlohmann::json;
namespace fs = std::filesystem;

inline std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The complete lines: a program still running may be writing the last one.
inline std::vector<json> jsonLines(const std::string &text) {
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

// How often camera-cli --watch lists the ports here; waits that show that
// nothing more happens last a few of these.
constexpr std::chrono::milliseconds kWatchPoll{100};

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
            {"CAMERA_CLI_RAW_RECEIVE_IDLE_MS", "2500"},
            {"CAMERA_CLI_WATCH_POLL_MS", std::to_string(kWatchPoll.count())},
            // The camera's read limits and pauses short, as in the tests' own process.
            {"CAMERA_CLI_LIMITS", "short"}};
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


}  // namespace testsupport
