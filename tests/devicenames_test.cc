// The names Windows keeps for its devices, and camera-cli's picture folders,
// which are named after ports and so must never be one of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cameraports.h"
#include "cli/devicenames.h"

namespace {

struct NameCase {
  const char *name;
  bool device;
  const char *beside;  // what besideDeviceNames makes of it
};

const NameCase kNames[] = {
    {"CON", true, "CON_"},          {"prn", true, "prn_"},          {"Aux", true, "Aux_"},
    {"NUL", true, "NUL_"},          {"COM1", true, "COM1_"},        {"com9", true, "com9_"},
    {"COM0", true, "COM0_"},        {"LPT1", true, "LPT1_"},        {"lpt9", true, "lpt9_"},
    {"nul.txt", true, "nul_.txt"},  {"COM7.tar.gz", true, "COM7_.tar.gz"}, {"CON .log", true, "CON _.log"},
    {"COM10", false, "COM10"},      {"COM", false, "COM"},          {"LPT", false, "LPT"},
    {"COMA", false, "COMA"},        {"CONSOLE", false, "CONSOLE"},  {"xCON", false, "xCON"},
    {"ttyUSB0", false, "ttyUSB0"},  {"camera-sim", false, "camera-sim"}, {"", false, ""},
};

TEST(DeviceNames, TheReservedNamesInAnyCaseWithAnyExtension) {
  for (const NameCase &c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cli::isWindowsDeviceName(c.name), c.device);
    EXPECT_EQ(cli::besideDeviceNames(c.name), c.beside);
    EXPECT_FALSE(cli::isWindowsDeviceName(cli::besideDeviceNames(c.name)));
  }
}

// A Windows port's pictures go to a folder that can be made; other ports keep
// their own names.
TEST(DeviceNames, PortFoldersAreNeverDeviceNames) {
  const std::pair<const char *, const char *> kPorts[] = {
      {"COM7", "COM7_"},        {"\\\\.\\COM3", "COM3_"},          {"COM12", "COM12"},
      {"/dev/ttyUSB0", "ttyUSB0"}, {"/tmp/ports/camera-sim", "camera-sim"}, {"/dev/lpt1", "lpt1_"},
  };
  for (const auto &[port, folder] : kPorts) EXPECT_EQ(cli::portFolderName(port), folder) << port;
}

// The ports of one run never share a folder: two of one basename take their
// whole names, and names that still meet are numbered.
TEST(DeviceNames, PortsOfOneRunHaveFoldersOfTheirOwn) {
  EXPECT_EQ(cli::portFolderNames({"/dev/ttyUSB0", "/dev/ttyUSB1"}), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
  EXPECT_EQ(cli::portFolderNames({"/a/x/cam", "/b/x/cam", "COM7"}),
            (std::vector<std::string>{"a_x_cam", "b_x_cam", "COM7_"}));
  EXPECT_EQ(cli::portFolderNames({"/a_b/cam", "/a/b_cam", "/a/b/cam"}),
            (std::vector<std::string>{"a_b_cam", "b_cam", "a_b_cam-2"}));
}

}  // namespace
