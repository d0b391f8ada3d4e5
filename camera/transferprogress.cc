/*
 * Formats byte counts and derives a run's speed and remaining time from the reports fed to
 * report(), which must come first for the figures to mean anything.
 */
#include "camera/transferprogress.h"

#include <cstdio>

#include "camera/operatortext.h"

namespace camera {

std::string sizeText(uint64_t bytes) {
  char text[32];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", double(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024 * 1024));
  return text;
}

std::string resumeText(uint64_t at, uint64_t total) { return text(TextId::resumeAt, {sizeText(at), sizeText(total)}); }

bool TransferProgress::report(const std::string &kind, uint64_t done, uint64_t total, Clock::time_point now) {
  // An equal count continues the run. Restarting on a lower one keeps done_ at or above first_, so
  // the unsigned subtraction in bytesPerSecond() cannot wrap.
  const bool begins = !running_ || kind != kind_ || done < done_;
  if (begins) {
    running_ = true;
    kind_ = kind;
    first_ = done;
    started_ = now;
  }
  done_ = done;
  total_ = total;
  return begins;
}

double TransferProgress::bytesPerSecond(Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - started_).count();
  return running_ && seconds > 0 ? double(done_ - first_) / seconds : 0;
}

std::optional<double> TransferProgress::secondsLeft(Clock::time_point now) const {
  const double speed = bytesPerSecond(now);
  if (speed <= 0) return std::nullopt;
  // A total below done counts as nothing left. With 3,000 of 5,000 done at 1,000 bytes per second,
  // this gives 2.
  return double(total_ > done_ ? total_ - done_ : 0) / speed;
}

}  // namespace camera
