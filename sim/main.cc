// camera-sim: plays a camera on a pseudo-terminal and publishes it as a
// virtual port, so the tool lists it among its serial ports.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/cameramodel.h"
#include "serial/serial.h"
#include "sim/camerasim.h"

namespace {

// The signal handler only sets this flag; volatile sig_atomic_t is a type the language lets a
// handler write while main reads it.
volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

void usage(std::ostream &out) {
  out << "usage: camera-sim [options]\n"
         "  --address N        slave address the camera answers (default: the model's, as the tool proposes it)\n"
         "  --model NAME       Pell, Orlo, 动销-静态, Kolva静态, 动销-动态\n"
         "                     (or pell, orlo, dx, kolva, dx-dt, or the code 0-4; default Pell)\n"
         "  --baud N           pace the line as a real one at N baud (default: the model's baud rate;\n"
         "                     0: as fast as the pseudo-terminal goes)\n"
         "  --latency-ms N     hold each reply N ms, as a USB adapter's latency timer does\n"
         "  --name NAME        name of the virtual port link (default camera-sim)\n"
         "  --reboot-ms N      silence after a reboot or factory reset (default 3000)\n"
         "  --restart-ms N     silence after a completed firmware/app upload (default 5000)\n"
         "  --raw-idle-ms N    a raw upload whose line is idle this long has ended (default 5000)\n"
         "  --v1-reply-ms N    the V1 camera's time to answer an update query or end frame (default 0)\n"
         "  --fault KIND[:N]   inject a fault into the next N replies (default: every reply);\n"
         "                     KIND: silence noise split trailing checksum address command truncate hangup\n"
         "                     late (the reply held past the tool's read limit: it lands in the next exchange)\n"
         "                     trailing-pause (trailing bytes after a pause, past the quiet gap)\n"
         "                     late-first-byte (the next picture-data reply held; other replies pass)\n"
         "  --split-pause-ms N    pause between the pieces of a split reply (default 60)\n"
         "  --late-reply-ms N     how long a late reply is held (default 1500)\n"
         "  --trailing-pause-ms N pause before trailing-pause bytes (default 100)\n"
         "  --first-byte-ms N     how long a late-first-byte picture reply is held (default 3000)\n"
         "  --picture-fault KIND  every picture the camera takes comes out faulty; KIND: dark blurred uniform\n"
         "                     cut (its JPEG ends halfway)\n"
         "  --door-picture-ms N   a door notice makes the camera store a picture N ms later (default 1000;\n"
         "                     -1: door notices take no picture)\n"
         "  --serial-number TEXT, --app-version TEXT, --system-version TEXT, --vt-version TEXT,\n"
         "  --kolva-version TEXT  the camera's identity (at most 47 bytes each)\n"
         "  --known-image KIND:VERSION:FILE\n"
         "                     after a verified upload of exactly the bytes of FILE the camera reports\n"
         "                     VERSION; KIND: firmware (the system version), app or app-v1 (the\n"
         "                     application version), model (the model information)\n"
         "  --help             this text\n";
}

// A version or serial-number reply carries at most this much text.
constexpr size_t kMaxIdentityText = 47;

bool readWholeFile(const std::string &path, std::vector<uint8_t> &out) {
  std::ifstream in(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

// KIND:VERSION:FILE into the image it names; false when malformed or the
// file cannot be read (the reason on standard error).
bool parseKnownImage(const std::string &text, sim::UploadState &uploads) {
  const size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    std::cerr << "camera-sim: --known-image wants KIND:VERSION:FILE, not " << text << "\n";
    return false;
  }
  const std::string kind = text.substr(0, first), version = text.substr(first + 1, second - first - 1),
                    path = text.substr(second + 1);
  sim::KnownImage *image = kind == "firmware" ? &uploads.firmwareImage
                           : kind == "app"    ? &uploads.appImage
                           : kind == "app-v1" ? &uploads.appV1Image
                           : kind == "model"  ? &uploads.modelImage
                                              : nullptr;
  if (!image) {
    std::cerr << "camera-sim: unknown image kind " << kind << " (firmware, app, app-v1, model)\n";
    return false;
  }
  if (version.empty() || version.size() > kMaxIdentityText) {
    std::cerr << "camera-sim: the version of --known-image must have 1 to " << kMaxIdentityText << " bytes\n";
    return false;
  }
  if (!readWholeFile(path, image->bytes) || image->bytes.empty()) {
    std::cerr << "camera-sim: cannot read the image " << path << " (or it is empty)\n";
    return false;
  }
  image->version = version;
  return true;
}

// Accepts the text only when strtol consumed all of it: "12x" stops at the x and an empty text
// stops where it began, so both fail. Base 0 reads prefixes, so 0x10 is 16 and 010 is 8. out is
// written even on failure.
bool parseNumber(const char *text, long &out) {
  char *end = nullptr;
  out = std::strtol(text, &end, 0);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char **argv) {
  sim::CameraSim::Options options;
  options.publishFolder = serial::virtualPortDir();
  std::vector<std::pair<sim::Fault, int>> faults;
  std::optional<int> rawIdleMs, v1ReplyMs, address;
  std::optional<uint32_t> baud;
  // What the camera holds beyond its defaults, set once it runs.
  sim::PictureFault pictureFault = sim::PictureFault::none;
  int doorPictureMs = 1000;
  std::optional<std::string> serialNumber, appVersion, systemVersion, vtVersion, kolvaVersion;
  sim::UploadState uploads;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) {
        std::cerr << "camera-sim: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    long n = 0;
    if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    } else if (arg == "--address" && parseNumber(value(), n) && n >= 0 && n <= 255) {
      address = static_cast<int>(n);
    } else if (arg == "--model") {
      std::string name = value();
      auto model = sim::modelByName(name);
      if (!model) {
        std::cerr << "camera-sim: unknown model " << name << "\n";
        return 2;
      }
      options.model = *model;
    } else if (arg == "--baud" && parseNumber(value(), n) && n >= 0 && n <= 4000000) {
      baud = static_cast<uint32_t>(n);
    } else if (arg == "--latency-ms" && parseNumber(value(), n) && n >= 0) {
      options.latencyMs = static_cast<int>(n);
    } else if (arg == "--name") {
      options.publishName = value();
      if (options.publishName.find('/') != std::string::npos || options.publishName.empty() ||
          options.publishName[0] == '.') {
        std::cerr << "camera-sim: --name must be a plain file name\n";
        return 2;
      }
    } else if (arg == "--reboot-ms" && parseNumber(value(), n) && n >= 0) {
      options.rebootSilenceMs = static_cast<int>(n);
    } else if (arg == "--restart-ms" && parseNumber(value(), n) && n >= 0) {
      options.restartSilenceMs = static_cast<int>(n);
    } else if (arg == "--raw-idle-ms" && parseNumber(value(), n) && n >= 0) {
      rawIdleMs = static_cast<int>(n);
    } else if (arg == "--v1-reply-ms" && parseNumber(value(), n) && n >= 0) {
      v1ReplyMs = static_cast<int>(n);
    } else if (arg == "--split-pause-ms" && parseNumber(value(), n) && n >= 0) {
      options.splitPauseMs = static_cast<int>(n);
    } else if (arg == "--late-reply-ms" && parseNumber(value(), n) && n >= 0) {
      options.lateReplyMs = static_cast<int>(n);
    } else if (arg == "--trailing-pause-ms" && parseNumber(value(), n) && n >= 0) {
      options.trailingPauseMs = static_cast<int>(n);
    } else if (arg == "--first-byte-ms" && parseNumber(value(), n) && n >= 0) {
      options.firstByteDelayMs = static_cast<int>(n);
    } else if (arg == "--picture-fault") {
      const std::string kind = value();
      auto fault = sim::pictureFaultByName(kind);
      if (!fault) {
        std::cerr << "camera-sim: unknown picture fault " << kind << "\n";
        return 2;
      }
      pictureFault = *fault;
    } else if (arg == "--door-picture-ms" && parseNumber(value(), n) && n >= -1) {
      doorPictureMs = static_cast<int>(n);
    } else if (arg == "--serial-number" || arg == "--app-version" || arg == "--system-version" ||
               arg == "--vt-version" || arg == "--kolva-version") {
      std::string text = value();
      if (text.empty() || text.size() > kMaxIdentityText) {
        std::cerr << "camera-sim: " << arg << " must have 1 to " << kMaxIdentityText << " bytes\n";
        return 2;
      }
      (arg == "--serial-number"    ? serialNumber
       : arg == "--app-version"    ? appVersion
       : arg == "--system-version" ? systemVersion
       : arg == "--vt-version"     ? vtVersion
                                   : kolvaVersion) = std::move(text);
    } else if (arg == "--known-image") {
      if (!parseKnownImage(value(), uploads)) return 2;
    } else if (arg == "--fault") {
      std::string faultArg = value();
      std::string kind = faultArg.substr(0, faultArg.find(':'));
      int count = -1;
      if (faultArg.find(':') != std::string::npos && !(parseNumber(faultArg.c_str() + faultArg.find(':') + 1, n) && n > 0)) {
        std::cerr << "camera-sim: bad fault count in " << faultArg << "\n";
        return 2;
      }
      if (faultArg.find(':') != std::string::npos) count = static_cast<int>(n);
      auto fault = sim::faultByName(kind);
      if (!fault) {
        std::cerr << "camera-sim: unknown fault " << kind << "\n";
        return 2;
      }
      faults.emplace_back(*fault, count);
    } else {
      std::cerr << "camera-sim: bad option " << arg << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  // The camera the tool expects when the operator picks this model.
  const camera::CameraModel &model = camera::cameraModelFor(static_cast<int>(options.model));
  options.address = address.value_or(model.proposedAddress);
  options.baud = baud.value_or(model.baudRate);

  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);

  try {
    sim::CameraSim camera(options);
    camera.withState([&](sim::CameraState &s) {
      if (rawIdleMs) s.uploads.rawIdleMs = *rawIdleMs;
      if (v1ReplyMs) s.uploads.v1ReplyDelayMs = *v1ReplyMs;
      s.captureFault = pictureFault;
      s.doorPictureDelayMs = doorPictureMs;
      // Item 0x03 holds the text with its trailing zero.
      if (serialNumber) s.serialNumber = *serialNumber + '\0';
      if (appVersion) s.appVersion = *appVersion;
      if (systemVersion) s.systemVersion = *systemVersion;
      if (vtVersion) s.vtVersion = *vtVersion;
      if (kolvaVersion) s.kolva.version = *kolvaVersion;
      s.uploads.firmwareImage = std::move(uploads.firmwareImage);
      s.uploads.appImage = std::move(uploads.appImage);
      s.uploads.appV1Image = std::move(uploads.appV1Image);
      s.uploads.modelImage = std::move(uploads.modelImage);
    });
    for (const auto &f : faults) camera.injectFault(f.first, f.second);
    std::cout << "camera-sim: camera at address " << options.address << " on " << camera.portPath() << " ("
              << camera.slavePath() << "), "
              << (options.baud ? std::to_string(options.baud) + " baud" : std::string("unpaced")) << std::endl;
    std::cout << "camera-sim: pick that port in the tool; Ctrl-C stops the camera" << std::endl;
    while (!stopRequested) pause();
  } catch (const std::exception &e) {
    std::cerr << "camera-sim: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
