// A simulated camera in a process of its own, so that what the benchmark
// measures of the tool (CPU time, memory) holds nothing of the camera's.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sim/camerasim.h"

namespace bench {

// "SIZE MD5" (the digest in hexadecimal) of a file's bytes.
std::string sizeAndDigest(const std::vector<uint8_t> &bytes);

class SimProcess {
 public:
  // Runs in the camera's process before it takes requests: preloads its state.
  using Setup = std::function<void(sim::CameraState &)>;

  // Forks; call it while the calling process has no other thread.
  SimProcess(const sim::CameraSim::Options &options, const Setup &setup);
  ~SimProcess();
  SimProcess(const SimProcess &) = delete;
  SimProcess &operator=(const SimProcess &) = delete;

  const std::string &portPath() const { return port_; }

  // Bytes the camera has taken off the line and put on it since it started.
  struct Counts {
    size_t received = 0;
    size_t sent = 0;
  };
  Counts counts();
  // Requests the camera has taken since it started (a copy of its record is
  // made for the count: ask outside what is timed).
  size_t requests();

  // What the camera holds of an upload, as sizeAndDigest gives it.
  enum class Store { firmware, appV1 };
  std::string held(Store store);

 private:
  void stop();

  pid_t pid_ = -1;
  int toCamera_ = -1;    // requests of the benchmark; closing it stops the camera
  int fromCamera_ = -1;  // the port path, then one answer per request
  std::string port_;
};

}  // namespace bench
