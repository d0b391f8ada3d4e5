// CameraSp: construction, settings, frames, reply collection, heartbeat.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <thread>
#include <cstdio>

#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"

using camera::LogLine;

namespace {

constexpr int64_t kProgressIntervalMs = 100;

serial::PortTimeouts timeoutsOf(uint32_t readMs, uint32_t writeMs) {
  return serial::PortTimeouts(serial::PortTimeouts::max(), readMs, 0, writeMs, 0);
}

std::unique_ptr<serial::Serial> openPort(const std::string &name, uint32_t baud, uint32_t timeoutMs) {
  return std::make_unique<serial::Serial>(name, baud, timeoutsOf(timeoutMs, timeoutMs), serial::eightbits,
                                          serial::parity_none, serial::stopbits_one,
                                          serial::flowcontrol_none);
}

// The only port present, for the constructors that take no name.
std::string onlyPort() {
  std::vector<std::string> ports = CameraSp::getPorts();
  if (ports.empty()) throw "serial unavailable";
  if (ports.size() > 1) throw "serial port size>1";
  return ports.front();
}

}  // namespace

CameraSp::CameraSp(const std::string &portName) : CameraSp(portName, 9600) {}

CameraSp::CameraSp(const std::string &portName, uint32_t baud)
    : port(openPort(portName, baud, 50)), baudRate(baud) {}

CameraSp::CameraSp(uint32_t baud) : port(openPort(onlyPort(), baud, 5000)), baudRate(baud) {}

CameraSp::CameraSp() : CameraSp(uint32_t{9600}) {}

CameraSp::~CameraSp() {
  port.reset();
  LogLine() << "in ~CameraSp";
}

std::vector<std::string> CameraSp::getPorts() {
  std::vector<std::string> names;
  for (const serial::SerialPortEntry &entry : serial::listSerialPorts()) names.push_back(entry.portName);
  return names;
}

void CameraSp::setSlaveAddress(int32_t address) { slaveAddress = address; }
int32_t CameraSp::getSlaveAddress() { return slaveAddress; }
void CameraSp::setOriginPicCmdExtraAdd(uint8_t add) { originPicCmdExtraAdd = add; }

CameraSp::OperationGuard CameraSp::tryLockOperation() { return OperationGuard(operationMutex, std::try_to_lock); }

void CameraSp::setProgressCallback(ProgressCallback callback) {
  std::lock_guard<std::mutex> lock(progressMutex);
  progress = std::move(callback);
  hasProgress = static_cast<bool>(progress);
  lastProgressMs = 0;
}

void CameraSp::reportProgress(const char *kind, uint64_t done, uint64_t total) {
  if (!hasProgress) return;
  std::lock_guard<std::mutex> lock(progressMutex);
  if (!progress) return;
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
  if (done < total && now - lastProgressMs < kProgressIntervalMs) return;
  lastProgressMs = now;
  progress(kind, done, total);
}

void CameraSp::setReadWriteTimeouts(uint32_t readMs, uint32_t writeMs) {
  port->setTimeouts(timeoutsOf(readMs, writeMs));
}

std::vector<uint8_t> CameraSp::buildCameraFrame(uint8_t command, uint32_t length, const uint8_t *data,
                                                uint8_t address) {
  return camera::buildFrame(command, length, data, address);
}

CameraSp::Bytes CameraSp::frameFor(uint8_t command, const Bytes &data) {
  return buildCameraFrame(command, static_cast<uint32_t>(data.size()), data.data(),
                          static_cast<uint8_t>(slaveAddress & 0xFF));
}

void CameraSp::setReplyCollection(ReplyCollection mode) { replyCollection = mode; }

// Bytes the reply still needs before resyncAndCheck can decide: the header
// first, then the rest of the announced frame. Zero when the buffer already
// holds all it announces (or more: such a reply never completes).
static size_t bytesStillNeeded(const std::vector<uint8_t> &reply, const camera::FrameShape &shape) {
  if (reply.size() <= camera::kFrameHeaderSize) return camera::kFrameHeaderSize + 1 - reply.size();
  uint64_t expected = shape.announcedSize(reply);
  return expected > reply.size() ? static_cast<size_t>(std::min<uint64_t>(expected - reply.size(), SIZE_MAX)) : 0;
}

bool CameraSp::collectReply(Bytes &reply, int32_t readSize, int32_t attempts, const camera::FrameShape &shape) {
  const size_t size = readSize > 0 ? static_cast<size_t>(readSize) : 0;
  const bool frameAware = replyCollection == ReplyCollection::frameAware;
  // A few character times at 10 bits each, never below 2 ms: a pause that long
  // ends a frame on a serial bus.
  const auto quietGap = std::chrono::microseconds(std::max<uint64_t>(2000, 30'000'000ull / std::max(baudRate, 1u)));
  for (int32_t i = 0; i < attempts; ++i) {
    // One attempt takes up to size bytes within one read timeout, as a plain
    // read of size bytes would; frame-aware it asks for them in the pieces the
    // frame still needs, so it returns as soon as the frame is in.
    size_t taken = 0;
    for (;;) {
      size_t want = size - taken;
      size_t need = frameAware ? bytesStillNeeded(reply, shape) : 0;
      if (need > 0) want = std::min(want, need);
      size_t got = port->read(reply, want);
      taken += got;
      if (camera::resyncAndCheck(reply, shape)) {
        // A plain read would have ended here too: its share of the attempt is in.
        if (!frameAware || taken >= size) return true;
        // Complete by size; it is the reply only if nothing follows in the same
        // burst, as far as the plain read of this attempt would have taken it.
        std::this_thread::sleep_for(quietGap);
        size_t more = std::min(port->available(), size - taken);
        if (more == 0) return true;
        taken += port->read(reply, more);  // now longer than announced: never accepted
      }
      if (!frameAware || got < want || taken >= size) break;
    }
  }
  return false;
}

// A stopped operation takes no reply, not even one already waiting.
bool CameraSp::checkData(Bytes &reply, int32_t readSize, int32_t attempts) {
  return collectReply(reply, readSize, attempts, camera::kCameraFrame) && !stopped();
}

bool CameraSp::checkKolvaData(Bytes &reply, int32_t readSize, int32_t attempts) {
  return collectReply(reply, readSize, attempts, camera::kKolvaFrame) && !stopped();
}

bool CameraSp::testHeartBeat() {
  OperationScope scope(*this, "testHeartBeat");
  setReadWriteTimeouts(200, 200);
  sendFrame(frameFor(camera::command::kHeartbeat, Bytes{0x00}), true);

  // One read that waits out its limit: the whole reply must be in it.
  Bytes reply;
  port->read(reply, 100);

  std::string text;
  for (size_t i = 0; i + 2 < reply.size(); ++i) {
    if (i == 2) continue;  // the address: any camera may answer
    char hex[4];
    std::snprintf(hex, sizeof hex, "%x", reply[i]);
    text += hex;
    LogLine() << "datas:" << int(reply[i]);
  }
  for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  LogLine() << "hex str:" << text;
  return text.size() == 10 && text == "AA5A110001";
}
