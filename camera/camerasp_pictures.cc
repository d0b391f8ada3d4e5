// CameraSp: the steps both picture families share: request and reply, the
// picture transfer and the picture file.
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"

using camera::LogLine;

namespace {

// Read limit of one portion while a picture comes in: short, so that the
// silence that ends a stopped transfer is measured finely.
constexpr uint32_t kPicturePortionMs = 50;

}  // namespace

void CameraSp::sendPictureRequest(uint8_t command, const Bytes &data, const char *byteLabel) {
  Bytes request = frameFor(command, data);
  if (byteLabel)
    for (uint8_t b : request) LogLine() << byteLabel << int(b);
  sendFrame(request, true);
}

bool CameraSp::pictureRequestReply(uint8_t command, const Bytes &data, int32_t readSize, int32_t attempts,
                                   Bytes &reply) {
  sendPictureRequest(command, data, nullptr);
  reply.clear();
  return checkData(reply, readSize, attempts);
}

// Sends the picture request (each byte logged as "sdata:") and takes the reply
// as it lies: no resynchronisation, no checksum test, just size + 11 bytes.
// The port's timeouts are the caller's business and are given back as found;
// the wait runs with its own short read limit, so that a camera that stops
// sending ends it after the silence of waitForPicture whatever they were.
// False when the camera fell silent or the operation was stopped; then the
// frame is incomplete and unusable, and the line is marked as still receiving.
bool CameraSp::transferPicture(uint8_t command, const Bytes &data, uint32_t size, Bytes &frame) {
  sendPictureRequest(command, data, "sdata:");
  frame.clear();
  const uint64_t want = camera::pictureFrameSize(size);

  const serial::PortTimeouts found = port->getTimeouts();
  port->setTimeouts(serial::PortTimeouts(serial::PortTimeouts::max(), kPicturePortionMs, 0,
                                         found.writeTotalConstant, found.writeTotalMultiplier));
  bool complete = false;
  try {
    complete = camera::waitForPicture(
        frame, want, [this](Bytes &into, size_t most) { return port->read(into, most); },
        [this](uint64_t got, uint64_t total) { reportProgress("picture", got, total); }, lineTimes.transfer,
        [this] { return stopped(); });
  } catch (...) {
    port->setTimeouts(found);
    throw;
  }
  port->setTimeouts(found);

  LogLine() << "recv size:" << frame.size() << "  picTotalSize:" << size;
  if (!complete) {
    // The camera sends the rest of the picture whatever the tool does.
    markStillReceiving(want - frame.size());
    if (stopped()) return false;
    if (frame.empty())
      LogLine() << "picture transfer stopped: no first byte within " << lineTimes.transfer.firstByte.count() << " ms";
    else
      LogLine() << "picture transfer stopped: no byte for " << lineTimes.transfer.silence.count() << " ms";
    return false;
  }
  LogLine() << "readResult:" << int(frame[camera::kFrameHeaderSize]);
  return true;
}

// Replaces the file with the size picture bytes of a complete picture frame.
void CameraSp::writePictureFile(const std::string &name, const Bytes &frame, uint32_t size) {
  if (!camera::writePictureFile(camera::picturePath(pictureFolder, name), frame.data() + camera::kPictureStart, size))
    LogLine() << "cannot write picture file " << name;
}

void CameraSp::setPictureFolder(const std::string &folder) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  pictureFolder = folder;
}
