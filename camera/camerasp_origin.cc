// CameraSp: the origin picture family. The camera answers capture, list,
// delete and picture-data commands at 0x06 to 0x09, or shifted by the
// extra-add value (modulo 256) for the models that number them otherwise.
// takePic runs the whole sequence with the plain codes.
#include <chrono>
#include <string>

#include "camera/bytes.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/picturerecords.h"
#include "camera/protocol.h"
#include "camera/replydata.h"

using camera::LogLine;

namespace {

using camera::command::kOriginCapture;
using camera::command::kOriginDelete;
using camera::command::kOriginList;
using camera::command::kOriginPictureData;
using camera::kAllOriginPictures;
constexpr size_t kRecordSize = std::tuple_size<OriginPicInfo>::value;
constexpr size_t kIdWidth = 1;
constexpr size_t kSizeAt = 7;

// Picture id, offset 0, then the whole size: one reply carries the picture.
camera::Bytes pictureDataRequest(uint8_t id, uint32_t size) {
  camera::Bytes data{id};
  camera::appendLe32(data, 0);
  camera::appendLe32(data, size);
  return data;
}

}  // namespace

bool CameraSp::originCapture() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  setReadWriteTimeouts(1000, 1000);
  Bytes reply;
  if (!pictureRequestReply(uint8_t(kOriginCapture + originPicCmdExtraAdd), {}, 512, 10, reply)) {
    LogLine() << "error in originCapture";
    return false;
  }
  return camera::resultCode(reply) == 0;
}

OriginPicList CameraSp::getOriginPicInfos() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  setReadWriteTimeouts(50, 50);
  Bytes reply;
  if (!pictureRequestReply(uint8_t(kOriginList + originPicCmdExtraAdd), {}, 1024, 200, reply)) {
    LogLine() << "error in getOriginPicInfos cmd 0x07  " << reply.size();
    return {};
  }
  return camera::takeRecords<kRecordSize>(reply, kIdWidth);
}

void CameraSp::getOriginTargetPic(uint8_t id, uint32_t size) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  Bytes frame;
  if (!transferPicture(uint8_t(kOriginPictureData + originPicCmdExtraAdd), pictureDataRequest(id, size), size, frame))
    return;
  if (camera::resultCode(frame) != 0) {
    LogLine() << "read result error";
    return;
  }
  LogLine() << "read over";
  writePictureFile(std::to_string(id) + ".jpg", frame, size);
}

bool CameraSp::delOriginPic(uint8_t id) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  Bytes reply;
  if (!pictureRequestReply(uint8_t(kOriginDelete + originPicCmdExtraAdd), {id}, 512, 10, reply)) {
    LogLine() << "error in delOriginPic deletepic";
    return false;
  }
  return camera::resultCode(reply) == 0;
}

bool CameraSp::takePic() {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  using std::chrono::seconds;
  setReadWriteTimeouts(1000, 1000);

  Bytes reply;
  if (!pictureRequestReply(kOriginDelete, {kAllOriginPictures}, 512, 10, reply)) {
    LogLine() << "error in takepic deletepic";
    return false;
  }
  LogLine() << "start of takepic delete result is:" << camera::resultText(camera::resultCode(reply));
  camera::pauseFor(seconds(1));

  if (!pictureRequestReply(kOriginCapture, {}, 100, 10, reply)) {
    LogLine() << "error in takepic cmd 0x06";
    return false;
  }
  if (camera::resultCode(reply) != 0) LogLine() << "error in takepic cmd 0x06 parse error";
  // Without the new picture's id there is no record to look for.
  const std::optional<uint8_t> newId = camera::replyDataByte(reply, 1);
  if (!newId) {
    LogLine() << "error in takepic cmd 0x06 no pic_id";
    return false;
  }
  const uint8_t id = *newId;
  LogLine() << "pic_id:" << int(id);

  LogLine() << "start sleeep for capture";
  camera::pauseFor(seconds(1));
  LogLine() << "end sleep for capture";

  sendPictureRequest(kOriginList, {}, "infos:");
  reply.clear();
  if (!checkData(reply, 1024, 10)) {
    LogLine() << "error in takepic cmd 0x07";
    return false;
  }
  // Without the record of the new picture there is no size to ask for.
  const OriginPicInfo *found = nullptr;
  OriginPicList list = camera::takeRecords<kRecordSize>(reply, kIdWidth);
  for (const auto &record : list) {
    if ((*record)[0] == id) {
      found = record.get();
      break;
    }
  }
  if (!found) {
    LogLine() << "error in takepic no record of pic_id:" << int(id);
    return false;
  }
  const uint8_t *sizeBytes = found->data() + kSizeAt;
  LogLine() << "size-trans:" << int(sizeBytes[0]) << "  " << int(sizeBytes[1]) << "  " << int(sizeBytes[2]) << "  "
            << int(sizeBytes[3]);
  const uint32_t size = camera::littleEndian(sizeBytes, 4);
  camera::pauseFor(seconds(1));

  // The picture is written whatever its result code says.
  Bytes frame;
  if (!transferPicture(kOriginPictureData, pictureDataRequest(id, size), size, frame)) return false;
  LogLine() << "read over";
  writePictureFile("a.jpg", frame, size);
  camera::pauseFor(seconds(1));

  if (!pictureRequestReply(kOriginDelete, {kAllOriginPictures}, 512, 10, reply)) {
    LogLine() << "error in takepic deletepic";
    return false;
  }
  LogLine() << "end of takepic result is:" << camera::resultText(camera::resultCode(reply));
  return true;
}
