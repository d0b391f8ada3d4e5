/*
 * Hands copies of serial runs from the port's thread to a consumer. The mutex guards the entries
 * and their byte total, while the loss counter is atomic so that a run can be counted as lost
 * without the lock.
 */
#include "serial/trafficqueue.h"

#include <chrono>
#include <new>

namespace serial {

TrafficObserver::~TrafficObserver() = default;

int64_t trafficClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TrafficQueue::TrafficQueue(size_t maxEntries, size_t maxBytes) : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

void TrafficQueue::onTraffic(const TrafficRun &run) noexcept {
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  // bytes_ never exceeds maxBytes_, so the subtraction cannot wrap, whereas a sum of bytes_ and
  // run.size could.
  if (!lock.owns_lock() || entries_.size() >= maxEntries_ || run.size > maxBytes_ - bytes_) {
    lost_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  try {
    entries_.push_back(Entry{run.direction, run.timestampUs, std::vector<uint8_t>(run.data, run.data + run.size),
                             run.operation});
    bytes_ += run.size;
  } catch (const std::bad_alloc &) {
    lost_.fetch_add(1, std::memory_order_relaxed);
  }
}

TrafficQueue::Batch TrafficQueue::take() {
  Batch batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.entries.swap(entries_);
    bytes_ = 0;
  }
  batch.lost = lost_.exchange(0, std::memory_order_relaxed);
  return batch;
}

}  // namespace serial
