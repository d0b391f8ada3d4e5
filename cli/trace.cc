/*
 * Writes time-stamped lines to one file from two sources: line() on the caller's thread, and the
 * traffic queues handed out by tap(), which the pump thread empties through drain(). Each tap
 * pairs a queue with its own line builder, and tapsMutex_ guards that map so that a builder is
 * never used by two threads at once. All text ends in the second write(), where fileMutex_ keeps
 * lines whole and the first failure stops further output.
 */
#include "cli/trace.h"
#include "cli/wording.h"

#include <cerrno>
#include <cstring>

namespace cli {

namespace {

constexpr std::chrono::milliseconds kPumpInterval{50};

int64_t wallNowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The monitor's columns after its two times: direction, operation, length,
// bytes, reading.
std::string trafficText(const camera::TrafficLine &line) {
  // Columns 0 and 1 are skipped because write() puts its own time in front; columns a, b, c, d
  // give "c  d".
  const std::vector<std::string> columns = camera::lineColumns(line);
  std::string text;
  for (size_t i = 2; i < columns.size(); ++i) text += (i == 2 ? "" : "  ") + columns[i];
  return text;
}

}  // namespace

std::unique_ptr<Trace> Trace::open(const std::string &utf8Path, std::function<void(const std::string &)> failed) {
  camera::FilePtr file = camera::openUtf8File(utf8Path, "wb");
  if (!file) return nullptr;
  return std::unique_ptr<Trace>(new Trace(std::move(file), std::move(failed)));
}

// The thread starts inside this initializer list and uses running_, tapsMutex_ and taps_ at once,
// so pump_ must stay the last member declared.
Trace::Trace(camera::FilePtr file, std::function<void(const std::string &)> failed)
    : file_(std::move(file)), onFailed_(std::move(failed)), pump_([this] { pump(); }) {}

// The pump is stopped and joined first, which can take one pump interval; then what the remaining
// taps still hold is written while the file is open.
Trace::~Trace() {
  running_ = false;
  pump_.join();
  std::lock_guard<std::mutex> lock(tapsMutex_);
  for (auto &[observer, tapped] : taps_) drain(tapped, true);
}

void Trace::write(int64_t wallUs, const std::string &port, const std::string &text) {
  const std::string stamp = camera::wallClockText(wallUs);
  std::string reason;
  {
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (failed_) return;
    // Cleared so that an old error is not reported as the reason; if the failed call sets none,
    // EIO stands in.
    errno = 0;
    const bool written = std::fprintf(file_.get(), "%s %s %s\n", stamp.c_str(), port.c_str(), text.c_str()) >= 0 &&
                         std::fflush(file_.get()) == 0;
    if (written) return;
    reason = std::strerror(errno != 0 ? errno : EIO);
    failed_ = true;
  }
  // Called after fileMutex_ is released. When the line came from drain(), tapsMutex_ is still
  // held, so the callback must not call tap() or untap().
  if (onFailed_) onFailed_(reason);
}

void Trace::write(const std::string &port, const std::vector<camera::TrafficLine> &lines) {
  for (const camera::TrafficLine &line : lines) write(line.wallUs, port, trafficText(line));
}

void Trace::line(const std::string &port, const std::string &text) { write(wallNowUs(), port, text); }

std::shared_ptr<serial::TrafficObserver> Trace::tap(const std::string &port, uint8_t originExtraAdd, uint32_t baud) {
  auto queue = std::make_shared<serial::TrafficQueue>();
  auto builder = std::make_unique<camera::TrafficLineBuilder>(originExtraAdd);
  // Written before the queue is registered or returned, so the opening line precedes the session's
  // traffic.
  write(port, builder->portOpened(serial::trafficClockUs(), say("串口已打开 ", "port opened ") + port + " " + std::to_string(baud)));
  std::lock_guard<std::mutex> lock(tapsMutex_);
  // Keyed by the queue's address, not the port name, so two sessions of one port can overlap.
  taps_[queue.get()] = Tapped{port, queue, std::move(builder)};
  return queue;
}

void Trace::untap(const std::shared_ptr<serial::TrafficObserver> &tap) {
  std::lock_guard<std::mutex> lock(tapsMutex_);
  const auto tapped = taps_.find(tap.get());
  // A tap already removed, or one this trace never gave out, is ignored.
  if (tapped == taps_.end()) return;
  drain(tapped->second, true);
  taps_.erase(tapped);
}

void Trace::pump() {
  while (running_) {
    std::this_thread::sleep_for(kPumpInterval);
    std::lock_guard<std::mutex> lock(tapsMutex_);
    for (auto &[observer, tapped] : taps_) drain(tapped, false);
  }
}

// The builder keeps an unfinished frame and the open run of raw data for the
// next batch; a quiet line (or the end of the session) closes them.
void Trace::drain(Tapped &tapped, bool finish) {
  // The caller holds tapsMutex_. A loss is noted before the entries taken with it.
  serial::TrafficQueue::Batch batch = tapped.queue->take();
  camera::TrafficLineBuilder &builder = *tapped.builder;
  if (batch.lost > 0)
    write(tapped.port, builder.note(serial::trafficClockUs(), say("跟踪跟不上，丢失 ", "the trace fell behind: lost ") + std::to_string(batch.lost) + say(" 段数据", " blocks of data")));
  for (const serial::TrafficQueue::Entry &e : batch.entries)
    write(tapped.port,
          builder.add(serial::TrafficRun{e.direction, e.timestampUs, e.bytes.data(), e.bytes.size(), e.operation}));
  // Runs even when the batch is empty, as silence is what lets quiet() close an open run.
  write(tapped.port, finish ? builder.note(serial::trafficClockUs(), say("串口已关闭", "port closed")) : builder.quiet(serial::trafficClockUs()));
}

}  // namespace cli
