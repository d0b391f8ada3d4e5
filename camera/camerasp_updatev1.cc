// CameraSp: the V1 application update. Framed instead of raw: a query
// (0x1D) that names the file and asks for the resume offset, data frames
// (0x1E: offset, length, at most 1024 bytes) each acknowledged by the camera,
// and end frames (0x1E with length 0) whose replies carry the package result.
#include <chrono>
#include <optional>
#include <thread>

#include "camera/bytes.h"
#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"
#include "camera/replydata.h"
#include "camera/upload.h"

using camera::LogLine;
using camera::UploadFile;

namespace {

using camera::command::kV1AppData;
using camera::command::kV1AppQuery;
constexpr uint32_t kChunk = 1024;
constexpr int kResends = 3;
// Late acknowledgements of earlier sends (this chunk's and the one before's)
// are skipped; a camera that sends more than these is not answering.
constexpr int kStaleAcksPerSend = 2 * (kResends + 1);

}  // namespace

camera::Result<> CameraSp::appUpdateV1(const std::string &fileName, const std::string &path) {
  return guarded<camera::Done>("appUpdateV1", [&]() -> camera::Result<> {
    UploadFile file;
    if (!file.open(path)) {
      LogLine() << "appupdate2 file cant open";
      return camera::fail(camera::ResultKind::fileError, "appupdate2 file cant open");
    }
    const uint32_t size = file.size();
    setReadWriteTimeouts(limits.v1UploadQuery);
    std::optional<uint32_t> offset = queryV1(file, fileName);
    if (!offset) return stepFailed(camera::ResultKind::noAnswer, "upload query not answered or refused");
    // Also when the camera holds the whole file already: it is told where the data stands.
    reportProgress("upload", *offset, size);
    setReadWriteTimeouts(limits.v1UploadData);

    if (*offset < size) {
      if (!sendChunksV1(file, *offset)) return stepFailed(camera::ResultKind::noAnswer, "upload data not taken");
      offset = size;
    }
    file = UploadFile();
    LogLine() << "after data-send";
    if (!finishV1(*offset, size)) return stepFailed(camera::ResultKind::refused, "upload end refused");
    return camera::Done{};
  });
}

// The query passes: the camera is asked five times and the last answer counts.
// The resume offset when the camera can update; nothing otherwise.
std::optional<uint32_t> CameraSp::queryV1(const UploadFile &file, const std::string &fileName) {
  const Bytes query = frameFor(kV1AppQuery, camera::fileQueryData(true, file.size(), file.digest, fileName));
  LogLine() << "1D cmd:" << camera::toHex(query.data(), query.size());

  Bytes reply;
  for (int pass = 1; pass <= limits.v1QueryPasses; ++pass) {
    sendFrame(query, true);
    reply.clear();
    if (checkData(reply, limits.v1UploadQuery)) continue;
    LogLine() << "appupdateV1 queryCanUpdate checkfailed";
    if (pass == limits.v1QueryPasses || !pauseUnlessStopped(limits.v1QueryPassPause)) return std::nullopt;
  }

  if (!pauseUnlessStopped(limits.v1AfterQuery)) return std::nullopt;
  // Data byte 0 is not read; status and offset must be inside the frame, not
  // read from its checksum.
  const std::optional<uint32_t> offset = camera::replyDataLe32(reply, 2);
  if (!offset) return std::nullopt;
  if (camera::replyDataByte(reply, 1) != camera::kStatusOk) {
    LogLine() << "cant update";
    return std::nullopt;
  }
  LogLine() << "can update,offset is " << *offset;
  port->discardInput();
  return offset;
}

// The end passes, once the camera holds the whole file (offset == size):
// every pass runs, whatever the replies say, and the last answer counts.
bool CameraSp::finishV1(uint32_t offset, uint32_t size) {
  int packageResult = -1;
  if (offset == size) {
    LogLine() << "after data-send2";
    Bytes endData;
    camera::appendLe32(endData, size);
    camera::appendLe32(endData, 0);
    const Bytes end = frameFor(kV1AppData, endData);
    for (int pass = 0; pass < limits.v1EndPasses && !stopped(); ++pass) {
      sendFrame(end, true);
      Bytes result;
      const std::optional<uint8_t> packaged =
          checkData(result, limits.v1UploadData.readSize, limits.v1EndAttempts) ? camera::replyDataByte(result, 0) : std::nullopt;
      if (!packaged) {
        LogLine() << "continue last cmd";
        continue;
      }
      packageResult = *packaged;
      LogLine() << "now packageResult:" << packageResult;
    }
  }

  LogLine() << "after data-send3";
  if (stopped()) return false;
  if (packageResult != 0 && packageResult != 1) return false;
  LogLine() << "packageResult:" << packageResult;
  return true;
}

// From the resume offset to the end, one data frame per chunk, each sent
// until the camera acknowledges it as stored. The camera keeps each chunk at
// its offset, so a failure here leaves what was acknowledged for the next call.
bool CameraSp::sendChunksV1(UploadFile &file, uint32_t offset) {
  const uint32_t size = file.size();
  if (!pauseUnlessStopped(limits.v1BeforeFirstChunk)) return false;
  Bytes data;
  data.reserve(8 + kChunk);
  LastUploadPosition last{*this, offset, size};
  return camera::forEachChunk(offset, size, kChunk, [&](uint32_t at, uint32_t length) {
    LogLine() << "data offset:" << at;
    data.clear();
    camera::appendLe32(data, at);
    camera::appendLe32(data, length);
    data.resize(data.size() + length);
    // A file that changed size or cannot be read: the chunks acknowledged so
    // far stay with the camera for the next call.
    if (!file.read(at, length, data.data() + data.size() - length)) return false;
    const Bytes frame = frameFor(kV1AppData, data);
    for (int send = 0; send <= kResends && !stopped(); ++send) {
      if (send > 0) LogLine() << "resend offset:" << at;
      port->flush();
      // A frame the camera does not take: the application's short-write line.
      if (!writeWhole(frame.data(), frame.size(), camera::kAppUpload)) return false;
      if (chunkStoredV1(at)) {
        last.reached = at + length;
        reportProgress("upload", last.reached, size);
        return true;
      }
    }
    LogLine() << "data send failed, offset:" << at;
    return false;
  });
}

// One acknowledgement for the chunk at offset: true when the camera reports it
// stored; false when it refuses it or no acknowledgement comes.
bool CameraSp::chunkStoredV1(uint32_t offset) {
  for (int stale = 0; stale <= kStaleAcksPerSend; ++stale) {
    Bytes ack;
    if (!checkData(ack, limits.v1UploadData)) return false;
    const std::optional<uint32_t> named = camera::replyDataLe32(ack, 1);
    if (!named) return false;
    if (*named == offset) return camera::replyDataByte(ack, 0) == camera::kStatusOk;
    LogLine() << "stale ack offset:" << *named;
  }
  return false;
}
