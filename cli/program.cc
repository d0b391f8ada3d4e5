#include "cli/program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "camera/cameralog.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "cli/cameraports.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/interrupts.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/trace.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// --watch lists the ports this often.
constexpr milliseconds kWatchPoll{1000};
// A camera that did not answer yet is asked again after this long.
constexpr milliseconds kAnswerRetry{500};

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

struct Report {
  std::string port;
  Outcome outcome;
  double seconds = 0;
};

class Program {
 public:
  Program(Options options, std::unique_ptr<Trace> trace)
      : o(std::move(options)),
        console(!o.quiet && stderrIsTerminal()),
        trace(std::move(trace)),
        waits(waitsFromEnvironment()) {
    camera::setTaggedLogSink([this](const std::string &tag, const std::string &line) {
      const std::string port = tag.empty() ? "-" : tag;
      if (this->trace) this->trace->line(port, line);
      if (o.verbose) console.message("[" + port + "] " + line);
    });
  }
  ~Program() { camera::setTaggedLogSink({}); }

  int run();

 private:
  int listPorts();
  int runPorts(const std::vector<std::string> &ports, bool mustAnswer);
  int watch();
  Report runPort(const std::string &port, bool mustAnswer, milliseconds allowance);
  Outcome openAndRun(const std::string &port, bool mustAnswer, milliseconds allowance, PortProgress &progress);
  bool answersWithin(CameraSp &camera, milliseconds allowance);
  void print(const Report &report);
  void summary(const std::vector<Report> &reports);

  const Options o;
  Console console;
  std::unique_ptr<Trace> trace;
  const Waits waits;
  Interrupts interrupts;
};

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string portList(const std::vector<serial::SerialPortEntry> &ports) {
  std::string text;
  for (const auto &entry : ports) text += "\n  " + entry.portName + "  " + serial::describePort(entry);
  return text;
}

int Program::run() {
  if (o.command == Command::ports) return listPorts();
  if (o.watch) return watch();
  if (!o.ports.empty()) return runPorts(o.ports, false);
  const std::vector<serial::SerialPortEntry> listed = cameraPorts();
  if (listed.empty()) {
    console.message("没有列出摄像头端口（USB 串口适配器或模拟摄像头），未打开任何端口；可用 --port 指定端口");
    return exitcode::noPort;
  }
  std::vector<std::string> names;
  for (const auto &entry : listed) names.push_back(entry.portName);
  if (o.allPorts) return runPorts(names, true);
  if (listed.size() > 1) {
    console.message("列出了多个摄像头端口，请用 --port 选择，或用 --all-ports 全部操作：" + portList(listed));
    return exitcode::usage;
  }
  return runPorts(names, false);
}

int Program::listPorts() {
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts()) {
    const bool usable = isCameraPort(entry);
    const std::string description = serial::describePort(entry);
    if (o.json) {
      const nlohmann::json kinds[] = {"other", "usb", "simulated"};
      nlohmann::json line{{"port", entry.portName},
                          {"command", "ports"},
                          {"ok", true},
                          {"result", {{"description", description}, {"kind", kinds[int(entry.kind)]}, {"camera", usable}}},
                          {"error", nullptr},
                          {"seconds", 0}};
      console.result(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
      console.result(entry.portName + "  " + description + (usable ? "" : "  （不是摄像头端口，不会自动选用）"));
    }
  }
  return exitcode::ok;
}

int Program::runPorts(const std::vector<std::string> &ports, bool mustAnswer) {
  std::vector<Report> reports(ports.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < ports.size(); ++i)
    threads.emplace_back([this, &reports, &ports, i, mustAnswer] {
      reports[i] = runPort(ports[i], mustAnswer, milliseconds(0));
      print(reports[i]);
    });
  for (std::thread &thread : threads) thread.join();
  if (reports.size() > 1) summary(reports);
  int code = exitcode::ok;
  for (const Report &report : reports) code = std::max(code, report.outcome.code);
  return code;
}

// A camera is served once per appearance: a port stays served while it is
// listed, and is served again once it left the list and came back.
int Program::watch() {
  console.message("等待摄像头接入……（Ctrl-C 结束）");
  std::mutex mutex;
  std::set<std::string> served, running;
  std::vector<Report> reports;
  std::vector<std::thread> threads;
  while (!interrupts.interrupted()) {
    std::set<std::string> listed;
    for (const auto &entry : cameraPorts()) listed.insert(entry.portName);
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto it = served.begin(); it != served.end();)
        it = listed.count(*it) || running.count(*it) ? std::next(it) : served.erase(it);
      for (const std::string &port : listed) {
        if (!served.insert(port).second) continue;
        running.insert(port);
        threads.emplace_back([&, port] {
          Report report = runPort(port, true, waits.bootAllowance);
          print(report);
          std::lock_guard<std::mutex> hold(mutex);
          running.erase(port);
          reports.push_back(std::move(report));
        });
      }
    }
    const auto next = Clock::now() + kWatchPoll;
    while (!interrupts.interrupted() && Clock::now() < next) std::this_thread::sleep_for(milliseconds(20));
  }
  for (std::thread &thread : threads) thread.join();
  summary(reports);
  for (const Report &report : reports)
    if (report.outcome.code != exitcode::ok && report.outcome.code != exitcode::interrupted) return exitcode::failed;
  return exitcode::interrupted;
}

Report Program::runPort(const std::string &port, bool mustAnswer, milliseconds allowance) {
  camera::setThreadLogTag(port);
  const auto start = Clock::now();
  PortProgress progress(console, port, !o.quiet);
  Report report{port, openAndRun(port, mustAnswer, allowance, progress), 0};
  progress.finish();
  if (trace) trace->untap(port);
  Outcome &outcome = report.outcome;
  if (interrupts.interrupted() && outcome.code != exitcode::ok) {
    const std::string reached = progress.reached();
    outcome.code = exitcode::interrupted;
    outcome.error = "已中断" + (reached.empty() ? "" : "，已完成" + reached);
    outcome.errorKind = camera::ResultKind::stopped;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

Outcome Program::openAndRun(const std::string &port, bool mustAnswer, milliseconds allowance, PortProgress &progress) {
  std::unique_ptr<CameraSp> camera;
  try {
    camera = std::make_unique<CameraSp>(port, o.baud);
  } catch (const std::exception &e) {
    return Outcome{exitcode::noPort, nullptr, {}, std::string("无法打开端口：") + e.what(),
                   camera::ResultKind::portError};
  }
  const camera::CameraModel &model = camera::cameraModelFor(o.model);
  camera->setSlaveAddress(o.address);
  if (model.extraAdd) camera->setOriginPicCmdExtraAdd(*model.extraAdd);
  if (trace) camera->setTrafficObserver(trace->tap(port, model.extraAdd.value_or(0)));
  if (waits.rawReceiveIdle.count() > 0) {
    CameraSp::LineTimes times;
    times.rawReceiveIdle = waits.rawReceiveIdle;
    camera->setLineTimes(times);
  }
  const std::filesystem::path folder =
      std::filesystem::u8path(o.outputDir.empty() ? "." : o.outputDir) / std::filesystem::u8path(portFolderName(port));
  if (o.command == Command::take || o.command == Command::fetch) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Outcome{exitcode::failed, nullptr, {}, "无法创建图片目录 " + folder.u8string(),
                              camera::ResultKind::fileError};
  }
  camera->setPictureFolder(folder.u8string());
  camera->setProgressCallback(
      [&progress](const std::string &kind, uint64_t done, uint64_t total) { progress.report(kind, done, total); });

  interrupts.add(*camera);
  Outcome outcome;
  try {
    if (mustAnswer && !answersWithin(*camera, allowance))
      outcome = Outcome{exitcode::noPort, nullptr, {}, "摄像头未应答，已跳过此端口", camera::ResultKind::noAnswer};
    else
      outcome = runCommand(*camera, CommandContext{o, progress, waits, interrupts.interrupted(), folder.u8string()});
  } catch (const serial::IOException &e) {
    outcome = Outcome{exitcode::noPort, nullptr, {}, std::string("串口连接已断开：") + e.what(),
                      camera::ResultKind::linkLost};
  } catch (const serial::PortNotOpenedException &e) {
    outcome = Outcome{exitcode::noPort, nullptr, {}, std::string("串口未打开：") + e.what(),
                      camera::ResultKind::portError};
  } catch (const std::exception &e) {
    outcome = Outcome{exitcode::failed, nullptr, {}, e.what(), std::nullopt};
  } catch (const char *text) {
    outcome = Outcome{exitcode::failed, nullptr, {}, text, std::nullopt};
  } catch (const std::string &text) {
    outcome = Outcome{exitcode::failed, nullptr, {}, text, std::nullopt};
  }
  interrupts.remove(*camera);
  return outcome;
}

bool Program::answersWithin(CameraSp &camera, milliseconds allowance) {
  const auto until = Clock::now() + allowance;
  for (;;) {
    if (cameraAnswers(camera, o.model)) return true;
    if (interrupts.interrupted() || Clock::now() + kAnswerRetry > until) return false;
    std::this_thread::sleep_for(kAnswerRetry);
  }
}

void Program::print(const Report &r) {
  const bool ok = r.outcome.code == exitcode::ok;
  if (o.json) {
    const nlohmann::json line{{"port", r.port},
                              {"command", o.commandName},
                              {"ok", ok},
                              {"result", r.outcome.result},
                              {"error", ok ? nlohmann::json(nullptr) : nlohmann::json(r.outcome.error)},
                              {"errorKind", r.outcome.errorKind ? nlohmann::json(camera::kindWord(*r.outcome.errorKind))
                                                                : nlohmann::json(nullptr)},
                              {"seconds", std::round(r.seconds * 1000) / 1000}};
    console.result(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  console.result(terminalText(r.port + "  " + o.commandName + "  " +
                              (ok ? "成功  " + r.outcome.text : "失败  " + r.outcome.error) + "  (" +
                              secondsText(r.seconds) + ")"));
}

void Program::summary(const std::vector<Report> &reports) {
  size_t good = 0;
  console.message("端口  结果  用时");
  for (const Report &r : reports) {
    const bool ok = r.outcome.code == exitcode::ok;
    good += ok;
    console.message(r.port + "  " + (ok ? "成功" : "失败 (" + std::to_string(r.outcome.code) + ")") + "  " +
                    secondsText(r.seconds));
  }
  console.message(std::to_string(reports.size()) + " 个端口：" + std::to_string(good) + " 个成功，" +
                  std::to_string(reports.size() - good) + " 个失败");
}

}  // namespace

int runProgram(const std::vector<std::string> &args) {
  const Parsed parsed = parseCommandLine(args);
  if (!parsed.options) {
    std::FILE *stream = parsed.refusal.exitCode == exitcode::ok ? stdout : stderr;
    std::fprintf(stream, "%s\n", parsed.refusal.message.c_str());
    return parsed.refusal.exitCode;
  }
  useListingRootsFromEnvironment();
  std::unique_ptr<Trace> trace;
  if (!parsed.options->traceFile.empty()) {
    trace = Trace::open(parsed.options->traceFile);
    if (!trace) {
      std::fprintf(stderr, "无法写入跟踪文件 %s\n", parsed.options->traceFile.c_str());
      return exitcode::usage;
    }
  }
  return Program(*parsed.options, std::move(trace)).run();
}

}  // namespace cli
