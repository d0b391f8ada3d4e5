// CameraSp: construction, settings, frames, reply collection, heartbeat.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"
#include "camera/replycollector.h"
#include "camera/serialsource.h"

using camera::LogLine;

namespace {

constexpr int64_t kProgressIntervalMs = 100;

// The zero multipliers keep both limits the same however many bytes a call asks for.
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
  // Both throws raise plain character strings: a handler for std::exception does not catch them,
  // one for const char * does.
  if (ports.empty()) throw "serial unavailable";
  if (ports.size() > 1) throw "serial port size>1";
  return ports.front();
}

}  // namespace

CameraSp::CameraSp(const std::string &portName) : CameraSp(portName, 9600) {}

CameraSp::CameraSp(const std::string &portName, uint32_t baud)
    : port(openPort(portName, baud, 50)), baudRate(baud) {}

// The 5000 ms limit holds only until an operation sets its own timeouts.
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

// Does not wait: the guard may come back without the lock, so the caller must test it. The mutex
// is recursive, so a thread already inside an operation gets it again.
CameraSp::OperationGuard CameraSp::tryLockOperation() { return OperationGuard(operationMutex, std::try_to_lock); }

void CameraSp::setProgressCallback(ProgressCallback callback) {
  std::lock_guard<std::mutex> lock(progressMutex);
  progress = std::move(callback);
  hasProgress = static_cast<bool>(progress);
  // Lets the first report to a new callback through without waiting out the interval of the old
  // one.
  lastProgressMs = 0;
}

void CameraSp::reportProgress(const char *kind, uint64_t done, uint64_t total, bool always) {
  if (!hasProgress) return;
  std::lock_guard<std::mutex> lock(progressMutex);
  if (!progress) return;
  int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
  if (!always && done < total && now - lastProgressMs < kProgressIntervalMs) return;
  lastProgressMs = now;
  progress(kind, done, total);
}

CameraSp::LastUploadPosition::~LastUploadPosition() {
  if (reached < size) camera.reportProgress("upload", reached, size, true);
}

// The limits stay on the port after the operation ends, so an operation that depends on them sets
// them first.
void CameraSp::setReadWriteTimeouts(uint32_t readMs, uint32_t writeMs) {
  port->setTimeouts(timeoutsOf(readMs, writeMs));
}

void CameraSp::setReadWriteTimeouts(const camera::ExchangeLimits &exchange) {
  setReadWriteTimeouts(exchange.readMs, exchange.writeMs);
}

std::vector<uint8_t> CameraSp::buildCameraFrame(uint8_t command, uint32_t length, const uint8_t *data,
                                                uint8_t address) {
  return camera::buildFrame(command, length, data, address);
}

CameraSp::Bytes CameraSp::frameFor(uint8_t command, const Bytes &data) {
  // Only the low byte of the address goes into the frame: 0x101 is sent as 0x01.
  return buildCameraFrame(command, static_cast<uint32_t>(data.size()), data.data(),
                          static_cast<uint8_t>(slaveAddress & 0xFF));
}

void CameraSp::setReplyCollection(ReplyCollection mode) { replyCollection = mode; }

// The collector lives for one call, so a new mode or baud-dependent gap applies from the next
// call. What has come in so far is kept in reply, which lets collectTransferPiece bring one frame
// on over several calls.
bool CameraSp::collectReply(Bytes &reply, int32_t readSize, int32_t attempts, const camera::FrameShape &shape) {
  camera::SerialSource source(*port);
  camera::ReplyCollector collector(source, replyCollection, camera::ReplyCollector::quietGapAt(baudRate));
  return collector.collect(reply, readSize, attempts, shape);
}

// A stopped operation takes no reply, not even one already waiting.
bool CameraSp::checkData(Bytes &reply, int32_t readSize, int32_t attempts) {
  // The stop is tested after collecting, so one that arrives during the wait also gives false;
  // reply may then still hold bytes.
  return collectReply(reply, readSize, attempts, camera::kCameraFrame) && !stopped();
}

bool CameraSp::checkData(Bytes &reply, const camera::ExchangeLimits &exchange) {
  return checkData(reply, exchange.readSize, exchange.attempts);
}

camera::Failure CameraSp::noWholeReply(const char *what, const Bytes &reply) {
  if (stopped()) return camera::fail(camera::ResultKind::stopped, std::string(what) + " stopped");
  return camera::fail(camera::ResultKind::noAnswer,
                      std::string("no whole ") + what + " reply within the limits, " + std::to_string(reply.size()) +
                          " bytes came");
}

bool CameraSp::checkKolvaData(Bytes &reply, int32_t readSize, int32_t attempts) {
  return collectReply(reply, readSize, attempts, camera::kKolvaFrame) && !stopped();
}

camera::Result<> CameraSp::testHeartBeat() {
  return guarded<camera::Done>("testHeartBeat", [&]() -> camera::Result<> {
    setReadWriteTimeouts(limits.heartbeat);
    sendFrame(frameFor(camera::command::kHeartbeat, Bytes{0x00}), true);

    // One read that waits out its limit: the whole reply must be in it.
    Bytes reply;
    port->read(reply, static_cast<size_t>(limits.heartbeat.readSize));

    // The log keeps its usual lines: each byte but the address and checksum,
    // then their unpadded hexadecimal text. The text is no test: different
    // bytes give the same text (0x11 0x00 reads as 0x01 0x10).
    std::string text;
    for (size_t i = 0; i + 2 < reply.size(); ++i) {
      if (i == 2) continue;
      char hex[4];
      std::snprintf(hex, sizeof hex, "%x", reply[i]);
      text += hex;
      LogLine(camera::LineKind::perByte) << "datas:" << int(reply[i]);
    }
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    LogLine() << "hex str:" << text;
    if (camera::isHeartbeatAnswer(reply)) return camera::Done{};
    if (reply.empty()) return noWholeReply("heartbeat", reply);
    return stepFailed(camera::ResultKind::badReply,
                      "no heartbeat answer: " + std::to_string(reply.size()) + " bytes of another reply came");
  });
}
