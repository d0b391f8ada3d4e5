// CameraSp: the V1 picture family (commands 0xC6 to 0xC9): 16-bit picture
// ids, pictures named by id, date and group, 33-byte list records.
#include <chrono>
#include <string>

#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"

using camera::LogLine;

namespace {

constexpr uint8_t kCapture = 0xC6;
constexpr uint8_t kList = 0xC7;
constexpr uint8_t kDelete = 0xC8;
constexpr uint8_t kPictureData = 0xC9;
constexpr uint16_t kAllPictures = 0xFFFF;
constexpr size_t kRecordSize = camera::kV1Record.size;
constexpr size_t kIdWidth = camera::kV1Record.idWidth;

// The camera is given time to take the picture before its answer is read.
constexpr std::chrono::milliseconds kCaptureTime{500};

}  // namespace

bool CameraSp::captureV1() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  sendPictureRequest(kCapture, {}, nullptr);
  camera::pauseFor(kCaptureTime);
  Bytes reply;
  if (!checkData(reply, 512, 10)) {
    LogLine() << "error in captureV1";
    return false;
  }
  return camera::resultCode(reply) == 0;
}

PicInfoV1List CameraSp::getPicInfosV1() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  setReadWriteTimeouts(1000, 1000);
  port->flushInput();
  Bytes reply;
  if (!pictureRequestReply(kList, {}, 1024, 50, reply)) {
    LogLine() << "error in getPicInfos cmd 0xc7  " << reply.size();
    return {};
  }
  return camera::takeRecords<kRecordSize>(reply, kIdWidth);
}

void CameraSp::getTargetPicV1(uint16_t id, uint32_t size) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  const Bytes request{uint8_t(id), uint8_t(id >> 8), 0, 0, 0, 0,
                      uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  Bytes frame;
  if (!transferPicture(kPictureData, request, size, frame)) return;
  // The camera's result code does not stop the write: the file holds whatever
  // followed the result byte.
  LogLine() << "read over";
  writePictureFile(camera::pictureFileName(id), frame, size);
}

bool CameraSp::delPicV1(uint16_t id, uint32_t date, uint8_t gid) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  const Bytes request = id == kAllPictures
                            ? Bytes{0xFF, 0xFF}
                            : Bytes{uint8_t(id), uint8_t(id >> 8), uint8_t(date), uint8_t(date >> 8),
                                    uint8_t(date >> 16), uint8_t(date >> 24), gid};
  Bytes reply;
  if (!pictureRequestReply(kDelete, request, 512, 10, reply)) {
    LogLine() << "error in delPicV1 deletepic";
    return false;
  }
  return camera::resultCode(reply) == 0;
}
