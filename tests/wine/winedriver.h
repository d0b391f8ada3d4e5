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
//     camera holds (run.sim->withState) and the files in run.dir.
//  3. A new file goes into tests/wine/CMakeLists.txt (the Windows files in
//     the camera-wine-cases list, the driver files in camera-wine-driver),
//     and a new driver table registers itself with WINE_CASES(Group, table).

// Set by scripts/test: CAMERA_WINE_CASES (the .exe), CAMERA_WINE_PORT_LINK
// (the path the prefix's COM port is mapped to: the simulator publishes its
// pty there), CAMERA_WINE_COM (that COM port's name), and the Wine
// environment (WINEPREFIX, WINEDEBUG, no DISPLAY).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hextext.h"
#include "sim/camerasim.h"

namespace winedriver {

using Bytes = std::vector<uint8_t>;

// One run of a case: set up before the Windows side runs, judged after.
struct CaseRun {
  sim::CameraSim *sim = nullptr;
  std::string dir;                  // the Windows process's working directory (Linux path)
  int exitCode = -1;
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

// A camera that answers fast, as in the native tests.
sim::CameraSim::Options camera(sim::Model model = sim::Model::pell, int address = 1);

// The heartbeat request and the camera's answer to it, byte for byte.
extern const Bytes kHeartbeatRequest;
Bytes heartbeatReply(uint8_t address = 1);

inline std::string hex(const Bytes &bytes) { return hexText(bytes); }

// gtest's parameter printer: the label.
void PrintTo(const WineCase &c, std::ostream *out);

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
