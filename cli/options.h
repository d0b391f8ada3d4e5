// What camera-cli was asked to do: the command line read and checked as a
// whole before any port is opened. Every bad entry is refused here with a
// message and exit code 2.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace camera {
struct CameraProperty;
}
namespace station {
struct Plan;
}

namespace cli {

enum class Command { ports, heartbeat, info, get, set, sn, door, reboot, reset, take, pictures, fetch, remove, upload, test, results };
enum class UploadKind { firmware, app, model };

// The camera of a port named with -p PORT@MODEL[:ADDRESS], in place of -m and -a.
struct PortCamera {
  int model;
  uint8_t address;  // the model's when not given
  uint32_t baud;    // -b, or the model's
};

struct Options {
  std::vector<std::string> ports;  // the names, without @MODEL
  std::map<std::string, PortCamera> portCameras;
  // --usb: the adapters --all-ports and --watch take ("1a86:7523", lower
  // case); empty: every USB adapter.
  std::vector<std::string> usbIds;
  bool allPorts = false;
  bool watch = false;
  bool json = false;
  bool yes = false;
  bool quiet = false;
  bool verbose = false;
  bool readSn = true;  // each port's camera serial number, read before the command (--no-sn: not)
  bool wait = false;  // reboot, reset: until the camera answers again
  int model = 0;  // camera-model code 0 to 4
  uint32_t baud = 0;
  uint8_t address = 0;
  std::string outputDir;  // empty: the working folder
  std::string traceFile;  // empty: none
  std::string station;    // the station's name from its profile; empty: none
  std::string database;   // --db: a postgresql:// address or an SQLite file; empty: the output folder's file

  Command command = Command::heartbeat;
  std::string commandName;  // as typed: "heartbeat", "upload", ...
  // get, set: the property by name from the camera layer's table; null with
  // --raw, where property is the id and values any bytes.
  const camera::CameraProperty *propertyInfo = nullptr;
  uint8_t property = 0;
  std::vector<uint8_t> values;
  // sn --set
  std::optional<std::string> newSn;
  // door
  bool doorOpen = false;
  // fetch, delete: empty for "delete all"
  std::optional<uint16_t> pictureId;
  // upload
  UploadKind uploadKind = UploadKind::firmware;
  std::string file;
  std::string name;  // the model name, or the V1 update's file name
  uint64_t fileSize = 0;
  // test: the plan, read and checked whole; where the JUnit XML goes (empty:
  // nowhere); the operator's name for the records.
  std::shared_ptr<const station::Plan> plan;
  std::string junitFile;
  std::string operatorName;
  // results: the records asked for, or (sync) the spool sent
  bool resultsSync = false;
  std::optional<std::string> resultsSerialNumber;
  std::optional<std::string> resultsDay;  // "2027-01-02", UTC
  bool resultsFailedOnly = false;
  bool csv = false;

  // These options with the port's own camera, when it was named with one.
  Options forPort(const std::string &port) const;
};

// A usage error: what to tell, and the exit code (2, or 0 after --help and
// --version, whose texts go to standard output).
struct Refusal {
  int exitCode;
  std::string message;
  std::string commandName;  // the command named before the error; empty: none
};

struct Parsed {
  std::optional<Options> options;
  Refusal refusal{0, {}, {}};
};

// args: the arguments after the program name, as UTF-8. Reads no port; may
// create the output folder (a folder that cannot be made is refused here).
Parsed parseCommandLine(const std::vector<std::string> &args);

// The exit codes of the program.
namespace exitcode {
constexpr int ok = 0;
constexpr int failed = 1;  // a camera failed or refused
constexpr int usage = 2;
constexpr int noPort = 3;  // a port could not be opened, or the link was lost
constexpr int interrupted = 130;
}  // namespace exitcode

}  // namespace cli
