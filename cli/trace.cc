/*
 * Writes one time-stamped text line per diagnostic message or decoded piece of traffic. tap()
 * hands out a queue that a port fills; the pump thread regularly takes what has gathered there,
 * and drain() feeds it to one decoder per direction and writes the resulting items. tapsMutex_
 * guards the queues and decoders, while fileMutex_ keeps lines whole, so line() can be called from
 * other threads without waiting for a drain to end. untap() and the destructor flush what is left.
 */
#include "cli/trace.h"


#include "camera/bytes.h"
#include "camera/trafficlines.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kPumpInterval{50};
// Bytes shown of a long run (a raw upload chunk, a picture): the rest is counted.
constexpr size_t kShownBytes = 48;

const char *directionText(serial::TrafficDirection direction) {
  switch (direction) {
    case serial::TrafficDirection::written: return "TX";
    case serial::TrafficDirection::read: return "RX";
    case serial::TrafficDirection::discarded: return "DROP";
  }
  return "?";
}

// A run of 60 bytes shows the first 48 in hexadecimal, then " ... (+12)".
std::string shownBytes(const camera::Bytes &bytes) {
  const size_t shown = std::min(bytes.size(), kShownBytes);
  std::string text = camera::toHex(bytes.data(), shown);
  if (bytes.size() > shown) text += " ... (+" + std::to_string(bytes.size() - shown) + ")";
  return text;
}

std::string itemText(const camera::TrafficItem &item) {
  using Kind = camera::TrafficItem::Kind;
  // A command without a known name is still identifiable by its number, as in "cmd 5".
  const std::string name = item.commandName.empty() ? "cmd " + std::to_string(item.command) : item.commandName;
  const std::string crc = item.checksumOk ? "crc ok" : "crc bad";
  switch (item.kind) {
    case Kind::cameraFrame:
      return name + " addr " + std::to_string(item.address) + " len " + std::to_string(item.length) + " " + crc +
             ": " + shownBytes(item.bytes);
    case Kind::kolvaFrame:
      return "kolva len " + std::to_string(item.length) + " " + crc + ": " + shownBytes(item.bytes);
    case Kind::noise:
      return "bytes " + std::to_string(item.bytes.size()) + ": " + shownBytes(item.bytes);
    case Kind::incomplete:
      return "incomplete frame " + std::to_string(item.bytes.size()) + " bytes: " + shownBytes(item.bytes);
  }
  return {};
}

}  // namespace

std::unique_ptr<Trace> Trace::open(const std::string &utf8Path) {
  camera::FilePtr file = camera::openUtf8File(utf8Path, "wb");
  if (!file) return nullptr;
  return std::unique_ptr<Trace>(new Trace(std::move(file)));
}

// The two clocks are read one after the other to form the pair write() converts with. The thread
// must start last: pump() uses the other members at once, and pump_ is declared after them for
// that reason.
Trace::Trace(camera::FilePtr file)
    : file_(std::move(file)),
      wallStart_(std::chrono::system_clock::now()),
      steadyStartUs_(serial::trafficClockUs()),
      pump_([this] { pump(); }) {}

Trace::~Trace() {
  // The order matters: the flag ends the loop, join() waits out at most the current sleep and
  // pass, and only then are the remaining runs and half frames written, while the file is still
  // open.
  running_ = false;
  pump_.join();
  std::lock_guard<std::mutex> lock(tapsMutex_);
  for (auto &[port, tapped] : taps_) drain(port, tapped, true);
}

void Trace::write(int64_t timestampUs, const std::string &port, const std::string &text) {
  // Timestamps count on the steady clock, so they are shifted onto the wall clock read at the
  // start: with steadyStartUs_ 1000000, a timestamp of 2500000 is 1.5 s after wallStart_. A later
  // change of the system time does not disturb the spacing of lines.
  const auto at = wallStart_ + std::chrono::microseconds(timestampUs - steadyStartUs_);
  const std::string stamp = camera::wallClockText(
      std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
  std::lock_guard<std::mutex> lock(fileMutex_);
  std::fprintf(file_.get(), "%s %s %s\n", stamp.c_str(), port.c_str(), text.c_str());
  // Flushed line by line, so the lines already written survive if the process ends abruptly.
  std::fflush(file_.get());
}

void Trace::line(const std::string &port, const std::string &text) { write(serial::trafficClockUs(), port, text); }

std::shared_ptr<serial::TrafficObserver> Trace::tap(const std::string &port, uint8_t originExtraAdd) {
  std::lock_guard<std::mutex> lock(tapsMutex_);
  Tapped &tapped = taps_[port];
  // The queue is shared with the caller, so a port that still holds it after untap() writes into a
  // live object.
  tapped.queue = std::make_shared<serial::TrafficQueue>();
  tapped.extraAdd = originExtraAdd;
  // extraAdd reaches a decoder only when it is created, and bytes of an earlier connection must
  // not join the new one's frames; both need fresh decoders.
  tapped.decoders.clear();
  return tapped.queue;
}

void Trace::untap(const std::string &port) {
  std::lock_guard<std::mutex> lock(tapsMutex_);
  const auto tapped = taps_.find(port);
  if (tapped == taps_.end()) return;
  drain(port, tapped->second, true);
  taps_.erase(tapped);
}

void Trace::pump() {
  while (running_) {
    std::this_thread::sleep_for(kPumpInterval);
    // Taken after the sleep, so tap() and untap() wait only for a drain, not for the interval.
    std::lock_guard<std::mutex> lock(tapsMutex_);
    for (auto &[port, tapped] : taps_) drain(port, tapped, false);
  }
}

// A direction's decoder keeps the start of an unfinished frame for the next
// run; a quiet tap (or the end) closes what it keeps.
void Trace::drain(const std::string &port, Tapped &tapped, bool finish) {
  serial::TrafficQueue::Batch batch = tapped.queue->take();
  if (batch.lost > 0) line(port, "traffic: " + std::to_string(batch.lost) + " runs lost");
  for (const serial::TrafficQueue::Entry &entry : batch.entries) {
    // try_emplace() creates the decoder on a direction's first run and afterwards returns the
    // existing one with its half frame.
    auto decoder = tapped.decoders.try_emplace(entry.direction, tapped.extraAdd).first;
    for (const camera::TrafficItem &item : decoder->second.feed(entry.bytes.data(), entry.bytes.size()))
      write(entry.timestampUs, port, std::string(directionText(entry.direction)) + " " + itemText(item));
  }
  // A frame split over two passes is still joined, because a pass that brought bytes leaves the
  // decoders open. The first pass without any closes them, and leftovers get the current time
  // since their arrival time is not kept.
  if (!finish && !batch.entries.empty()) return;
  for (auto &[direction, decoder] : tapped.decoders)
    for (const camera::TrafficItem &item : decoder.finish())
      write(serial::trafficClockUs(), port, std::string(directionText(direction)) + " " + itemText(item));
}

}  // namespace cli
