// The --trace file: the camera layer's diagnostic lines and the traffic of
// every port, every line with its time and port. The traffic is written as
// the traffic monitor and the session log show it (the camera layer's line
// builder): one line per frame with its reading, one summary line per run of
// raw data. The ports' traffic taps are queues the port never waits on; a
// thread of the trace empties them every 50 ms.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera/trafficlines.h"
#include "camera/utf8file.h"
#include "serial/trafficqueue.h"

namespace cli {

class Trace {
 public:
  // Empty when the file cannot be opened for writing. failed is told once,
  // on the thread that wrote, why the first line that could not be written
  // failed; later lines are dropped.
  static std::unique_ptr<Trace> open(const std::string &utf8Path, std::function<void(const std::string &)> failed);
  ~Trace();

  void line(const std::string &port, const std::string &text);
  // A traffic tap for CameraSp::setTrafficObserver, one per port session (a
  // port's new session may begin while its old one ends). originExtraAdd
  // names the origin picture commands as the model numbers them.
  std::shared_ptr<serial::TrafficObserver> tap(const std::string &port, uint8_t originExtraAdd, uint32_t baud);
  // Writes what the tap still holds and forgets it.
  void untap(const std::shared_ptr<serial::TrafficObserver> &tap);
  // Whether a line could not be written.
  bool failed() const { return failed_; }

 private:
  struct Tapped {
    std::string port;
    std::shared_ptr<serial::TrafficQueue> queue;
    std::unique_ptr<camera::TrafficLineBuilder> builder;
  };
  Trace(camera::FilePtr file, std::function<void(const std::string &)> failed);
  void pump();
  void drain(Tapped &tapped, bool finish);
  void write(const std::string &port, const std::vector<camera::TrafficLine> &lines);
  void write(int64_t wallUs, const std::string &port, const std::string &text);

  camera::FilePtr file_;
  const std::function<void(const std::string &)> onFailed_;
  std::atomic<bool> failed_{false};
  std::mutex fileMutex_;
  std::mutex tapsMutex_;  // taken before fileMutex_
  std::map<const serial::TrafficObserver *, Tapped> taps_;
  std::atomic<bool> running_{true};
  std::thread pump_;
};

}  // namespace cli
