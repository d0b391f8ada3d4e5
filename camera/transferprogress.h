// How far a transfer has come, told the same way by the window and by
// camera-cli: sizes, where a resumed upload begins, and the speed and time
// left of this run. A resumed upload reports its first offset as done; those
// bytes went in an earlier run, so speed and time left count only the bytes
// moved since this run's first report.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace camera {

// "512 B", "1.5 KB", "1.2 MB" (1024 a step).
std::string sizeText(uint64_t bytes);
// "从 230.5 KB / 585.9 KB 处续传".
std::string resumeText(uint64_t at, uint64_t total);

class TransferProgress {
 public:
  using Clock = std::chrono::steady_clock;

  // The camera layer's progress report. Another kind, or a count that went
  // back, begins a new run; true when this report began one.
  bool report(const std::string &kind, uint64_t done, uint64_t total, Clock::time_point now = Clock::now());
  // No run any more: the next report begins one.
  void reset() { running_ = false; }

  bool running() const { return running_; }
  const std::string &kind() const { return kind_; }
  uint64_t first() const { return first_; }
  uint64_t done() const { return done_; }
  uint64_t total() const { return total_; }
  // An upload that began where an earlier run stopped.
  bool resumed() const { return kind_ == "upload" && first_ > 0; }
  // This run's bytes over this run's time; 0 before any time passed.
  double bytesPerSecond(Clock::time_point now = Clock::now()) const;
  // The rest at this run's speed; none while the speed is unknown.
  std::optional<double> secondsLeft(Clock::time_point now = Clock::now()) const;

 private:
  bool running_ = false;
  std::string kind_;
  uint64_t first_ = 0, done_ = 0, total_ = 0;
  Clock::time_point started_;
};

}  // namespace camera
