#include "cli/program.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "camera/cameraanswers.h"
#include "camera/cameralog.h"
#include "camera/cameramodel.h"
#include "camera/operatortext.h"
#include "camera/camerasp.h"
#include "camera/controlescape.h"
#include "camera/runstop.h"
#include "cli/cameraports.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/hub.h"
#include "cli/interrupts.h"
#include "cli/options.h"
#include "cli/productiontest.h"
#include "cli/progress.h"
#include "cli/resultscommand.h"
#include "cli/trace.h"
#include "station/junit.h"
#include "cli/wording.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A camera that did not answer yet is asked again after this long.
constexpr milliseconds kAnswerRetry{500};
// The back-off of a camera that missed its boot allowance doubles this many times at most.
constexpr int kBackoffDoublings = 3;

// A standard output that failed for want of room or a device error, not for
// its reader going away.
bool isWriteFailure(int error) {
  return error == ENOSPC || error == EIO || error == EFBIG
#ifdef EDQUOT
         || error == EDQUOT
#endif
      ;
}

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
  std::string sn;  // the camera's serial number; empty: none read
  Outcome outcome;
  double seconds = 0;
};

class Program {
 public:
  explicit Program(Options options)
      : o(std::move(options)),
        console(!o.quiet && stderrIsTerminal()),
        waits(waitsFromEnvironment()),
        interrupts([this] { endingAtOnce(); }) {
    // A reader that went away ends the run as an interrupt does; a standard
    // output that cannot take the lines (a full disk) fails it too.
    console.onOutputClosed([this](int error) {
      if (isWriteFailure(error)) outputError = error;
      interrupts.interrupt();
    });
    // The bytes of each frame are in the trace's traffic lines: no line per byte.
    camera::setTaggedLogSink([this](const std::string &tag, const std::string &line, camera::LineKind kind) {
      if (kind == camera::LineKind::perByte) return;
      const std::string port = tag.empty() ? "-" : tag;
      if (this->trace) this->trace->line(port, line);
      if (o.verbose) console.message("[" + port + "] " + line);
    });
  }
  ~Program() { camera::setTaggedLogSink({}); }

  // False when the trace file cannot be opened.
  bool openTrace();
  int run();

 private:
  int serve();
  int listPorts();
  int runPorts(const std::vector<std::string> &ports, bool mustAnswer);
  int watch();
  Report runPort(const std::string &port, const Answer &answer);
  Outcome openAndRun(const std::string &port, const Answer &answer, PortProgress &progress, std::string &sn,
                     const std::shared_ptr<serial::TrafficObserver> &tap);
  std::filesystem::path pictureFolder(const std::string &port, const Answer &answer, const std::string &sn) const;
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
  // Set when standard output could not take a line for a reason other than its reader going away.
  std::atomic<int> outputError{0};
  const Waits waits;
  // Set when an interrupt stopped an upload: its camera still takes the line's bytes as data for a while.
  std::atomic<bool> uploadStopped{false};
  // The picture folder of each port of a run (not --watch), set before its threads start.
  std::map<std::string, std::string> portFolders;
  // Stands last, so its watcher thread starts after the other members are built and is joined
  // before they go.
  Interrupts interrupts;
};

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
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

// The local time of a plug, for its folder: "20270102-203015".
std::string plugTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string portList(const std::vector<serial::SerialPortEntry> &ports) {
  std::string text;
  for (const auto &entry : ports) text += "\n  " + entry.portName + "  " + camera::portDescription(entry);
  return text;
}

bool Program::openTrace() {
  if (o.traceFile.empty()) return true;
  trace = Trace::open(o.traceFile, [this](const std::string &reason) {
    console.message(say("无法写入跟踪文件 ", "cannot write the trace file ") + o.traceFile + say("：", ": ") + reason + say("；此后的跟踪行丢失，运行结果为失败", "; the trace lines after it are lost and the run fails"));
  });
  return trace != nullptr;
}

// A trace or a standard output that could not be written fails the run,
// whatever the cameras did.
int Program::run() {
  int code = serve();
  if (const int error = outputError) {
    console.message(std::string(say("无法写入标准输出：", "cannot write standard output: ")) + std::strerror(error) + say("；已停止", "; stopped"));
    code = code == exitcode::interrupted ? exitcode::failed : std::max(code, exitcode::failed);
  }
  if (trace && trace->failed()) code = std::max(code, exitcode::failed);
  return code;
}

int Program::serve() {
  if (o.command == Command::ports) return listPorts();
  if (o.command == Command::results) return runResults(o, console);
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
  const std::vector<std::string> folders = portFolderNames(ports);
  for (size_t i = 0; i < ports.size(); ++i) portFolders[ports[i]] = folders[i];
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
  for (const Report &report : reports) code = std::max(code, report.outcome.exitCode());
  if (!o.junitFile.empty()) {
    std::vector<Outcome> outcomes;
    for (const Report &report : reports) outcomes.push_back(report.outcome);
    if (!station::writeTextFile(o.junitFile, station::junitXml(recordsOf(outcomes)))) {
      console.message(say("无法写入 JUnit 文件 ", "cannot write the JUnit file ") + o.junitFile);
      code = std::max(code, exitcode::failed);
    }
  }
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
      if (report.outcome.ok)
        ++good;
      else if (report.outcome.exitCode() != exitcode::interrupted)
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
  console.message((o.station.empty() ? "" : say("工位 ", "station ") + o.station + say("：", ": ")) + summaryLine(served, say("次接入", "plugs"), good));
  return anyFailed ? exitcode::failed : exitcode::interrupted;
}

Report Program::runPort(const std::string &port, const Answer &answer) {
  camera::setThreadLogTag(port);
  const auto start = Clock::now();
  PortProgress progress(console, port, !o.quiet);
  const Options portOptions = o.forPort(port);
  const std::shared_ptr<serial::TrafficObserver> tap =
      trace ? trace->tap(port, camera::cameraModelFor(portOptions.model).extraAdd.value_or(0), portOptions.baud)
            : nullptr;
  Report report{port, {}, {}, 0};
  report.outcome = openAndRun(port, answer, progress, report.sn, tap);
  progress.finish();
  if (tap) trace->untap(tap);
  Outcome &outcome = report.outcome;
  // Whatever ended it, a failed upload tells how far its data came.
  if (!outcome.ok && o.command == Command::upload && outcome.result.is_null())
    outcome.result = uploadResult(portOptions, progress);
  if (interrupts.interrupted() && !outcome.ok) {
    const std::string reached = progress.reached();
    outcome.error = say("已中断", "interrupted") + (reached.empty() ? "" : say("，已完成", ", done: ") + reached);
    outcome.errorKind = camera::ResultKind::stopped;
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

Outcome Program::openAndRun(const std::string &port, const Answer &answer, PortProgress &progress,
                            std::string &sn, const std::shared_ptr<serial::TrafficObserver> &tap) {
  const Options portOptions = o.forPort(port);
  std::unique_ptr<CameraSp> camera;
  try {
    camera = std::make_unique<CameraSp>(port, portOptions.baud);
  } catch (const std::exception &e) {
    return Outcome::failure(camera::ResultKind::portError, std::string(say("无法打开端口：", "cannot open the port: ")) + e.what());
  }
  const camera::CameraModel &model = camera::cameraModelFor(portOptions.model);
  camera->setSlaveAddress(portOptions.address);
  if (model.extraAdd) camera->setOriginPicCmdExtraAdd(*model.extraAdd);
  if (tap) camera->setTrafficObserver(tap);
  camera::OperationLimits limits = camera->getLimits();
  if (waits.rawReceiveIdle.count() > 0) limits.rawReceiveIdle = waits.rawReceiveIdle;
  limits.transfer = waits.transfer;
  limits.afterFirmware = waits.afterFirmware;
  limits.afterApp = waits.afterApp;
  camera->setLimits(limits);
  camera->setProgressCallback(
      [&progress](const std::string &kind, uint64_t done, uint64_t total) { progress.report(kind, done, total); });
  // sn and info read the serial number themselves.
  const bool readsSn = o.command == Command::sn || o.command == Command::info;

  // The port's run holds its camera throughout, so that an interrupt stops
  // every operation from then on.
  const CameraSp::OperationGuard held = camera->tryLockOperation();
  camera::RunStop stop;
  stop.hold(*camera);
  interrupts.add(stop, [this, &port, &progress] { stopping(port, progress); });
  // The camera layer reports by result: nothing it does raises.
  Outcome outcome;
  if (answer.required && !answers(*camera, portOptions.model, answer, port)) {
    outcome = Outcome::failure(camera::ResultKind::noAnswer, say("摄像头未应答，已跳过此端口", "the camera did not answer; port skipped"));
  } else {
    if (o.readSn && !readsSn && camera::speaksDeviceCommands(model) && !interrupts.interrupted())
      if (const camera::Result<std::string> read = camera->getSn()) sn = *read;
    const std::filesystem::path folder = pictureFolder(port, answer, sn);
    std::error_code error;
    if (o.command == Command::take || o.command == Command::fetch || o.command == Command::test)
      std::filesystem::create_directories(folder, error);
    camera->setPictureFolder(folder.u8string());
    if (error)
      outcome = Outcome::failure(camera::ResultKind::fileError, say("无法创建图片目录 ", "cannot make the picture folder ") + folder.u8string());
    else
      outcome = waitedForRestart(*camera, portOptions.model, port,
                                 runCommand(*camera, CommandContext{portOptions, port, console, progress, waits,
                                                                    interrupts.interrupted(), folder.u8string(),
                                                                    stop}));
    if (readsSn && o.readSn && outcome.result.is_object() && outcome.result.contains("sn") &&
        outcome.result["sn"].is_string())
      sn = outcome.result["sn"].get<std::string>();
  }
  interrupts.remove(stop);
  stop.letGo();
  return outcome;
}

// Where a port's pictures go: its own folder of the run; under --watch one
// of each plug, named by the camera's serial number, or by the port and the
// time when it has none (made new, so two plugs never share it).
std::filesystem::path Program::pictureFolder(const std::string &port, const Answer &answer,
                                             const std::string &sn) const {
  const std::filesystem::path base = std::filesystem::u8path(o.outputDir.empty() ? "." : o.outputDir);
  if (!answer.plug) {
    const auto named = portFolders.find(port);
    return base / std::filesystem::u8path(named != portFolders.end() ? named->second : portFolderName(port));
  }
  if (!sn.empty()) return base / std::filesystem::u8path(safeFolderName(sn));
  const std::string stem = portFolderName(port) + "-" + plugTime();
  if (o.command != Command::take && o.command != Command::fetch) return base / std::filesystem::u8path(stem);
  std::error_code error;
  std::filesystem::create_directories(base, error);
  for (int n = 1;; ++n) {
    const std::filesystem::path folder = base / std::filesystem::u8path(n == 1 ? stem : stem + "-" + std::to_string(n));
    // A folder made now is this plug's alone; one that cannot be made is reported by its caller.
    if (std::filesystem::create_directory(folder, error) || error) return folder;
  }
}

bool Program::answers(CameraSp &camera, int model, const Answer &answer, const std::string &port) {
  const auto until = Clock::now() + answer.allowance;
  // A lost link ends the asking: the device is gone.
  bool lost = false;
  auto asked = [&] {
    const camera::Result<> answered = camera::cameraAnswers(camera, camera::cameraModelFor(model));
    lost = answered.kind() == camera::ResultKind::linkLost;
    return answered.ok();
  };
  for (;;) {
    if (asked()) return true;
    if (interrupts.interrupted() || lost || Clock::now() + kAnswerRetry > until) break;
    std::this_thread::sleep_for(kAnswerRetry);
  }
  if (!answer.plug) return false;
  milliseconds pause = waits.answerBackoff;
  for (int doublings = 0; !lost; ++doublings) {
    console.message(port + say(": 摄像头未应答，", ": the camera did not answer; asking again in ") + pauseText(pause) + say("后再问", ""));
    if (!pauseWhilePlugged(pause, *answer.plug)) return false;
    if (asked()) return true;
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
  if (!o.wait || !done.ok) return done;
  console.message(port + say(": 等待摄像头重启后应答…", ": waiting for the camera to answer after its restart…"));
  const bool back = waitForAnswer(
      waits.afterReboot, [this](milliseconds d) { return pauseUnlessCalledOff(d, interrupts.interrupted()); },
      [](int, int) {}, [&] { return camera::cameraAnswers(camera, camera::cameraModelFor(model)).ok(); });
  done.result = nlohmann::json{{"cameraBack", back}};
  if (!back) {
    done.ok = false;
    done.errorKind = camera::ResultKind::noAnswer;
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

milliseconds Program::rawReceiveIdle() const { return cli::rawReceiveIdle(waits); }

void Program::print(const Report &r) {
  const bool ok = r.outcome.ok;
  if (o.json) {
    nlohmann::json line{{"port", r.port},
                        {"command", o.commandName},
                        {"ok", ok},
                        {"result", r.outcome.result},
                        {"error", ok ? nlohmann::json(nullptr) : nlohmann::json(r.outcome.error)},
                        {"errorKind", r.outcome.errorKind ? nlohmann::json(camera::kindWord(*r.outcome.errorKind))
                                                          : nlohmann::json(nullptr)},
                        {"seconds", std::round(r.seconds * 1000) / 1000}};
    if (!r.sn.empty()) line["sn"] = r.sn;
    console.result(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  if (o.command == Command::test) {
    console.result(camera::escapeControls(r.port + "  " + (ok ? r.outcome.text : r.outcome.error)));
    return;
  }
  console.result(camera::escapeControls(r.port + (r.sn.empty() ? "" : " (" + r.sn + ")") + "  " + o.commandName + "  " +
                              (ok ? say("成功  ", "ok  ") + r.outcome.text : say("失败  ", "failed  ") + r.outcome.error) + "  (" +
                              secondsText(r.seconds) + ")"));
}

void Program::summary(const std::vector<Report> &reports) {
  size_t good = 0;
  if (!o.station.empty()) console.message(say("工位 ", "station ") + o.station);
  console.message(say("端口  结果  用时", "port  result  time"));
  for (const Report &r : reports) {
    const bool ok = r.outcome.ok;
    good += ok;
    console.message(r.port + "  " + (ok ? say("成功", "ok") : say("失败 (", "failed (") + std::to_string(r.outcome.exitCode()) + ")") + "  " +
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
  Program program(o);
  if (!program.openTrace()) return refuse(o.commandName, say("无法写入跟踪文件 ", "cannot write the trace file ") + o.traceFile);
  return program.run();
}

}  // namespace cli
