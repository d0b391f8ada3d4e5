// The --trace file: the camera layer's diagnostic lines and the traffic of
// every port, one decoded line each, every line with its port. The ports'
// traffic taps are queues the port never waits on; a thread of the trace
// empties them every 50 ms and decodes the runs into camera frames.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camera/trafficdecoder.h"
#include "camera/utf8file.h"
#include "serial/trafficqueue.h"

namespace cli {

class Trace {
 public:
  // Empty when the file cannot be opened for writing.
  static std::unique_ptr<Trace> open(const std::string &utf8Path);
  ~Trace();

  void line(const std::string &port, const std::string &text);
  // The traffic tap of a port, for CameraSp::setTrafficObserver. originExtraAdd
  // names the origin picture commands as the model numbers them.
  std::shared_ptr<serial::TrafficObserver> tap(const std::string &port, uint8_t originExtraAdd);
  // Writes what the port's tap still holds and forgets the port.
  void untap(const std::string &port);

 private:
  struct Tapped {
    std::shared_ptr<serial::TrafficQueue> queue;
    std::map<serial::TrafficDirection, camera::TrafficDecoder> decoders;
    uint8_t extraAdd;
  };
  explicit Trace(camera::FilePtr file);
  void pump();
  void drain(const std::string &port, Tapped &tapped, bool finish);
  void write(int64_t timestampUs, const std::string &port, const std::string &text);

  camera::FilePtr file_;
  std::mutex fileMutex_;
  std::mutex tapsMutex_;  // taken before fileMutex_
  std::map<std::string, Tapped> taps_;
  const std::chrono::system_clock::time_point wallStart_;
  const int64_t steadyStartUs_;
  std::atomic<bool> running_{true};
  std::thread pump_;
};

}  // namespace cli
