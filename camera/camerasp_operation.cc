// CameraSp: the frame of every operation. The operation scope, the stop
// request, the discard before each request, and the drain after a transfer
// that ended while the camera was still sending.
#include <algorithm>
#include <chrono>
#include <thread>

#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/runstop.h"

using camera::LogLine;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the drain looks for bytes that came.
constexpr milliseconds kDrainPoll{10};

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

}  // namespace

CameraSp::OperationScope::OperationScope(CameraSp &owner, const char *operationName)
    : camera(owner), hold(owner.operationMutex), name(operationName), outermost(owner.scopeDepth++ == 0) {
  if (!outermost) return;
  {
    std::lock_guard<std::mutex> lock(camera.stopMutex);
    camera.stopRequested = camera.runStop && camera.runStop->requested();
    if (!camera.stopRequested) camera.port->clearInterrupt();
  }
  camera.stopNote.clear();
  camera.port->setOperationName(name);
  camera.drainAbandonedTransfer();
}

CameraSp::OperationScope::~OperationScope() {
  --camera.scopeDepth;
  if (!outermost) return;
  if (camera.stopped()) {
    LogLine() << name << " stopped by the operator" << camera.stopNote;
    camera.markStillReceiving(0);
  }
  camera.port->setOperationName(nullptr);
}

camera::Failure CameraSp::raisedFailure(const char *name, const char *raisedLine) {
  using camera::ResultKind;
  const std::string prefix = raisedLine ? raisedLine : std::string(name) + " error:";
  try {
    throw;
  } catch (const serial::IOException &error) {
    LogLine() << prefix << error.what();
    linkLost = true;
    return camera::fail(ResultKind::linkLost, error.what(), {}, error.getErrorNumber());
  } catch (const std::exception &error) {
    LogLine() << prefix << error.what();
    return camera::fail(ResultKind::portError, error.what());
  } catch (...) {
    LogLine() << prefix << "unknown exception";
    return camera::fail(ResultKind::portError, "unknown exception");
  }
}

camera::Failure CameraSp::stepFailed(camera::ResultKind kind, std::string detail) {
  if (stopped()) return camera::fail(camera::ResultKind::stopped, std::move(detail) + ", stopped");
  return camera::fail(kind, std::move(detail));
}

void CameraSp::requestStop() {
  std::lock_guard<std::mutex> lock(stopMutex);
  stopRequested = true;
  port->interruptWaits();
  stopWake.notify_all();
}

bool CameraSp::pauseUnlessStopped(milliseconds duration) {
  std::unique_lock<std::mutex> lock(stopMutex);
  return !stopWake.wait_until(lock, Clock::now() + duration, [this] { return stopped(); });
}

void CameraSp::setLimits(const camera::OperationLimits &table) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  limits = table;
}

camera::OperationLimits CameraSp::getLimits() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  return limits;
}

void CameraSp::setTrafficObserver(std::shared_ptr<serial::TrafficObserver> observer) {
  port->setTrafficObserver(std::move(observer));
}

size_t CameraSp::sendFrame(const Bytes &frame, bool drainFirst) {
  if (drainFirst) port->flush();
  port->discardInput();
  return port->write(frame.data(), frame.size());
}

void CameraSp::markStillReceiving(uint64_t bytes) {
  stillReceiving = std::max(stillReceiving.value_or(0), bytes);
}

// Reads and drops (to the traffic observer) until the line has been quiet for
// limits.quietLine, for at most the line time of what the camera may still send
// plus limits.drainMargin. A stop (the port closing) ends it at once.
void CameraSp::drainAbandonedTransfer() {
  if (!stillReceiving) return;
  const uint64_t expected = *stillReceiving;
  stillReceiving.reset();
  // Ten bits a byte on the line.
  const auto lineTime = milliseconds(expected * 10 * 1000 / std::max(baudRate, 1u));
  const auto start = Clock::now(), deadline = start + lineTime + limits.drainMargin;
  auto lastByte = start;
  uint64_t dropped = 0;
  bool quiet = false;
  while (!stopped() && Clock::now() < deadline) {
    const size_t got = port->discardInput();
    dropped += got;
    if (got > 0)
      lastByte = Clock::now();
    else if (Clock::now() - lastByte >= limits.quietLine) {
      quiet = true;
      break;
    }
    pauseUnlessStopped(kDrainPoll);
  }
  LogLine() << "drained " << dropped << " bytes an abandoned transfer left on the line in " << msSince(start)
            << " ms" << (quiet ? "" : ", the line still not quiet");
}

// A raw receive ends once the camera's line has been idle for its own time;
// until then whatever the tool sends would be taken as file data. Not cut
// short by the stop that caused it: that is the stop bound of an upload.
void CameraSp::keepQuietForRawReceive() {
  port->flush();
  const milliseconds quiet = limits.rawReceiveIdle + limits.quietLine;
  std::this_thread::sleep_for(quiet);
  stopNote = " after keeping the line quiet for " + std::to_string(quiet.count()) +
             " ms, so that the camera ends its raw receive";
}
