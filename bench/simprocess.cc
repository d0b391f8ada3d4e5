/*
 * Forks a child that plays one simulated camera and talks to it over two pipes, one in each
 * direction. The child first sends its port path as a line, then answers one-letter requests with
 * one line each. Each query in the parent writes its letter and reads the answer before returning,
 * so answers can't get mixed up.
 */
#include "bench/simprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "sim/simmd5.h"

namespace bench {

namespace {

std::string readLine(int fd) {
  std::string line;
  char c;
  // One byte at a time, so nothing of a following line is taken off the pipe and lost. End of file
  // or an error ends the loop and throws, even with part of a line read.
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  throw std::runtime_error("the simulated camera stopped");
}

void writeAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the rest goes out from where it stopped.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("the simulated camera stopped");
    done += static_cast<size_t>(n);
  }
}

// The camera's process: plays the camera until the benchmark closes its pipe.
// Each request is one letter: '?' the byte counts, 'r' the requests taken,
// 'f' and 'v' what it holds of the firmware and of the V1 update.
[[noreturn]] void runCamera(const sim::CameraSim::Options &options, const SimProcess::Setup &setup, int in,
                            int out) {
  int status = 0;
  try {
    sim::CameraSim camera(options);
    if (setup) camera.withState([&](sim::CameraState &s) { setup(s); });
    writeAll(out, camera.portPath() + "\n");
    char c;
    // Once the parent closes its end, read returns 0, the loop ends and the camera is destroyed
    // before the process exits.
    while (::read(in, &c, 1) == 1) {
      if (c == 'f' || c == 'v') {
        // The digest is made here, so only one short line crosses the pipe, not the upload.
        const std::string held = camera.withState(
            [c](sim::CameraState &s) { return sizeAndDigest((c == 'f' ? s.uploads.firmware : s.uploads.appV1).received); });
        writeAll(out, held + "\n");
        continue;
      }
      if (c == 'r') {
        writeAll(out, std::to_string(camera.requests().size()) + "\n");
        continue;
      }
      char answer[64];
      std::snprintf(answer, sizeof answer, "%zu %zu\n", camera.bytesReceived(), camera.bytesSent());
      writeAll(out, answer);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "simulated camera: %s\n", e.what());
    status = 1;
  }
  ::_exit(status);
}

}  // namespace

SimProcess::SimProcess(const sim::CameraSim::Options &options, const Setup &setup) {
  int down[2], up[2];
  if (::pipe(down) != 0) throw std::runtime_error("pipe");
  if (::pipe(up) != 0) {
    ::close(down[0]);
    ::close(down[1]);
    throw std::runtime_error("pipe");
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // Nothing but its own two pipe ends: a camera that kept another camera's
    // pipe open would keep that camera from seeing its end.
    const unsigned in = unsigned(down[0]), out = unsigned(up[1]);
    // With in 3 and out 6, the calls cover 3 to 2, 4 to 5, and 7 up. The first range is rejected
    // as reversed and closes nothing.
    const unsigned low = std::min(in, out), high = std::max(in, out);
    ::close_range(3, low - 1, 0);
    ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    runCamera(options, setup, down[0], up[1]);
  }
  ::close(down[0]);
  ::close(up[1]);
  toCamera_ = down[1];
  fromCamera_ = up[0];
  try {
    // Blocks until the camera is built and setup has run, since the path is sent after both.
    port_ = readLine(fromCamera_);
  } catch (...) {
    // The destructor doesn't run for an object whose constructor throws.
    stop();
    throw;
  }
}

SimProcess::~SimProcess() { stop(); }

// The pipes close before the wait: the child leaves its loop only at end of file, so waiting first
// would hang.
void SimProcess::stop() {
  ::close(toCamera_);
  ::close(fromCamera_);
  int status;
  ::waitpid(pid_, &status, 0);
}

SimProcess::Counts SimProcess::counts() {
  writeAll(toCamera_, "?");
  Counts c;
  if (std::sscanf(readLine(fromCamera_).c_str(), "%zu %zu", &c.received, &c.sent) != 2)
    throw std::runtime_error("the simulated camera answered no counts");
  return c;
}

size_t SimProcess::requests() {
  writeAll(toCamera_, "r");
  return std::stoul(readLine(fromCamera_));
}

std::string sizeAndDigest(const std::vector<uint8_t> &bytes) {
  std::string text = std::to_string(bytes.size()) + " ";
  for (uint8_t b : sim::md5Of(bytes)) {
    // Two digits and the terminator; byte 10 gives 0a.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", b);
    text += digits;
  }
  return text;
}

std::string SimProcess::held(Store store) {
  writeAll(toCamera_, store == Store::firmware ? "f" : "v");
  return readLine(fromCamera_);
}

}  // namespace bench
