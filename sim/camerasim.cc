#include "sim/camerasim.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "sim/picturereplies.h"

namespace sim {

namespace {

// While bytes keep coming, the reader's line schedule runs on from where it
// stood, but from no further behind now than this: a camera that was busy
// longer does not make the time up at once.
constexpr std::chrono::milliseconds kWakeSlack{1};

// Line time of count bytes at 10 bit times each, in nanoseconds so that the
// schedule carries no rounding across a long transfer.
std::chrono::nanoseconds lineTime(size_t count, uint32_t baud) {
  return std::chrono::nanoseconds(uint64_t(count) * 10'000'000'000ull / baud);
}

}  // namespace

std::optional<Model> modelByName(const std::string &name) {
  const std::pair<const char *, Model> names[] = {
      {"Pell", Model::pell},          {"pell", Model::pell},     {"0", Model::pell},
      {"Orlo", Model::orlo},          {"orlo", Model::orlo},     {"1", Model::orlo},
      {"动销-静态", Model::dongxiaoStatic}, {"dx", Model::dongxiaoStatic}, {"2", Model::dongxiaoStatic},
      {"Kolva静态", Model::kolva},     {"kolva", Model::kolva},   {"3", Model::kolva},
      {"动销-动态", Model::dongxiaoDynamic}, {"dx-dt", Model::dongxiaoDynamic}, {"4", Model::dongxiaoDynamic},
  };
  for (const auto &n : names)
    if (name == n.first) return n.second;
  return std::nullopt;
}

void Exchange::reply(const Bytes &data) { reply(request.command, data); }

void Exchange::reply(uint8_t command, const Bytes &data) {
  sim_.enqueueReply(encodeFrame(static_cast<uint8_t>(state.address), command, data), true, false);
}

void Exchange::replyPicture(const Bytes &data) {
  sim_.enqueueReply(encodeFrame(static_cast<uint8_t>(state.address), request.command, data), true, true);
}

void Exchange::replyRaw(const Bytes &bytes, bool picture) { sim_.enqueueReply(bytes, false, picture); }

void Exchange::expectRaw(size_t count, RawSink sink) {
  sim_.rawRemaining_ = count;
  sim_.rawSink_ = count ? std::move(sink) : RawSink();
  sim_.rawRequest_ = request;
}

void Exchange::silenceFor(int ms) { state.silentUntil = Clock::now() + std::chrono::milliseconds(ms); }
int Exchange::rebootSilenceMs() const { return sim_.options_.rebootSilenceMs; }
int Exchange::restartSilenceMs() const { return sim_.options_.restartSilenceMs; }

CameraSim::CameraSim(Options options) : options_(std::move(options)), commands_(buildCommandTable(options_.model)) {
  state_.model = options_.model;
  state_.address = options_.address;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
  pty_ = std::make_unique<Pty>();
  if (!options_.publishFolder.empty())
    published_ = std::make_unique<PublishedPort>(options_.publishFolder, options_.publishName, pty_->slavePath());
  start();
}

CameraSim::~CameraSim() {
  stop();
  published_.reset();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string CameraSim::portPath() const { return published_ ? published_->path() : pty_->slavePath(); }
std::string CameraSim::slavePath() const { return pty_->slavePath(); }

void CameraSim::start() {
  running_ = true;
  hungUp_ = false;
  hangUpRequested_ = false;
  reader_ = std::thread([this] { readerLoop(); });
  writer_ = std::thread([this] { writerLoop(); });
}

void CameraSim::stop() {
  {
    // Under the writer's lock: between its test of running_ and its wait,
    // the writer would otherwise miss the wake-up and wait for ever.
    std::lock_guard<std::mutex> lock(outMutex_);
    running_ = false;
  }
  char c = 1;
  (void)!::write(wake_[1], &c, 1);
  outReady_.notify_all();
  if (reader_.joinable()) reader_.join();
  if (writer_.joinable()) writer_.join();
  char buf[64];
  while (::read(wake_[0], buf, sizeof buf) > 0) {
  }
}

void CameraSim::reopen() {
  stop();
  {
    std::lock_guard<std::mutex> lock(outMutex_);
    out_.clear();
  }
  input_.clear();
  rawRemaining_ = 0;
  rawSink_ = nullptr;
  hangUpAt_.reset();
  pty_ = std::make_unique<Pty>();
  if (published_) published_->retarget(pty_->slavePath());
  start();
}

void CameraSim::post(Delivery delivery) {
  Outgoing o{std::move(delivery), Clock::now() + std::chrono::milliseconds(options_.latencyMs)};
  std::lock_guard<std::mutex> lock(outMutex_);
  out_.push_back(std::move(o));
  outReady_.notify_all();
}

void CameraSim::hangUp() {
  Delivery d;
  d.hangUp = true;
  post(std::move(d));
}

void CameraSim::hangUpAfterReceiving(size_t n) {
  // Read by the reader thread only; set it while it waits in poll.
  std::lock_guard<std::mutex> lock(stateMutex_);
  hangUpAt_ = bytesReceived_ + n;
}

void CameraSim::setReading(bool reading) {
  reading_ = reading;
  char c = 1;
  (void)!::write(wake_[1], &c, 1);
}

void CameraSim::closePty() {
  std::lock_guard<std::mutex> lock(ptyMutex_);
  hungUp_ = true;
  pty_->close();
}

void CameraSim::injectFault(Fault fault, int count) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  if (count < 0) {
    everyReply_ = fault;
    return;
  }
  for (int i = 0; i < count; ++i) faults_.push_back(fault);
}

void CameraSim::clearFaults() {
  {
    std::lock_guard<std::mutex> lock(faultMutex_);
    faults_.clear();
    everyReply_.reset();
    scripted_.clear();
  }
  std::lock_guard<std::mutex> lock(stateMutex_);
  hangUpAt_.reset();
}

void CameraSim::scriptReply(Bytes raw) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  scripted_.push_back(std::move(raw));
}

void CameraSim::sendRaw(Bytes raw) { post(shapeReply(std::nullopt, std::move(raw), false, FaultTimings())); }

std::vector<Request> CameraSim::requests() const {
  std::lock_guard<std::mutex> lock(requestMutex_);
  return requests_;
}

void CameraSim::clearRequests() {
  std::lock_guard<std::mutex> lock(requestMutex_);
  requests_.clear();
}

bool CameraSim::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(requestMutex_);
  return requestAdded_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void CameraSim::readerLoop() {
  uint8_t buf[4096];
  while (running_ && !hungUp_) {
    if (hangUpRequested_) {
      closePty();
      return;
    }
    pollfd p[2] = {{wake_[0], POLLIN, 0}, {pty_->master(), static_cast<short>(reading_ ? POLLIN : 0), 0}};
    // Bytes already waiting continue the line's schedule; bytes the camera
    // had to wait for start it anew.
    const bool waited = ::poll(p, 2, 0) <= 0 || !(p[1].revents & POLLIN);
    if (waited && ::poll(p, 2, 100) < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) {
      char drain[64];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (!reading_ || !(p[1].revents & POLLIN)) continue;
    // Paced, the camera takes about a millisecond of line time per read, so
    // the tool's writes back up in the pty as they would on a real line.
    size_t cap = options_.baud ? std::clamp<size_t>(options_.baud / 10000, 1, sizeof buf) : sizeof buf;
    ssize_t r = ::read(pty_->master(), buf, cap);
    if (r <= 0) continue;  // EIO while no one has the slave open: nothing to read
    if (options_.baud) {
      // A late wake-up from the last pause must not slow the line down: while
      // bytes keep coming, the schedule runs on from where it stood, at most
      // a short slack behind now.
      const auto now = Clock::now();
      inputFreeAt_ = waited ? now : std::max(inputFreeAt_, now - kWakeSlack);
      inputFreeAt_ += lineTime(static_cast<size_t>(r), options_.baud);
      std::this_thread::sleep_until(inputFreeAt_);
    }
    size_t take = static_cast<size_t>(r);
    bool hangUpNow = false;
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      if (hangUpAt_ && bytesReceived_ + take >= *hangUpAt_) {
        take = *hangUpAt_ - bytesReceived_;
        hangUpNow = true;
        hangUpAt_.reset();
      }
    }
    feed(buf, take);
    // Counted once handled: a caller that sees the count still has the
    // camera's state as those bytes left it.
    bytesReceived_ += take;
    if (hangUpNow) {
      closePty();
      return;
    }
  }
}

void CameraSim::feed(const uint8_t *data, size_t size) {
  input_.insert(input_.end(), data, data + size);
  for (;;) {
    if (rawRemaining_ > 0) {
      size_t n = std::min(rawRemaining_, input_.size());
      if (n == 0) return;
      rawRemaining_ -= n;
      RawSink sink = rawSink_;
      if (rawRemaining_ == 0) rawSink_ = nullptr;
      bool taken;
      {
        std::lock_guard<std::mutex> lock(stateMutex_);
        Exchange ex(*this, rawRequest_, state_);
        taken = sink(ex, input_.data(), n);
      }
      if (!taken) {
        rawRemaining_ = 0;
        rawSink_ = nullptr;
        continue;
      }
      input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    std::optional<Decoded> d = options_.model == Model::kolva ? takeKolvaFrame(input_) : takeCameraFrame(input_);
    if (!d) return;
    dispatch(*d);
  }
}

void CameraSim::dispatch(const Decoded &d) {
  Request req;
  req.raw = d.raw;
  req.address = d.address;
  req.command = d.command;
  req.data = d.data;
  req.kolva = options_.model == Model::kolva;
  req.crcOk = d.crcOk;
  req.at = Clock::now();
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    requests_.push_back(req);
  }
  requestAdded_.notify_all();

  std::lock_guard<std::mutex> lock(stateMutex_);
  // A shared bus: frames for other cameras get no answer. The Kolva camera
  // listens at 0x01 only, and checks the checksum of what it is sent.
  if (req.kolva ? (req.address != 0x01 || req.command != 0x17 || !req.crcOk)
                : req.address != static_cast<uint8_t>(state_.address))
    return;
  if (Clock::now() < state_.silentUntil) return;
  {
    std::lock_guard<std::mutex> flock(faultMutex_);
    if (!scripted_.empty()) {
      sendRaw(std::move(scripted_.front()));
      scripted_.pop_front();
      return;
    }
  }
  storeDuePictures(state_, req.at);
  Exchange ex(*this, req, state_);
  if (req.kolva) {
    if (commands_.kolva) commands_.kolva(ex);
    return;
  }
  auto it = commands_.camera.find(req.command);
  if (it != commands_.camera.end()) it->second(ex);
}

// A reply goes out in three steps: the fault it meets, the shape that gives
// it, the line.
void CameraSim::enqueueReply(Bytes bytes, bool cameraFrame, bool picture) {
  post(shapeReply(takeFault(picture), std::move(bytes), cameraFrame, faultTimings()));
}

// The next queued fault, else the one for every reply, else none. A late
// first byte waits for a picture reply: other replies pass it unfaulted.
std::optional<Fault> CameraSim::takeFault(bool picture) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  const std::optional<Fault> next = faults_.empty() ? everyReply_ : faults_.front();
  if (next == Fault::lateFirstByte && !picture) return std::nullopt;
  if (faults_.empty()) return everyReply_;
  const Fault fault = faults_.front();
  faults_.pop_front();
  return fault;
}

void CameraSim::writerLoop() {
  while (running_) {
    Outgoing o;
    {
      std::unique_lock<std::mutex> lock(outMutex_);
      outReady_.wait(lock, [&] { return !running_ || !out_.empty(); });
      if (!running_) return;
      o = std::move(out_.front());
      out_.pop_front();
    }
    if (hangUpRequested_) continue;
    std::this_thread::sleep_until(o.notBefore);
    bool running = true;
    for (const Delivery::Piece &piece : o.delivery.pieces) {
      running = running && pauseWriter(piece.pauseBefore);
      if (running) writePaced(piece.bytes);
    }
    if (o.delivery.hangUp) {
      // The reader owns the descriptors: it closes them when it wakes.
      hangUpRequested_ = true;
      char c = 1;
      (void)!::write(wake_[1], &c, 1);
    }
  }
}

FaultTimings CameraSim::faultTimings() const {
  FaultTimings t;
  t.splitPause = std::chrono::milliseconds(options_.splitPauseMs);
  t.lateReply = std::chrono::milliseconds(options_.lateReplyMs);
  t.trailingPause = std::chrono::milliseconds(options_.trailingPauseMs);
  t.firstByteDelay = std::chrono::milliseconds(options_.firstByteDelayMs);
  return t;
}

// The writer's pause within a reply; a stopping camera cuts it short. False:
// the camera stops.
bool CameraSim::pauseWriter(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> lock(outMutex_);
  if (pause.count() > 0) outReady_.wait_for(lock, pause, [&] { return !running_; });
  return running_;
}

// Puts bytes on the line, no faster than the baud rate allows (10 bit times
// per byte), carrying the line's schedule across replies.
void CameraSim::writePaced(const Bytes &bytes) {
  const uint32_t baud = options_.baud;
  size_t from = 0;
  const size_t to = bytes.size();
  auto now = Clock::now();
  if (lineFreeAt_ < now) lineFreeAt_ = now;
  while (from < to && running_) {
    size_t slice = to - from;
    if (baud > 0) {
      // About one millisecond of line time per write. A byte reaches the tool
      // once its last bit has: a slice goes out when its line time is over.
      slice = std::min(slice, std::max<size_t>(1, baud / 10000));
      std::this_thread::sleep_until(lineFreeAt_ + lineTime(slice, baud));
    }
    ssize_t w;
    {
      std::lock_guard<std::mutex> lock(ptyMutex_);
      if (hungUp_ || hangUpRequested_) return;
      w = ::write(pty_->master(), bytes.data() + from, slice);
    }
    if (w < 0) {
      if (errno != EAGAIN && errno != EINTR) return;
      // The tool is not reading: wait for room without holding the descriptor.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    from += static_cast<size_t>(w);
    bytesSent_ += static_cast<size_t>(w);
    if (baud > 0) lineFreeAt_ += lineTime(static_cast<size_t>(w), baud);
  }
}

}  // namespace sim
