// The Linux side of the Wine cases. For each case the driver starts a
// simulated camera whose pseudo-terminal the Wine prefix sees as a COM port,
// runs one case of the cross-built Windows executable under wine in a fresh
// working directory, and then judges what the executable printed, what the
// camera received and holds, and the files left in that directory.
//
// Adding a case (a camera operation, say):
//  1. Windows side: a TEST(Wine, Name) in a wincases_<concern>.cc file. It
//     opens CameraSp (or serial::Serial) on wincase::port(), takes its own
//     arguments from wincase::arg(i), performs the operation and prints what
//     it got with wincase::result(KEY, VALUE); files it writes land in its
//     working directory. It judges nothing the driver can judge.
//  2. Driver side: an entry in the table of a driver_<concern>.cc file,
//       {"Label", "Name", {args...}, camera(model, address), setup, check},
//     where setup (may be nullptr) prepares the camera through run.sim
//     (withState, injectFault, scriptReply) and files in run.dir (an upload's
//     file under a Chinese folder name, passed as a relative path in args),
//     and check judges run.result(KEY), run.requestsFor(command), what the
//     camera holds (run.sim->withState) and the files in run.dir, once the
//     camera has read everything the Windows side wrote. Helpers
//     for both: changeState, expectRequests, expectSameBytes, binaryPattern,
//     readFile and writeFile (below).
//  3. A new file goes into tests/wine/CMakeLists.txt (the Windows files in
//     the camera-wine-cases list, the driver files in camera-wine-driver),
//     and a new driver table registers itself with WINE_CASES(Group, table).

// camera-cli's cases (driver_cli.cc) run the cross-built program itself on
// the same cameras, through CaseCamera below: a table of runs of the program
// with their arguments, the exit code each must end with and a check of its
// JSON lines, what it printed and what the camera received and holds.

// Set by scripts/test: CAMERA_WINE_CASES (the .exe), CAMERA_WINE_CLI
// (camera-cli.exe), CAMERA_WINE_WINDOWS (the window cases), CAMERA_WINE_PORT_LINK
// (the path this driver's COM port is mapped to: the simulator publishes its
// pty there), CAMERA_WINE_COM (that COM port's name), and the Wine
// environment (WINEPREFIX, WINEDEBUG, no DISPLAY). Several drivers may run at
// once in one prefix, each on a port of its own (scripts/lib/wine.sh).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/camerasim.h"
#include "support/bytes.h"

namespace winedriver {

using testsupport::Bytes;
using testsupport::hexTextBytes;
using testsupport::joined;
using testsupport::littleEndian;
using testsupport::readLe;

// One run of a case: set up before the Windows side runs, judged after.
struct CaseRun {
  sim::CameraSim *sim = nullptr;
  std::string dir;                  // the Windows process's working directory (Linux path)
  int exitCode = -1;
  std::string output;               // its standard output, and its error when not kept apart
  std::string errors;               // its standard error when kept apart
  std::vector<std::string> lines;   // its standard output, line by line
  std::multimap<std::string, std::string> results;

  // The value of result KEY; a test failure when it was not printed once.
  std::string result(const std::string &key) const;
  long long number(const std::string &key) const;
  // Every value printed for KEY, in order.
  std::vector<std::string> all(const std::string &key) const;
  bool printed(const std::string &line) const;
  // The requests of one command code the camera received, in order.
  std::vector<sim::Request> requestsFor(uint8_t command) const;
};

struct WineCase {
  std::string label;                  // the driver's test name (unique)
  std::string winCase;                // the Windows-side test: Wine.<winCase>
  std::vector<std::string> args;      // after the port name
  sim::CameraSim::Options options;    // the camera for this case
  std::function<void(CaseRun &)> setup;        // may be empty
  std::function<void(const CaseRun &)> check;
};

// A COM port the prefix never maps (scripts/lib/wine.sh maps COM7, COM8, COM9
// and COM5 at most): opening it fails as a port that is not there.
constexpr char kUnmappedPort[] = "COM6";

// A camera that answers fast, as in the native tests.
sim::CameraSim::Options camera(sim::Model model = sim::Model::pell, int address = 1);

// The heartbeat request and the camera's answer to it, byte for byte.
extern const Bytes kHeartbeatRequest;
Bytes heartbeatReply(uint8_t address = 1);

inline std::string hex(const Bytes &bytes) { return testsupport::hexText(bytes); }

// Bytes that a file or stream opened in text mode on Windows would change or
// cut short (CR, LF, Ctrl-Z, zero), then every byte value in turn: written
// and read back, they show a missing binary mode. Never 0xAA, so no stretch of it can pass
// for the start of a frame.
Bytes binaryPattern(size_t size);

// Byte for byte; a difference is reported by the sizes and the first offset
// that differs (what names the bytes compared).
void expectSameBytes(const Bytes &actual, const Bytes &expected, const std::string &what);

// Files in a case's working directory (Linux paths).
Bytes readFile(const std::string &path);
void writeFile(const std::string &path, const Bytes &bytes);

// A setup that changes what the camera holds before the Windows side runs.
template <typename F>
std::function<void(CaseRun &)> changeState(F change) {
  return [change](CaseRun &run) { run.sim->withState(change); };
}

// A request as the camera should receive it: a frame to address 1.
struct SentFrame {
  uint8_t command;
  Bytes data;
};
// The camera received exactly these requests, in order, with good checksums.
void expectRequests(const CaseRun &run, const std::vector<SentFrame> &expected);

// gtest's parameter printer: the label.
void PrintTo(const WineCase &c, std::ostream *out);

// What scripts/test set for the run; fails the test when it is missing.
struct WineSettings {
  std::string casesExe, cliExe, windowsExe, link, com;
};
const WineSettings &wineSettings();
void expectWineRun();

// One case's camera, published where the prefix's COM port points, and its
// working directory, named after the case; runs Windows programs there.
class CaseCamera {
 public:
  CaseCamera(const std::string &label, sim::CameraSim::Options options);
  // Runs program (the arguments after "wine") in run.dir and fills run's exit
  // code, output and result lines; standard error goes apart into
  // run.errors when keepErrorsApart. Returns once the camera has read
  // everything the program wrote.
  void runProgram(const std::vector<std::string> &program, bool keepErrorsApart = false);

 private:
  sim::CameraSim camera_;

 public:
  CaseRun run;
};

class WineTest : public ::testing::TestWithParam<WineCase> {
 protected:
  void run(const WineCase &c);
};

std::string caseName(const ::testing::TestParamInfo<WineCase> &info);

}  // namespace winedriver

// Each driver_*.cc file registers its table:
//   WINE_CASES(Serial, kSerialCases);
#define WINE_CASES(group, table)                                                                           \
  INSTANTIATE_TEST_SUITE_P(group, WineTest, ::testing::ValuesIn(table), ::winedriver::caseName)
