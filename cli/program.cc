#include "cli/program.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "camera/cameralog.h"
#include "camera/cameramodel.h"
#include "camera/operatortext.h"
#include "camera/camerasp.h"
#include "cli/cameraports.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/hub.h"
#include "cli/interrupts.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/trace.h"
#include "cli/wording.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A camera that did not answer yet is asked again after this long.
constexpr milliseconds kAnswerRetry{500};
// The back-off of a camera that missed its boot allowance doubles this many times at most.
constexpr int kBackoffDoublings = 3;

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// How a port's camera must answer before the command runs: not at all (a
// port named with --port), at once (--all-ports), or within its boot
// allowance and then, while it stays plugged, after growing pauses (--watch).
struct Answer {
  bool required = false;
  milliseconds allowance{0};
  const Hub::Plug *plug = nullptr;
};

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
        waits(waitsFromEnvironment()),
        interrupts([this] { endingAtOnce(); }) {
    console.onOutputClosed([this] { interrupts.interrupt(); });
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
  Report runPort(const std::string &port, const Answer &answer);
  Outcome openAndRun(const std::string &port, const Answer &answer, PortProgress &progress);
  bool answers(CameraSp &camera, int model, const Answer &answer, const std::string &port);
  bool pauseWhilePlugged(milliseconds pause, const Hub::Plug &plug);
  void stopping(const std::string &port, const PortProgress &progress);
  Outcome waitedForRestart(CameraSp &camera, int model, const std::string &port, Outcome done);
  void endingAtOnce();
  milliseconds rawReceiveIdle() const;
  void print(const Report &report);
  void summary(const std::vector<Report> &reports);

  const Options o;
  Console console;
  std::unique_ptr<Trace> trace;
  const Waits waits;
  // Set when an interrupt stopped an upload: its camera still takes the line's bytes as data for a while.
  std::atomic<bool> uploadStopped{false};
  Interrupts interrupts;
};

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// "0.2 秒", "5 秒".
std::string pauseText(milliseconds pause) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(pause.count()) / 1000);
  return say("%1 秒", "%1 s", {text});
}

// what: the counted, "个端口" or "次接入" ("ports", "plugs").
std::string summaryLine(size_t count, const std::string &what, size_t good) {
  return say("%1 %2：%3 个成功，%4 个失败", "%1 %2: %3 succeeded, %4 failed",
             {std::to_string(count), what, std::to_string(good), std::to_string(count - good)});
}

// A usage error as --json tells it: one line of the results' shape, on no port.
std::string usageLine(const std::string &command, const std::string &error) {
  const nlohmann::json line{{"port", nullptr},
                            {"command", command.empty() ? nlohmann::json(nullptr) : nlohmann::json(command)},
                            {"ok", false},
                            {"result", nullptr},
                            {"error", error},
                            {"errorKind", "usage"},
                            {"seconds", 0}};
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string portList(const std::vector<serial::SerialPortEntry> &ports) {
  std::string text;
  for (const auto &entry : ports) text += "\n  " + entry.portName + "  " + camera::portDescription(entry);
  return text;
}

int Program::run() {
  if (o.command == Command::ports) return listPorts();
  if (o.watch) return watch();
  if (!o.ports.empty()) return runPorts(o.ports, false);
  const std::vector<serial::SerialPortEntry> listed = cameraPorts(o.usbIds);
  if (listed.empty()) {
    console.message(say("没有列出摄像头端口（USB 串口适配器或模拟摄像头），未打开任何端口；可用 --port 指定端口",
                        "no camera port listed (USB adapter or simulated camera), no port opened; --port names one"));
    return exitcode::noPort;
  }
  std::vector<std::string> names;
  for (const auto &entry : listed) names.push_back(entry.portName);
  if (o.allPorts) return runPorts(names, true);
  if (listed.size() > 1) {
    const std::string refusal = say("列出了多个摄像头端口，请用 --port 选择，或用 --all-ports 全部操作：",
                                    "several camera ports listed: choose one with --port, or take all with --all-ports:");
    if (o.json) console.result(usageLine(o.commandName, refusal + portList(listed)));
    console.message(refusal + portList(listed));
    return exitcode::usage;
  }
  return runPorts(names, false);
}

int Program::listPorts() {
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts()) {
    const bool usable = isCameraPort(entry, o.usbIds);
    if (o.json) {
      // The same in every language, for scripts.
      const std::string description = serial::describePort(entry);
      const nlohmann::json kinds[] = {"other", "usb", "simulated"};
      nlohmann::json line{{"port", entry.portName},
                          {"command", "ports"},
                          {"ok", true},
                          {"result", {{"description", description}, {"kind", kinds[int(entry.kind)]}, {"camera", usable}}},
                          {"error", nullptr},
                          {"seconds", 0}};
      console.result(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
      console.result(entry.portName + "  " + camera::portDescription(entry) +
                     (usable ? "" : say("  （不是摄像头端口，不会自动选用）", "  (no camera port, never picked by itself)")));
    }
  }
  return exitcode::ok;
}

int Program::runPorts(const std::vector<std::string> &ports, bool mustAnswer) {
  std::vector<Report> reports(ports.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < ports.size(); ++i)
    threads.emplace_back([this, &reports, &ports, i, mustAnswer] {
      reports[i] = runPort(ports[i], Answer{mustAnswer, milliseconds(0), nullptr});
      print(reports[i]);
    });
  for (std::thread &thread : threads) thread.join();
  if (reports.size() > 1) summary(reports);
  int code = exitcode::ok;
  for (const Report &report : reports) code = std::max(code, report.outcome.code);
  // Also when the interrupt came after the last port: its results may not
  // have reached a reader that went away.
  return interrupts.interrupted() ? exitcode::interrupted : code;
}

// A camera is served once per appearance (a plug): a port stays served while
// it is listed, and is served again once it left the list and came back.
// Only counts are kept of the runs, however long the hub runs.
int Program::watch() {
  console.message(say("等待摄像头接入……（Ctrl-C 结束）", "waiting for cameras... (Ctrl-C ends)"));
  std::atomic<size_t> served{0}, good{0};
  std::atomic<bool> anyFailed{false};
  {
    Hub hub([&](const std::string &port, const Hub::Plug &plug) {
      const Report report = runPort(port, Answer{true, waits.bootAllowance, &plug});
      print(report);
      ++served;
      if (report.outcome.code == exitcode::ok)
        ++good;
      else if (report.outcome.code != exitcode::interrupted)
        anyFailed = true;
    });
    while (!interrupts.interrupted()) {
      std::vector<std::string> listed;
      for (const auto &entry : cameraPorts(o.usbIds)) listed.push_back(entry.portName);
      hub.look(listed);
      const auto next = Clock::now() + waits.watchPoll;
      while (!interrupts.interrupted() && Clock::now() < next) std::this_thread::sleep_for(milliseconds(20));
    }
  }
  console.message(summaryLine(served, say("次接入", "plugs"), good));
  return anyFailed ? exitcode::failed : exitcode::interrupted;
}

Report Program::runPort(const std::string &port, const Answer &answer) {
  camera::setThreadLogTag(port);
  const auto start = Clock::now();
  PortProgress progress(console, port, !o.quiet);
  Report report{port, openAndRun(port, answer, progress), 0};
  progress.finish();
  if (trace) trace->untap(port);
  Outcome &outcome = report.outcome;
  if (interrupts.interrupted() && outcome.code != exitcode::ok) {
    const std::string reached = progress.reached();
    outcome.code = exitcode::interrupted;
    outcome.error = reached.empty() ? say("已中断", "interrupted") : say("已中断，已完成%1", "interrupted, done: %1", {reached});
    outcome.errorKind = camera::ResultKind::stopped;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

Outcome Program::openAndRun(const std::string &port, const Answer &answer, PortProgress &progress) {
  const Options portOptions = o.forPort(port);
  std::unique_ptr<CameraSp> camera;
  try {
    camera = std::make_unique<CameraSp>(port, portOptions.baud);
  } catch (const std::exception &e) {
    return Outcome{exitcode::noPort, nullptr, {}, say("无法打开端口：%1", "cannot open the port: %1", {e.what()}),
                   camera::ResultKind::portError};
  }
  const camera::CameraModel &model = camera::cameraModelFor(portOptions.model);
  camera->setSlaveAddress(portOptions.address);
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
    if (error)
      return Outcome{exitcode::failed, nullptr, {},
                     say("无法创建图片目录 %1", "cannot make the picture folder %1", {folder.u8string()}),
                     camera::ResultKind::fileError};
  }
  camera->setPictureFolder(folder.u8string());
  camera->setProgressCallback(
      [&progress](const std::string &kind, uint64_t done, uint64_t total) { progress.report(kind, done, total); });

  interrupts.add(*camera, [this, &port, &progress] { stopping(port, progress); });
  Outcome outcome;
  try {
    if (answer.required && !answers(*camera, portOptions.model, answer, port))
      outcome = Outcome{exitcode::noPort, nullptr, {},
                        say("摄像头未应答，已跳过此端口", "the camera did not answer; port skipped"),
                        camera::ResultKind::noAnswer};
    else
      outcome = waitedForRestart(
          *camera, portOptions.model, port,
          runCommand(*camera, CommandContext{portOptions, progress, waits, interrupts.interrupted(), folder.u8string()}));
  } catch (const serial::IOException &e) {
    outcome = Outcome{exitcode::noPort, nullptr, {}, say("串口连接已断开：%1", "the serial link was lost: %1", {e.what()}),
                      camera::ResultKind::linkLost};
  } catch (const serial::PortNotOpenedException &e) {
    outcome = Outcome{exitcode::noPort, nullptr, {}, say("串口未打开：%1", "the port is not open: %1", {e.what()}),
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

bool Program::answers(CameraSp &camera, int model, const Answer &answer, const std::string &port) {
  const auto until = Clock::now() + answer.allowance;
  for (;;) {
    if (cameraAnswers(camera, model)) return true;
    if (interrupts.interrupted() || camera.isLinkLost() || Clock::now() + kAnswerRetry > until) break;
    std::this_thread::sleep_for(kAnswerRetry);
  }
  if (!answer.plug) return false;
  milliseconds pause = waits.answerBackoff;
  for (int doublings = 0; !camera.isLinkLost(); ++doublings) {
    console.message(port + ": " + say("摄像头未应答，%1后再问", "the camera did not answer; asking again in %1", {pauseText(pause)}));
    if (!pauseWhilePlugged(pause, *answer.plug)) return false;
    if (cameraAnswers(camera, model)) return true;
    if (doublings < kBackoffDoublings) pause *= 2;
  }
  return false;
}

// False when the camera was unplugged or the run interrupted meanwhile.
bool Program::pauseWhilePlugged(milliseconds pause, const Hub::Plug &plug) {
  const auto until = Clock::now() + pause;
  while (Clock::now() < until) {
    if (!plug.present() || interrupts.interrupted()) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return plug.present() && !interrupts.interrupted();
}

// reboot --wait, reset --yes --wait: the camera restarts; the command ends
// once it answers again, its result telling whether it did.
Outcome Program::waitedForRestart(CameraSp &camera, int model, const std::string &port, Outcome done) {
  if (!o.wait || done.code != exitcode::ok) return done;
  console.message(port + ": " + say("等待摄像头重启后应答…", "waiting for the camera to answer after its restart…"));
  const bool back = waitForAnswer(
      waits.afterReboot, [this](milliseconds d) { return pauseUnlessCalledOff(d, interrupts.interrupted()); },
      [](int, int) {}, [&] { return cameraAnswers(camera, model); });
  done.result = nlohmann::json{{"cameraBack", back}};
  if (!back) {
    done.code = exitcode::failed;
    done.error = say("摄像头重启后未恢复应答", "the camera did not answer after its restart");
  } else {
    done.text += say("，摄像头已恢复应答", ", the camera answers again");
  }
  return done;
}

// An upload stopped in its data keeps the line quiet until the camera ends
// its raw receive; anything else stops within a moment.
void Program::stopping(const std::string &port, const PortProgress &progress) {
  if (!progress.uploading()) {
    console.message(port + ": " + say("正在停止…", "stopping…"));
    return;
  }
  uploadStopped = true;
  console.message(port + ": " + say("正在停止，等待摄像头空闲 %1…", "stopping, waiting %1 for the camera to be idle…",
                                    {pauseText(rawReceiveIdle())}));
}

void Program::endingAtOnce() {
  console.message(uploadStopped ? say("再次中断，立即退出。摄像头仍把线路上的字节当作上传数据，下次上传请至少等待 %1。",
                                      "interrupted again, ending now. The camera still takes the line's bytes for "
                                      "upload data: wait at least %1 before the next upload.",
                                      {pauseText(rawReceiveIdle())})
                                : say("再次中断，立即退出。", "interrupted again, ending now."));
}

milliseconds Program::rawReceiveIdle() const {
  return waits.rawReceiveIdle.count() > 0 ? waits.rawReceiveIdle : camera::operationLimits().rawReceiveIdle;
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
                              (ok ? say("成功", "ok") + "  " + r.outcome.text
                                  : say("失败", "failed") + "  " + r.outcome.error) +
                              "  (" +
                              secondsText(r.seconds) + ")"));
}

void Program::summary(const std::vector<Report> &reports) {
  size_t good = 0;
  console.message(say("端口  结果  用时", "port  result  time"));
  for (const Report &r : reports) {
    const bool ok = r.outcome.code == exitcode::ok;
    good += ok;
    console.message(r.port + "  " +
                    (ok ? say("成功", "ok") : say("失败 (%1)", "failed (%1)", {std::to_string(r.outcome.code)})) + "  " +
                    secondsText(r.seconds));
  }
  console.message(summaryLine(reports.size(), say("个端口", "ports"), good));
}

}  // namespace

int runProgram(const std::vector<std::string> &args) {
  chooseLanguage(args);
  const Parsed parsed = parseCommandLine(args);
  // A usage error: on standard error, and with --json also as a result line.
  // --json counts wherever it stands, the command line not being read.
  auto refuse = [&args](const std::string &command, const std::string &message) {
    if (std::find(args.begin(), args.end(), "--json") != args.end())
      std::printf("%s\n", usageLine(command, message).c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
    return exitcode::usage;
  };
  if (!parsed.options) {
    const Refusal &refusal = parsed.refusal;
    if (refusal.exitCode != exitcode::ok) return refuse(refusal.commandName, refusal.message);
    std::printf("%s\n", refusal.message.c_str());
    return refusal.exitCode;
  }
  const Options &o = *parsed.options;
  useListingRootsFromEnvironment();
  std::unique_ptr<Trace> trace;
  if (!o.traceFile.empty()) {
    trace = Trace::open(o.traceFile);
    if (!trace) return refuse(o.commandName, say("无法写入跟踪文件 %1", "cannot write the trace file %1", {o.traceFile}));
  }
  return Program(o, std::move(trace)).run();
}

}  // namespace cli
