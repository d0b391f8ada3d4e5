// A station's profile: the settings a station always runs camera-cli with,
// in a TOML file named by --profile. Options on the command line win over it.
// Read whole before any port opens; its values stay the texts they were
// (numbers as written), so that they pass the command line's own checks.
//
//   station = "SMT-3 烧录位 2"
//   model = "pell"            # -m
//   baud = 460800             # -b
//   address = "0x01"          # -a
//   output = "pictures"       # -o
//   trace = "trace.txt"       # --trace
//   usb = ["1a86:7523"]       # --usb, or the ports:
//   [[port]]                  # -p NAME@MODEL:ADDRESS
//   name = "/dev/ttyUSB0"
//   model = "dx-dt"
//   address = 2
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

// A value of the profile and the line it stands on, for the message that
// refuses it.
struct ProfileValue {
  std::string text;
  int line = 0;
};

struct ProfilePort {
  ProfileValue name;
  std::optional<ProfileValue> model, address;
};

struct StationProfile {
  std::string path;
  std::optional<ProfileValue> station, model, baud, address, output, trace;
  std::vector<ProfileValue> usb;
  std::vector<ProfilePort> ports;
};

struct ProfileRead {
  std::optional<StationProfile> profile;
  // When it could not be read: what is wrong, naming the file and its line.
  std::string error;
};

ProfileRead readStationProfile(const std::string &path);

// "配置文件 station.toml 第 3 行：" — the start of a message about a value.
std::string profileLineText(const StationProfile &profile, int line);

}  // namespace cli
