#include "winedriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "sim/simframe.h"
#include "support/simcamera.h"

namespace winedriver {

namespace {

// A case that has not ended by then is stopped and fails.
constexpr auto kCaseLimit = std::chrono::seconds(60);

std::string environment(const char *name) {
  // An unset variable and an empty one both read as "", which is what expectWineRun tests for.
  const char *value = std::getenv(name);
  return value ? value : "";
}

// Runs argv in dir with its standard output collected, and its standard
// error with it or, when errorFile is named, into that file; stops it by its
// id when it outlives the limit. Returns the exit code, -1 when stopped.
int runCollecting(const std::vector<std::string> &argv, const std::string &dir, std::string &output,
                  const std::string &errorFile) {
  // Everything the child needs is made before the fork: the simulator's
  // threads are running, so the child calls nothing that allocates.
  std::vector<char *> args;
  // The pointers borrow the strings of argv, so argv must stay unchanged until the child has
  // called execvp.
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies on stdout
  // and stderr do not inherit the flag and stay open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    // Opened before the chdir below, so a relative name would resolve against the driver's folder,
    // not dir.
    int errorFd = errorFile.empty() ? pipeFds[1] : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errorFd < 0) _exit(126);
    dup2(errorFd, STDERR_FILENO);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // execvp returns only on failure. _exit then skips the exit handlers and stdio buffers copied
    // from the parent.
    execvp(args[0], args.data());
    _exit(127);
  }
  ::close(pipeFds[1]);
  const auto deadline = std::chrono::steady_clock::now() + kCaseLimit;
  int status = 0;
  bool ended = false, stopped = false, endOfFile = false;
  char buffer[4096];
  while (!ended) {
    // The 50 ms limit keeps the exit and deadline checks below running while the program is
    // silent.
    pollfd p{pipeFds[0], POLLIN, 0};
    if (!endOfFile && ::poll(&p, 1, 50) > 0) {
      ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) output.append(buffer, static_cast<size_t>(got));
      if (got == 0) endOfFile = true;
    } else if (endOfFile) {
      // At end of file poll would report the pipe ready at once, so a sleep replaces it and the
      // loop does not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The process's exit ends the loop, not the end of the pipe: either can come first.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = stopped = true;
    }
  }
  // What is still in the pipe, without waiting: a helper Wine started may
  // hold the pipe open after the process has ended.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  // An empty pipe that is still held open gives -1 here and a closed one gives 0; both end the
  // loop.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<size_t>(got));
  ::close(pipeFds[0]);
  if (stopped) return -1;
  // Death by a signal also gives -1, so callers cannot tell it from the time limit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A write returns once its bytes are in the pty; the camera reads and
// handles them a moment later (a door notification, the end of a firmware
// upload: nothing the Windows side waits for). Returns once nothing more has
// arrived for 100 ms, or after a few seconds of a camera that keeps reading.
void waitUntilTheLineIsQuiet(const sim::CameraSim &camera) {
  // Five unchanged samples in a row, 20 ms each, make the 100 ms; one new byte sets the count back
  // to 0. 250 samples cap the wait at about 5 s.
  for (int quiet = 0, steps = 0; quiet < 5 && steps < 250; ++steps) {
    const size_t before = camera.bytesReceived();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    quiet = camera.bytesReceived() == before ? quiet + 1 : 0;
  }
}

std::string lowerCase(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// No COM or LPT port of the prefix leads anywhere but to the links the
// simulators publish at (the folder of this run's link): the machine's own
// serial devices (the console among them) stay untouched. This run's port
// leads to its link, and the port the cases name as missing is not mapped.
void expectOnlyTheMappedPorts(const std::string &prefix, const std::string &com, const std::string &link) {
  const std::filesystem::path ports = std::filesystem::path(link).parent_path();
  bool ours = false;
  for (const auto &entry : std::filesystem::directory_iterator(prefix + "/dosdevices")) {
    const std::string name = lowerCase(entry.path().filename().string());
    if (name.rfind("com", 0) != 0 && name.rfind("lpt", 0) != 0) continue;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path());
    ASSERT_EQ(target.parent_path(), ports) << "the prefix maps " << name << " to " << target;
    ASSERT_NE(name, lowerCase(kUnmappedPort)) << "the prefix maps " << name << " to " << target;
    if (name == lowerCase(com)) {
      ASSERT_EQ(target, std::filesystem::path(link)) << com;
      ours = true;
    }
  }
  ASSERT_TRUE(ours) << "the prefix does not map " << com;
}

// Strips the carriage return of Windows line ends and keeps blank lines. "a\r\nb" gives "a" and
// "b"; a final newline adds no empty line.
std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

const Bytes kHeartbeatRequest = {0xAA, 0x5A, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x5E, 0xFA};

Bytes heartbeatReply(uint8_t address) { return sim::encodeFrame(address, 0x01, Bytes{0x01}); }

Bytes binaryPattern(size_t size) {
  static const Bytes start = {0x0D, 0x0A, 0x1A, 0x00, 0x0A, 0x0D, 0x0D, 0x0A, 0xFF, 0x1A};
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) {
    // Past the start bytes, i >> 8 shifts each block of 256 so that blocks differ: index 10 gives
    // 70, index 266 gives 71.
    uint8_t b = i < start.size() ? start[i] : static_cast<uint8_t>(i * 7 + (i >> 8));
    // The result never holds 0xAA, the byte the heartbeat request begins with. Index 134, for one,
    // yields 938, which truncates to 0xAA and becomes 0x55.
    out[i] = b == 0xAA ? 0x55 : b;
  }
  return out;
}

void expectSameBytes(const Bytes &actual, const Bytes &expected, const std::string &what) {
  if (actual == expected) return;
  // When one side is a prefix of the other, this ends at the shorter length: 3 matching bytes
  // against 5 report a difference at 3.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << what << ": " << actual.size() << " bytes where " << expected.size()
                << " were expected, first difference at " << at;
}

Bytes readFile(const std::string &path) {
  // A file that cannot be opened reads as empty, without a failure.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

sim::CameraSim::Options camera(sim::Model model, int address) { return testsupport::fastOptions(model, address); }

std::string CaseRun::result(const std::string &key) const {
  auto values = all(key);
  // The failure is not fatal: the caller goes on with the first value, or with an empty string
  // when the key was not printed.
  if (values.size() != 1) {
    ADD_FAILURE() << "result " << key << " printed " << values.size() << " times";
    return values.empty() ? std::string() : values.front();
  }
  return values.front();
}

long long CaseRun::number(const std::string &key) const {
  std::string text = result(key);
  try {
    // A missing key reports twice, once in result and once here, because stoll throws on the empty
    // string.
    return std::stoll(text);
  } catch (const std::exception &) {
    ADD_FAILURE() << "result " << key << " is not a number: " << text;
    return -1;
  }
}

std::vector<std::string> CaseRun::all(const std::string &key) const {
  std::vector<std::string> values;
  auto range = results.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
  return values;
}

bool CaseRun::printed(const std::string &line) const {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

std::vector<sim::Request> CaseRun::requestsFor(uint8_t command) const {
  std::vector<sim::Request> out;
  for (const sim::Request &r : sim->requests())
    if (r.command == command) out.push_back(r);
  return out;
}

void expectRequests(const CaseRun &run, const std::vector<SentFrame> &expected) {
  auto received = run.sim->requests();
  // Fatal, so the loop below can index received safely.
  ASSERT_EQ(received.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    // The address is fixed at 0x01, so this suits only cases that leave the camera at that
    // address.
    EXPECT_EQ(hex(received[i].raw), hex(sim::encodeFrame(0x01, expected[i].command, expected[i].data)));
    EXPECT_TRUE(received[i].crcOk);
  }
}

void PrintTo(const WineCase &c, std::ostream *out) { *out << c.label; }

// GoogleTest needs these names unique and made of letters, digits and underscores; the label also
// names the case's folder.
std::string caseName(const ::testing::TestParamInfo<WineCase> &info) { return info.param.label; }

const WineSettings &wineSettings() {
  static const WineSettings s{environment("CAMERA_WINE_CASES"), environment("CAMERA_WINE_CLI"),
                              environment("CAMERA_WINE_WINDOWS"), environment("CAMERA_WINE_PORT_LINK"),
                              environment("CAMERA_WINE_COM")};
  return s;
}

void expectWineRun() {
  const WineSettings &s = wineSettings();
  ASSERT_FALSE(s.casesExe.empty() || s.cliExe.empty() || s.windowsExe.empty() || s.link.empty() || s.com.empty())
      << "CAMERA_WINE_CASES, CAMERA_WINE_CLI, CAMERA_WINE_WINDOWS, CAMERA_WINE_PORT_LINK and CAMERA_WINE_COM must be set "
         "(scripts/lib/wine.sh sets them)";
  const std::string prefix = environment("WINEPREFIX");
  ASSERT_FALSE(prefix.empty()) << "WINEPREFIX must name the prefix made for this run";
  ASSERT_NO_FATAL_FAILURE(expectOnlyTheMappedPorts(prefix, s.com, s.link));
}

namespace {

// The simulator publishes its pty where the prefix's COM port points.
sim::CameraSim::Options publishedAtTheLink(sim::CameraSim::Options options) {
  // Splits the link for the simulator: /tmp/run/port becomes folder /tmp/run and name port.
  std::filesystem::path link(wineSettings().link);
  options.publishFolder = link.parent_path().string();
  options.publishName = link.filename().string();
  return options;
}

}  // namespace

CaseCamera::CaseCamera(const std::string &label, sim::CameraSim::Options options)
    : camera_(publishedAtTheLink(std::move(options))) {
  run.sim = &camera_;
  // Absolute, because the child changes its working directory while the driver keeps its own.
  run.dir = std::filesystem::absolute(label).string();
  std::filesystem::create_directories(run.dir);
}

void CaseCamera::runProgram(const std::vector<std::string> &program, bool keepErrorsApart) {
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), program.begin(), program.end());
  const std::string errorFile = keepErrorsApart ? run.dir + "/.stderr" : "";
  run.output.clear();
  run.exitCode = runCollecting(argv, run.dir, run.output, errorFile);
  run.errors.clear();
  if (keepErrorsApart) {
    const Bytes errors = readFile(errorFile);
    run.errors.assign(errors.begin(), errors.end());
    std::filesystem::remove(errorFile);
  }
  // Must come before the caller looks at run.sim, or the last frames may still be on their way.
  waitUntilTheLineIsQuiet(camera_);
  run.lines = splitLines(run.output);
  run.results.clear();
  for (const std::string &line : run.lines) {
    if (line.rfind("result ", 0) != 0) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The key starts after the 7 characters of "result " and ends at the first equals sign, so
    // values may contain more: "result sn=A=1" gives sn and A=1.
    run.results.emplace(line.substr(7, eq - 7), line.substr(eq + 1));
  }
}

void WineTest::run(const WineCase &c) {
  ASSERT_NO_FATAL_FAILURE(expectWineRun());
  const WineSettings &s = wineSettings();
  CaseCamera camera(c.label, c.options);
  CaseRun &run = camera.run;
  if (c.setup) c.setup(run);
  // An ASSERT inside setup returns only from setup, so its failure has to be caught here.
  ASSERT_FALSE(HasFatalFailure());

  // The port follows the flags because GoogleTest removes its own flags, leaving the port as the
  // first argument.
  std::vector<std::string> program = {s.casesExe, "--gtest_filter=Wine." + c.winCase, "--gtest_color=no", s.com};
  program.insert(program.end(), c.args.begin(), c.args.end());
  camera.runProgram(program);

  SCOPED_TRACE("Windows side of " + c.label + ":\n" + run.output);
  ASSERT_EQ(run.exitCode, 0) << (run.exitCode == -1 ? "stopped or killed" : "failed");
  // A filter that matches no case still exits with 0, so the exit code alone does not prove that
  // the case ran.
  ASSERT_TRUE(run.printed("[  PASSED  ] 1 test.")) << "Wine." << c.winCase << " did not run as the one case";
  c.check(run);
}

TEST_P(WineTest, Case) { run(GetParam()); }

}  // namespace winedriver
