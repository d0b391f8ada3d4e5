// Collects the camera layer's diagnostic lines while it lives.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "camera/cameralog.h"

namespace testsupport {

// The sink appends under mutex_ and the readers take the same lock, so a line may arrive from
// another thread during a check.
class LogCapture {
 public:
  LogCapture() {
    camera::setLogSink([this](const std::string &line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  // The sink captured this, so it is replaced before the members go.
  ~LogCapture() { camera::setLogSink({}); }

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  size_t count(const std::string &line) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
  }
  // Takes no lock here: count does, and mutex_ is not recursive.
  bool has(const std::string &line) const { return count(line) > 0; }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
