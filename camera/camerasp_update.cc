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

camera::Result<> CameraSp::firewareUpdate() {
  return guarded<camera::Done>("firewareUpdate", [&] { return rawUpload(camera::kFirmwareUpload, firewareFilePath, std::string()); });
}

camera::Result<> CameraSp::appUpdate() {
  return guarded<camera::Done>("appUpdate", [&] { return rawUpload(camera::kAppUpload, appFilePath, std::string()); });
}

camera::Result<> CameraSp::modelUpdate() {
  return guarded<camera::Done>("modelUpdate", [&] { return rawUpload(camera::kModelUpload, modelPath, modelName); });
}

// True when the query reply's data byte 0 (the status) is 0x00; offset gets
// data bytes 1 to 4. A reply too short to hold them is no permission.
bool CameraSp::appCanUpdate(const Bytes &reply, uint32_t &offset) {
  const std::optional<uint32_t> resume = camera::replyDataLe32(reply, 1);
  if (!resume) return false;
  offset = *resume;
  return camera::replyDataByte(reply, 0) == camera::kStatusOk;
}

namespace {

// The file changed while it was sent (its size, its bytes, or it can no
// longer be read): the camera holds what is not the announced file.
camera::Failure fileChanged(const char *detail) {
  return camera::fail(camera::ResultKind::fileError, detail, camera::text(camera::TextId::fileChangedDuringUpload));
}

}  // namespace

camera::Result<> CameraSp::rawUpload(const RawUpload &kind, const std::string &path, const std::string &name) {
  UploadFile file;
  if (!file.open(path)) {
    LogLine() << kind.openFailure;
    return camera::fail(camera::ResultKind::fileError, kind.openFailure);
  }
  setReadWriteTimeouts(limits.uploadQuery);
  LogLine() << kind.digestLabel << file.digestText;

  const camera::Result<uint32_t> offset = rawUploadQuery(kind, file, name);
  // What came during the wait goes before the raw data; with none left to
  // send, the camera's closing frame may already be in the input.
  if (offset && *offset < file.size()) port->discardInput();
  const camera::Result<> sent = offset ? sendRawChunks(kind, file, *offset) : camera::failureOf(offset);
  // Once the query is out the camera may be in raw receive: a retry at once
  // would be taken as file data.
  if (!sent && stopped()) keepQuietForRawReceive();
  if (!sent) return sent;
  // The closing frame is read in any case, so that it does not land in the
  // next exchange; a file that changed under the upload fails it whatever
  // the camera says, since the camera holds bytes that are not its digest's.
  const camera::Result<> ended = rawUploadEnd(kind);
  if (!file.readMatchesDigest()) return fileChanged("the bytes sent are not those of the digest announced");
  return ended;
}

// Asks the camera whether it takes this file and from which offset. A
// failure when it does not answer, refuses a model, or names an offset past
// the end (that belongs to another file than ours).
camera::Result<uint32_t> CameraSp::rawUploadQuery(const RawUpload &kind, const UploadFile &file,
                                                  const std::string &name) {
  using camera::ResultKind;
  Bytes query = frameFor(kind.command, camera::fileQueryData(kind.typedQuery, file.size(), file.digest, name));
  if (kind.drainBeforeByteLines) port->flush();
  for (uint8_t byte : query) {
    if (kind.hexBytes)
      LogLine(camera::LineKind::perByte) << kind.byteLabel << std::hex << int(byte);
    else
      LogLine(camera::LineKind::perByte) << kind.byteLabel << int(byte);
  }
  sendFrame(query, !kind.drainBeforeByteLines);

  Bytes reply;
  if (!checkData(reply, limits.uploadQuery)) {
    LogLine() << kind.noReply;
    return noWholeReply("upload query", reply);
  }
  // Status and offset must be inside the frame, not read from its checksum.
  const std::optional<uint32_t> resume = camera::replyDataLe32(reply, kind.typedQuery ? 2 : 1);
  if (!resume) {
    LogLine() << "query reply too short, size:" << reply.size();
    return camera::fail(ResultKind::badReply, "query reply too short, size:" + std::to_string(reply.size()));
  }
  if (!pauseUnlessStopped(limits.uploadPrepare)) return camera::fail(ResultKind::stopped, "upload stopped");

  uint32_t offset = 0;
  bool canUpdate = false;
  if (kind.typedQuery) {
    const uint8_t type = *camera::replyDataByte(reply, 0), status = *camera::replyDataByte(reply, 1);
    if (type != camera::kTypedQueryMark || status != camera::kStatusOk) {
      LogLine() << "cant update:" << int(status) << "  " << int(type);
      return camera::fail(ResultKind::refused,
                          "cant update:" + std::to_string(status) + "  " + std::to_string(type));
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
    return camera::fail(ResultKind::badReply, "resume offset " + std::to_string(offset) + " beyond the file of " +
                                                  std::to_string(file.size()) + " bytes");
  }
  return offset;
}

// A file that changes size or cannot be read ends the data where it stands:
// the camera is sent nothing but this file's bytes, and keeps what it has for
// the next call, which the line kept quiet lets start as a query.
camera::Result<> CameraSp::sendRawChunks(const RawUpload &kind, UploadFile &file, uint32_t offset) {
  const uint32_t size = file.size();
  // What the camera already holds is read too: the digest of the file as
  // it was sent covers it.
  if (!file.readUpTo(offset)) {
    keepQuietForRawReceive();
    return fileChanged("the upload file could not be read again up to the resume offset");
  }
  reportProgress("upload", offset, size, true);
  uint8_t chunk[kRawChunk];
  camera::Failure failure;
  LastUploadPosition last{*this, offset, size};
  const bool sent = camera::forEachChunk(offset, size, kRawChunk, [&](uint32_t at, uint32_t length) {
    if (stopped()) {
      failure = camera::fail(camera::ResultKind::stopped, "upload stopped");
      return false;
    }
    if (!file.read(at, length, chunk)) {
      keepQuietForRawReceive();
      failure = fileChanged("the upload file changed size or could not be read");
      return false;
    }
    if (kind.drainEachChunk) port->flush();
    if (!writeWhole(chunk, length, kind)) {
      failure = camera::fail(camera::ResultKind::noAnswer, "the camera stopped reading the upload");
      return false;
    }
    std::this_thread::sleep_for(limits.rawChunkPause);
    last.reached = at + length;
    reportProgress("upload", last.reached, size);
    return true;
  });
  if (!sent) return failure;
  return camera::Done{};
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

camera::Result<> CameraSp::rawUploadEnd(const RawUpload &kind) {
  using camera::ResultKind;
  if (kind.end == RawUpload::End::none) return camera::Done{};
  Bytes reply;
  const int32_t endAttempts =
      kind.end == RawUpload::End::typeStatus ? limits.modelEndAttempts : limits.appEndAttempts;
  if (!checkData(reply, limits.uploadQuery.readSize, endAttempts)) {
    LogLine() << kind.noEnd;
    return noWholeReply("upload end", reply);
  }
  const bool typed = kind.end == RawUpload::End::typeStatus;
  const std::optional<uint8_t> first = camera::replyDataByte(reply, 0), second = camera::replyDataByte(reply, 1);
  if (!first || (typed && !second)) {
    LogLine() << "end reply too short, size:" << reply.size();
    return camera::fail(ResultKind::badReply, "end reply too short, size:" + std::to_string(reply.size()));
  }
  const uint8_t status = typed ? *second : *first;
  if (typed) LogLine() << "update end-result:" << int(*second) << "  type:" << static_cast<char>(*first);
  if (status != camera::kStatusOk)
    return camera::fail(ResultKind::refused, "the camera ended the upload with status " + std::to_string(status));
  return camera::Done{};
}
