// CameraSp: the V1 picture family (commands 0xC6 to 0xC9): 16-bit picture
// ids, pictures named by id, date and group, 33-byte list records.
#include <chrono>
#include <string>

#include "camera/bytes.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"
#include "camera/protocol.h"

using camera::LogLine;

namespace {

using camera::command::kV1Capture;
using camera::command::kV1Delete;
using camera::command::kV1List;
using camera::command::kV1PictureData;
using camera::kAllV1Pictures;
constexpr size_t kRecordSize = camera::kV1Record.size;
constexpr size_t kIdWidth = camera::kV1Record.idWidth;


}  // namespace

camera::Result<> CameraSp::captureV1() {
  return guarded<camera::Done>("captureV1", [&]() -> camera::Result<> {
    // Its own read limit, as the origin capture's: what ran before does not decide it.
    setReadWriteTimeouts(limits.v1Capture);
    sendPictureRequest(kV1Capture, {}, nullptr);
    // The camera is given time to take the picture before its answer is read.
    if (!pauseUnlessStopped(limits.v1CaptureTime)) return stepFailed(camera::ResultKind::noAnswer, "capture");
    Bytes reply;
    if (!checkData(reply, limits.v1Capture)) {
      LogLine() << "error in captureV1";
      return noWholeReply("capture", reply);
    }
    return camera::codeResult(reply, "capture");
  });
}

camera::Result<PicInfoV1List> CameraSp::getPicInfosV1() {
  return guarded<PicInfoV1List>("getPicInfosV1", [&]() -> camera::Result<PicInfoV1List> {
    setReadWriteTimeouts(limits.v1List);
    Bytes reply;
    if (!pictureRequestReply(kV1List, {}, limits.v1List, reply)) {
      LogLine() << "error in getPicInfos cmd 0xc7  " << reply.size();
      return noWholeReply("picture list", reply);
    }
    return camera::takeRecords<kRecordSize>(reply, kIdWidth);
  });
}

camera::Result<CameraSp::Bytes> CameraSp::getTargetPicV1(uint16_t id, uint32_t size,
                                                         const std::optional<camera::Md5Digest> &digest,
                                                         camera::PictureWrite write) {
  return guarded<Bytes>("getTargetPicV1", [&]() -> camera::Result<Bytes> {
    Bytes request;
    camera::appendLe16(request, id);
    camera::appendLe32(request, 0);
    camera::appendLe32(request, size);
    Bytes frame;
    camera::Result<> transferred = transferPicture(kV1PictureData, request, size, frame);
    if (!transferred) return camera::failureOf(transferred);
    return acceptPicture(camera::pictureFileName(id), frame, size, digest, write);
  });
}

camera::Result<> CameraSp::delPicV1(uint16_t id, uint32_t date, uint8_t gid) {
  return guarded<camera::Done>("delPicV1", [&]() -> camera::Result<> {
    setReadWriteTimeouts(limits.pictureDelete);
    // All pictures: the id alone; one picture: id, date and group.
    Bytes request;
    camera::appendLe16(request, id);
    if (id != kAllV1Pictures) {
      camera::appendLe32(request, date);
      request.push_back(gid);
    }
    Bytes reply;
    if (!pictureRequestReply(kV1Delete, request, limits.pictureDelete, reply)) {
      LogLine() << "error in delPicV1 deletepic";
      return noWholeReply("delete", reply);
    }
    return camera::codeResult(reply, "delete");
  });
}
