// CameraSp: the steps both picture families share: request and reply, the
// picture transfer and the picture file.
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"
#include "camera/protocol.h"
#include "camera/replydata.h"

using camera::LogLine;


void CameraSp::sendPictureRequest(uint8_t command, const Bytes &data, const char *byteLabel) {
  Bytes request = frameFor(command, data);
  if (byteLabel)
    for (uint8_t b : request) LogLine(camera::LineKind::perByte) << byteLabel << int(b);
  sendFrame(request, true);
}

bool CameraSp::pictureRequestReply(uint8_t command, const Bytes &data, const camera::ExchangeLimits &exchange,
                                   Bytes &reply) {
  sendPictureRequest(command, data, nullptr);
  reply.clear();
  return checkData(reply, exchange);
}

// Sends the picture request (each byte logged as "sdata:") and takes the reply
// as it lies: no resynchronisation, no checksum test, just size + 11 bytes.
// The port's timeouts are the caller's business and are given back as found;
// the wait runs with its own short read limit, so that a camera that stops
// sending ends it after the silence of waitForPicture whatever they were.
// False when the camera fell silent or the operation was stopped; then the
// frame is incomplete and unusable, and the line is marked as still receiving.
// A camera that announces 0 bytes or more than the limit is not believed:
// nothing of such a picture is asked for or kept.
camera::Result<> CameraSp::believableSize(uint64_t size) {
  if (size > 0 && size <= limits.pictureSizeLimit) return camera::Done{};
  LogLine() << "picture size not believable:" << size;
  return camera::fail(camera::ResultKind::badReply,
                      "picture of " + std::to_string(size) + " bytes announced, the limit is " +
                          std::to_string(limits.pictureSizeLimit),
                      camera::text(camera::TextId::pictureSizeImplausible, {std::to_string(size)}));
}

camera::Result<> CameraSp::transferPicture(uint8_t command, const Bytes &data, uint32_t size, Bytes &frame) {
  frame.clear();
  if (camera::Result<> believable = believableSize(size); !believable) return believable;
  sendPictureRequest(command, data, "sdata:");
  const uint64_t want = camera::pictureFrameSize(size);

  const serial::PortTimeouts found = port->getTimeouts();
  // The read limit of one portion is short, so that the silence that ends a
  // stopped transfer is measured finely.
  port->setTimeouts(serial::PortTimeouts(serial::PortTimeouts::max(), static_cast<uint32_t>(limits.picturePortion.count()), 0,
                                         found.writeTotalConstant, found.writeTotalMultiplier));
  bool complete = false;
  try {
    complete = camera::waitForPicture(
        frame, want, [this](Bytes &into, size_t most) { return port->read(into, most); },
        [this](uint64_t got, uint64_t total) { reportProgress("picture", got, total); }, limits.transfer,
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
    if (stopped()) return camera::fail(camera::ResultKind::stopped, "picture transfer stopped");
    std::string line = frame.empty() ? "picture transfer stopped: no first byte within " +
                                           std::to_string(limits.transfer.firstByte.count()) + " ms"
                                     : "picture transfer stopped: no byte for " +
                                           std::to_string(limits.transfer.silence.count()) + " ms";
    LogLine() << line;
    return camera::fail(camera::ResultKind::noAnswer, line + ", " + std::to_string(frame.size()) + " of " +
                                                          std::to_string(want) + " bytes");
  }
  LogLine() << "readResult:" << int(frame[camera::kFrameHeaderSize]);
  return camera::Done{};
}

// A picture the camera reports with a non-zero result code is no picture: it
// is not written, and an older file stays as it was.
camera::Result<CameraSp::Bytes> CameraSp::acceptPicture(const std::string &name, const Bytes &frame, uint32_t size,
                                                        const std::optional<camera::Md5Digest> &digest,
                                                        camera::PictureWrite write) {
  if (const std::optional<uint8_t> code = camera::resultCode(frame); code != camera::kStatusOk) {
    LogLine() << "read result error";
    return camera::fail(camera::ResultKind::refused,
                        "picture refused with result code " + std::to_string(code ? int(*code) : -1));
  }
  LogLine() << "read over";
  Bytes picture(frame.begin() + camera::kPictureStart, frame.begin() + camera::kPictureStart + size);
  if (digest) {
    camera::Md5 md5;
    md5.update(picture.data(), picture.size());
    if (const camera::Md5Digest got = md5.finish(); got != *digest) {
      const std::string line = "picture md5 " + camera::toHex(got) + ", its record says " + camera::toHex(*digest);
      LogLine() << line;
      return camera::fail(camera::ResultKind::badReply, line, camera::text(camera::TextId::pictureDigestWrong));
    }
  }
  if (write == camera::PictureWrite::byTransfer) {
    if (camera::Result<> written = writePicture(name, picture); !written) return camera::failureOf(written);
  }
  return picture;
}

camera::Result<> CameraSp::writePicture(const std::string &name, const Bytes &picture) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  camera::Result<> written =
      camera::writePictureFile(camera::picturePath(pictureFolder, name), picture.data(), picture.size());
  if (!written) LogLine() << written.detail();
  return written;
}

void CameraSp::setPictureFolder(const std::string &folder) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  pictureFolder = folder;
}
