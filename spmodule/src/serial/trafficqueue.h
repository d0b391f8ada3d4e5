// A traffic observer that keeps copies of the runs in a bounded buffer for a
// consumer on another thread. The port never waits for it: a run that finds
// the buffer full, or the consumer taking entries at that moment, is lost and
// counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "serial/trafficobserver.h"

namespace serial {

class TrafficQueue : public TrafficObserver {
 public:
  struct Entry {
    TrafficDirection direction;
    int64_t timestampUs;
    std::vector<uint8_t> bytes;
    const char *operation;  // a static name, or null
  };
  struct Batch {
    std::vector<Entry> entries;  // in the order the port moved them
    uint64_t lost = 0;           // runs lost since the previous take
  };

  // Holds at most maxEntries runs and maxBytes bytes between two takes.
  explicit TrafficQueue(size_t maxEntries = 4096, size_t maxBytes = size_t(4) << 20);

  void onTraffic(const TrafficRun &run) noexcept override;
  // Takes out everything kept so far and the count of runs lost meanwhile.
  Batch take();

 private:
  const size_t maxEntries_;
  const size_t maxBytes_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  size_t bytes_ = 0;
  std::atomic<uint64_t> lost_{0};
};

}  // namespace serial
