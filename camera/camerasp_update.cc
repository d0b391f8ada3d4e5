// CameraSp: the raw uploads (system firmware, application, model file).
//
// One procedure serves all three: open the file, ask the camera with a query
// frame whether it takes this file (size and MD5) and from which offset, then
// stream the rest as raw bytes in chunks of at most 512, each read from the
// file as it goes out, and read the closing frame where the kind has one. The
// camera keeps what it received, so a transfer cut anywhere resumes at the
// next call.
#include <chrono>
#include <ios>
#include <optional>
#include <thread>

#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"
#include "camera/replydata.h"
#include "camera/upload.h"

using camera::LogLine;
using camera::RawUpload;
using camera::UploadFile;

namespace {

constexpr uint32_t kRawChunk = 512;

}  // namespace

void CameraSp::setFirewareFilePath(const std::string &path) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  firewareFilePath = path;
}

void CameraSp::setAppFilePath(const std::string &path) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  appFilePath = path;
}

void CameraSp::setModelNameAndPath(const std::string &name, const std::string &path) {
  std::lock_guard<std::recursive_mutex> hold(operationMutex);
  modelName = name;
  modelPath = path;
}

bool CameraSp::firewareUpdate() {
  OperationScope scope(*this, "firewareUpdate");
  return rawUpload(camera::kFirmwareUpload, firewareFilePath, std::string());
}

bool CameraSp::appUpdate() {
  OperationScope scope(*this, "appUpdate");
  return rawUpload(camera::kAppUpload, appFilePath, std::string());
}

bool CameraSp::modelUpdate() {
  OperationScope scope(*this, "modelUpdate");
  return rawUpload(camera::kModelUpload, modelPath, modelName);
}

// True when the query reply's data byte 0 (the status) is 0x00; offset gets
// data bytes 1 to 4. A reply too short to hold them is no permission.
bool CameraSp::appCanUpdate(const Bytes &reply, uint32_t &offset) {
  const std::optional<uint32_t> resume = camera::replyDataLe32(reply, 1);
  if (!resume) return false;
  offset = *resume;
  return camera::replyDataByte(reply, 0) == camera::kStatusOk;
}

bool CameraSp::rawUpload(const RawUpload &kind, const std::string &path, const std::string &name) {
  UploadFile file;
  if (!file.open(path)) throw kind.openFailure;
  setReadWriteTimeouts(limits.uploadQuery);
  LogLine() << kind.digestLabel << file.digestText;

  const std::optional<uint32_t> offset = rawUploadQuery(kind, file, name);
  // What came during the wait goes before the raw data; with none left to
  // send, the camera's closing frame may already be in the input.
  if (offset && *offset < file.size()) port->discardInput();
  const bool sent = offset && sendRawChunks(kind, file, *offset);
  // Once the query is out the camera may be in raw receive: a retry at once
  // would be taken as file data.
  if (!sent && stopped()) keepQuietForRawReceive();
  if (!sent) return false;
  // The closing frame is read in any case, so that it does not land in the
  // next exchange; a file that changed under the upload fails it whatever
  // the camera says, since the camera holds bytes that are not its digest's.
  const bool ended = rawUploadEnd(kind);
  return file.readMatchesDigest() && ended;
}

// Asks the camera whether it takes this file and from which offset. Nothing
// when it does not answer, refuses a model, or names an offset past the end
// (that belongs to another file than ours).
std::optional<uint32_t> CameraSp::rawUploadQuery(const RawUpload &kind, const UploadFile &file,
                                                 const std::string &name) {
  Bytes query = frameFor(kind.command, camera::fileQueryData(kind.typedQuery, file.size(), file.digest, name));
  if (kind.drainBeforeByteLines) port->flush();
  for (uint8_t byte : query) {
    if (kind.hexBytes)
      LogLine() << kind.byteLabel << std::hex << int(byte);
    else
      LogLine() << kind.byteLabel << int(byte);
  }
  sendFrame(query, !kind.drainBeforeByteLines);

  Bytes reply;
  if (!checkData(reply, limits.uploadQuery)) {
    LogLine() << kind.noReply;
    return std::nullopt;
  }
  // Status and offset must be inside the frame, not read from its checksum.
  const std::optional<uint32_t> resume = camera::replyDataLe32(reply, kind.typedQuery ? 2 : 1);
  if (!resume) {
    LogLine() << "query reply too short, size:" << reply.size();
    return std::nullopt;
  }
  if (!pauseUnlessStopped(limits.uploadPrepare)) return std::nullopt;

  uint32_t offset = 0;
  bool canUpdate = false;
  if (kind.typedQuery) {
    const uint8_t type = *camera::replyDataByte(reply, 0), status = *camera::replyDataByte(reply, 1);
    if (type != camera::kTypedQueryMark || status != camera::kStatusOk) {
      LogLine() << "cant update:" << int(status) << "  " << int(type);
      return std::nullopt;
    }
    offset = *resume;
    canUpdate = true;
  } else {
    canUpdate = appCanUpdate(reply, offset);
  }
  if (canUpdate)
    LogLine() << kind.canUpdate << offset;
  else
    LogLine() << kind.cantUpdate;
  LogLine() << kind.offsetLine << offset;
  if (offset > file.size()) {
    LogLine() << "offset beyond the file, size:" << file.size();
    return std::nullopt;
  }
  return offset;
}

// A file that changes size or cannot be read ends the data where it stands:
// the camera is sent nothing but this file's bytes, and keeps what it has for
// the next call, which the line kept quiet lets start as a query.
bool CameraSp::sendRawChunks(const RawUpload &kind, UploadFile &file, uint32_t offset) {
  const uint32_t size = file.size();
  // What the camera already holds is read too: the digest of the file as
  // it was sent covers it.
  if (!file.readUpTo(offset)) {
    keepQuietForRawReceive();
    return false;
  }
  reportProgress("upload", offset, size);
  uint8_t chunk[kRawChunk];
  return camera::forEachChunk(offset, size, kRawChunk, [&](uint32_t at, uint32_t length) {
    if (stopped()) return false;
    if (!file.read(at, length, chunk)) {
      keepQuietForRawReceive();
      return false;
    }
    if (kind.drainEachChunk) port->flush();
    if (!writeWhole(chunk, length, kind)) return false;
    std::this_thread::sleep_for(limits.rawChunkPause);
    reportProgress("upload", at + length, size);
    return true;
  });
}

bool CameraSp::writeWhole(const uint8_t *data, size_t size, const RawUpload &lines) {
  size_t written = 0;
  while (written < size) {
    const size_t step = port->write(data + written, size - written);
    if (step == 0) {
      // Nothing went out within the write limit: the camera stopped reading.
      LogLine() << lines.shortWrite << written << lines.shortWriteGap << size;
      return false;
    }
    written += step;
  }
  return true;
}

bool CameraSp::rawUploadEnd(const RawUpload &kind) {
  if (kind.end == RawUpload::End::none) return true;
  Bytes reply;
  const int32_t endAttempts =
      kind.end == RawUpload::End::typeStatus ? limits.modelEndAttempts : limits.appEndAttempts;
  if (!checkData(reply, limits.uploadQuery.readSize, endAttempts)) {
    LogLine() << kind.noEnd;
    return false;
  }
  const bool typed = kind.end == RawUpload::End::typeStatus;
  const std::optional<uint8_t> first = camera::replyDataByte(reply, 0), second = camera::replyDataByte(reply, 1);
  if (!first || (typed && !second)) {
    LogLine() << "end reply too short, size:" << reply.size();
    return false;
  }
  if (!typed) return *first == camera::kStatusOk;
  LogLine() << "update end-result:" << int(*second) << "  type:" << static_cast<char>(*first);
  return *second == camera::kStatusOk;
}
