// CameraSp: the Kolva dialect. The Kolva camera answers at its fixed address
// 0x01 with JSON bodies; pictures come as a 500-byte head carrying the total
// size, then pieces requested by offset and length.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/kolva.h"
#include "camera/operationscope.h"
#include "camera/picturefile.h"

using camera::LogLine;

namespace {

constexpr uint32_t kHeadLength = 500;
constexpr uint32_t kPieceLength = 6500;
// Of a picture reply, what is not picture: the frame, the JSON, the marker.
constexpr uint64_t kPieceEnvelope = 1024;

camera::Bytes textBytes(const char *text) { return camera::Bytes(text, text + std::char_traits<char>::length(text)); }

// The picture template asking for length bytes from offset; the rest of the
// template stays as it is.
camera::Bytes pieceBody(uint32_t offset, uint32_t length) {
  camera::Bytes withOffset = camera::setJsonNumber(camera::kKolvaPictureTemplate, camera::kKolvaOffsetKey, offset);
  return camera::setJsonNumber(std::string(withOffset.begin(), withOffset.end()), camera::kKolvaLengthKey, length);
}

// The picture bytes of one reply, when they are exactly the expected count: a
// reply without the marker or with another count would leave a hole or a
// shift in the file.
bool appendPiece(const camera::Bytes &reply, uint64_t expected, camera::Bytes &picture) {
  std::optional<camera::Bytes> piece = camera::kolvaPictureBytes(reply);
  if (!piece) {
    LogLine() << "no picture marker";
    return false;
  }
  if (piece->size() != expected) {
    LogLine() << "picture piece of " << piece->size() << " bytes, asked " << expected;
    return false;
  }
  picture.insert(picture.end(), piece->begin(), piece->end());
  return true;
}

}  // namespace

camera::Result<std::string> CameraSp::getKolvaModbusProperty(std::vector<uint8_t> body) {
  return guarded<std::string>("getKolvaModbusProperty", [&]() -> camera::Result<std::string> {
    if (body.empty()) body = textBytes(camera::kKolvaPropertyBody);
    setReadWriteTimeouts(limits.kolvaProperty);
    sendFrame(camera::buildKolvaRequest(body), true);
    Bytes reply;
    if (!checkKolvaData(reply, limits.kolvaProperty.readSize, limits.kolvaProperty.attempts)) {
      LogLine() << "error";
      return noWholeReply("Kolva property", reply);
    }
    return std::string(reply.begin() + camera::kKolvaBodyOffset, reply.end() - 2);
  });
}

// One picture reply, by the rule of every transfer (camera/operationlimits.h);
// a byte counts when it brings the frame on. False when the camera fell
// silent, or when stopped.
bool CameraSp::collectTransferPiece(Bytes &reply) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastByte = start;
  bool anyByte = false;
  for (;;) {
    const size_t before = reply.size();
    if (checkKolvaData(reply, limits.kolvaPicture.readSize, limits.kolvaPicture.attempts)) return true;
    if (stopped()) return false;
    const Clock::time_point now = Clock::now();
    if (reply.size() != before) {
      anyByte = true;
      lastByte = now;
    } else if (now - lastByte >= (anyByte ? limits.transfer.silence : limits.transfer.firstByte)) {
      return false;
    }
  }
}

// The file is written only when every byte of the announced size came in, in
// order; a failed transfer leaves any older file as it was.
camera::Result<CameraSp::Bytes> CameraSp::getKolvaModbusPic(uint8_t number, camera::PictureWrite write) {
  return guarded<Bytes>("getKolvaModbusPic", [&] { return kolvaPicture(number, write); });
}

camera::Result<CameraSp::Bytes> CameraSp::kolvaPicture(uint8_t number, camera::PictureWrite write) {
  using camera::ResultKind;
  auto silent = [this](const char *what) {
    return camera::fail(stopped() ? ResultKind::stopped : ResultKind::noAnswer, what);
  };
  setReadWriteTimeouts(limits.kolvaPicture);
  sendFrame(camera::buildKolvaRequest(textBytes(camera::kKolvaPictureTemplate)), true);
  Bytes reply;
  if (!collectTransferPiece(reply)) {
    LogLine() << "error";
    markStillReceiving(kHeadLength + kPieceEnvelope);
    return silent("no picture head");
  }
  LogLine() << "first end";

  std::optional<uint32_t> size = camera::readKolvaSize(reply);
  if (!size) {
    LogLine() << "no picture size";
    return camera::fail(ResultKind::badReply, "no picture size in the head");
  }
  if (camera::Result<> believable = believableSize(*size); !believable) return camera::failureOf(believable);
  const uint64_t total = *size;
  Bytes picture;
  if (!appendPiece(reply, std::min<uint64_t>(total, kHeadLength), picture))
    return camera::fail(ResultKind::badReply, "picture head without its bytes");
  reportProgress("picture", picture.size(), total);

  for (uint64_t offset = kHeadLength; offset < total;) {
    const uint64_t length = std::min<uint64_t>(total - offset, kPieceLength);
    if (!pauseUnlessStopped(limits.kolvaPiecePause)) return camera::fail(ResultKind::stopped, "picture stopped");
    // The size is at most 0x7FFFFFFF: offset and length fit 32 bits.
    sendFrame(camera::buildKolvaRequest(pieceBody(static_cast<uint32_t>(offset), static_cast<uint32_t>(length))),
              true);
    reply.clear();
    if (!collectTransferPiece(reply)) {
      LogLine() << "check2 failed";
      LogLine() << "read failed";
      markStillReceiving(length + kPieceEnvelope);
      return silent("no picture piece");
    }
    offset += length;
    if (!appendPiece(reply, length, picture))
      return camera::fail(ResultKind::badReply, "picture piece at " + std::to_string(offset - length) +
                                                    " without its bytes");
    reportProgress("picture", picture.size(), total);
  }

  if (write == camera::PictureWrite::byCaller) return picture;
  if (camera::Result<> written = writePicture(camera::pictureFileName(number), picture); !written) {
    LogLine() << "write failed";
    return camera::failureOf(written);
  }
  return picture;
}
