// The Linux side of the Wine cases. For each case the driver starts a
// simulated camera whose pseudo-terminal the Wine prefix sees as a COM port,
// runs one case of the cross-built Windows executable under wine in a fresh
// working directory, and then judges what the executable printed, what the
// camera received and holds, and the files left in that directory.
//
// Adding a case: a TEST(Wine, Name) in one of the wincases_*.cc files (the
// Windows side; it prints "result KEY=VALUE" lines), and an entry in a table
// of one of the driver_*.cc files naming it (see WineCase).
//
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

std::string hex(const Bytes &bytes);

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
