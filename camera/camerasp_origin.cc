// CameraSp: the origin picture family. The camera answers capture, list,
// delete and picture-data commands at 0x06 to 0x09, or shifted by the
// extra-add value (modulo 256) for the models that number them otherwise.
// takePic runs the whole sequence with the plain codes.
#include <algorithm>
#include <chrono>
#include <string>

#include "camera/bytes.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"
#include "camera/protocol.h"
#include "camera/replydata.h"

using camera::LogLine;
using camera::codeResult;

namespace {

using camera::command::kOriginCapture;
using camera::command::kOriginDelete;
using camera::command::kOriginList;
using camera::command::kOriginPictureData;
using camera::kAllOriginPictures;
constexpr size_t kRecordSize = camera::kOriginRecord.size;
constexpr size_t kIdWidth = camera::kOriginRecord.idWidth;
constexpr size_t kSizeAt = camera::kOriginRecord.sizeAt;

// Picture id, offset 0, then the whole size: one reply carries the picture.
camera::Bytes pictureDataRequest(uint8_t id, uint32_t size) {
  camera::Bytes data{id};
  camera::appendLe32(data, 0);
  camera::appendLe32(data, size);
  return data;
}

}  // namespace

camera::Result<> CameraSp::originCapture() {
  return guarded<camera::Done>("originCapture", [&]() -> camera::Result<> {
    setReadWriteTimeouts(limits.originCapture);
    Bytes reply;
    if (!pictureRequestReply(uint8_t(kOriginCapture + originPicCmdExtraAdd), {}, limits.originCapture, reply)) {
      LogLine() << "error in originCapture";
      return noWholeReply("capture", reply);
    }
    return codeResult(reply, "capture");
  });
}

camera::Result<OriginPicList> CameraSp::getOriginPicInfos() {
  return guarded<OriginPicList>("getOriginPicInfos", [&]() -> camera::Result<OriginPicList> {
    setReadWriteTimeouts(limits.originList);
    Bytes reply;
    if (!pictureRequestReply(uint8_t(kOriginList + originPicCmdExtraAdd), {}, limits.originList, reply)) {
      LogLine() << "error in getOriginPicInfos cmd 0x07  " << reply.size();
      return noWholeReply("picture list", reply);
    }
    return camera::takeRecords<kRecordSize>(reply, kIdWidth);
  });
}

camera::Result<CameraSp::Bytes> CameraSp::getOriginTargetPic(uint8_t id, uint32_t size,
                                                             const std::optional<camera::Md5Digest> &digest,
                                                             camera::PictureWrite write) {
  return guarded<Bytes>("getOriginTargetPic", [&]() -> camera::Result<Bytes> {
    Bytes frame;
    camera::Result<> transferred = transferPicture(uint8_t(kOriginPictureData + originPicCmdExtraAdd),
                                                   pictureDataRequest(id, size), size, frame);
    if (!transferred) return camera::failureOf(transferred);
    return acceptPicture(camera::pictureFileName(id), frame, size, digest, write);
  });
}

camera::Result<> CameraSp::delOriginPic(uint8_t id) {
  return guarded<camera::Done>("delOriginPic", [&]() -> camera::Result<> {
    // Its own read limit, as the capture's: what ran before does not decide it.
    setReadWriteTimeouts(limits.pictureDelete);
    Bytes reply;
    if (!pictureRequestReply(uint8_t(kOriginDelete + originPicCmdExtraAdd), {id}, limits.pictureDelete, reply)) {
      LogLine() << "error in delOriginPic deletepic";
      return noWholeReply("delete", reply);
    }
    return codeResult(reply, "delete");
  });
}

// Delete all, capture, find the new picture's record, fetch it as "a.jpg",
// delete all again: each step, and each pause between them, ends the
// sequence with a failure when it fails or the operation is stopped.
camera::Result<> CameraSp::takePic() {
  return guarded<camera::Done>("takePic", [&]() -> camera::Result<> {
    setReadWriteTimeouts(limits.takePicStep);
    const std::chrono::milliseconds pause = limits.takePicPause;
    auto failed = [this](const char *step) { return stepFailed(camera::ResultKind::noAnswer, step); };

    if (!takePicDeleteAll("start of takepic delete result is:") || !pauseUnlessStopped(pause))
      return failed("take picture: first delete");
    const std::optional<uint8_t> id = takePicCapture();
    if (!id) return failed("take picture: capture");
    LogLine() << "start sleeep for capture";
    if (!pauseUnlessStopped(pause)) return failed("take picture: capture");
    LogLine() << "end sleep for capture";
    const std::optional<uint32_t> size = takePicRecordSize(*id);
    if (!size || !pauseUnlessStopped(pause)) return failed("take picture: list");
    if (camera::Result<> fetched = takePicFetch(*id, *size); !fetched) return fetched;
    if (!pauseUnlessStopped(pause)) return failed("take picture: fetch");
    if (!takePicDeleteAll("end of takepic result is:")) return failed("take picture: last delete");
    return camera::Done{};
  });
}

// Any result code goes on: it is only logged after resultLine.
bool CameraSp::takePicDeleteAll(const char *resultLine) {
  Bytes reply;
  if (!pictureRequestReply(kOriginDelete, {kAllOriginPictures}, limits.takePicStep, reply)) {
    LogLine() << "error in takepic deletepic";
    return false;
  }
  LogLine() << resultLine << camera::resultText(camera::resultCode(reply));
  return true;
}

// The new picture's id; a refused capture goes on (the camera may still
// report an id). Without an id there is no record to look for.
std::optional<uint8_t> CameraSp::takePicCapture() {
  Bytes reply;
  if (!pictureRequestReply(kOriginCapture, {}, limits.takePicCapture, reply)) {
    LogLine() << "error in takepic cmd 0x06";
    return std::nullopt;
  }
  if (camera::resultCode(reply) != 0) LogLine() << "error in takepic cmd 0x06 parse error";
  const std::optional<uint8_t> id = camera::replyDataByte(reply, 1);
  if (!id) {
    LogLine() << "error in takepic cmd 0x06 no pic_id";
    return std::nullopt;
  }
  LogLine() << "pic_id:" << int(*id);
  return id;
}

// The size listed in the record of picture id; without that record there is
// no size to ask for.
std::optional<uint32_t> CameraSp::takePicRecordSize(uint8_t id) {
  sendPictureRequest(kOriginList, {}, "infos:");
  Bytes reply;
  if (!checkData(reply, limits.takePicList)) {
    LogLine() << "error in takepic cmd 0x07";
    return std::nullopt;
  }
  OriginPicList list = camera::takeRecords<kRecordSize>(reply, kIdWidth);
  auto found = std::find_if(list.begin(), list.end(), [id](const auto &record) { return (*record)[0] == id; });
  if (found == list.end()) {
    LogLine() << "error in takepic no record of pic_id:" << int(id);
    return std::nullopt;
  }
  const uint8_t *sizeBytes = (*found)->data() + kSizeAt;
  LogLine() << "size-trans:" << int(sizeBytes[0]) << "  " << int(sizeBytes[1]) << "  " << int(sizeBytes[2]) << "  "
            << int(sizeBytes[3]);
  return camera::littleEndian(sizeBytes, 4);
}

camera::Result<> CameraSp::takePicFetch(uint8_t id, uint32_t size) {
  Bytes frame;
  if (camera::Result<> transferred =
          transferPicture(kOriginPictureData, pictureDataRequest(id, size), size, frame);
      !transferred)
    return transferred;
  camera::Result<Bytes> accepted =
      acceptPicture(camera::kTakePicFileName, frame, size, std::nullopt, camera::PictureWrite::byTransfer);
  if (!accepted) return camera::failureOf(accepted);
  return camera::Done{};
}
