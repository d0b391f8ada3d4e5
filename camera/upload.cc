#include "camera/upload.h"

#include <cstdio>
#include <optional>

#include "camera/cameralog.h"
#include "camera/md5.h"
#include "camera/protocol.h"
#include "camera/utf8file.h"

namespace camera {

// Fields in the order of RawUpload: the text for a file that cannot be
// opened; command, typed query;
// digest label; byte label, hexadecimal; drain before the byte lines;
// no-reply text; status lines and offset line; drain before each chunk;
// short-write line; end rule and its failure text.
const RawUpload kFirmwareUpload{
    "file cant open in firewareUpdate",
    command::kFirmwareQuery, false,
    "md5Value:",
    "cert:", false,
    true,
    "firewareupdate queryfireware cmd checkfailed",
    "fireware can update,offset is ", "fireware cant update", "fireware offset:",
    true,
    "warning:::::: writeLength:", "  targetGap:",
    RawUpload::End::none, "",
};

const RawUpload kAppUpload{
    "file cant open in appUpdate",
    command::kAppQuery, false,
    "md5Value2:",
    "every:", true,
    false,
    "appupdate queryCanUpdate checkfailed",
    "can update,offset is ", "cant update", "offset:",
    false,
    "Warning :write length !=targetGap  writeLength:", " targetgap:",
    RawUpload::End::statusFirst, "appupdate update-end failed",
};

// A model query with a non-zero status ends the update before the status
// line, so the model has no "cant update" line.
const RawUpload kModelUpload{
    "file cant open in appUpdate",
    command::kModelQuery, true,
    "md5Value2:",
    "every:", true,
    false,
    "updateModel queryModelInfo checkfailed",
    "can update2,offset is ", "", "offset:",
    true,
    "Warning :write length !=targetGap  writeLength:", " targetgap:",
    RawUpload::End::typeStatus, "modelupdate update-end failed2",
};

bool UploadFile::open(const std::string &path) {
  // Opened from the UTF-8 path as it is (UTF-16 on Windows).
  file_ = openUtf8File(path, "rb");
  if (!file_) return false;
  const std::optional<uint64_t> bytes = regularFileSize(file_.get());
  if (!bytes || *bytes > UINT32_MAX) return false;
  size_ = static_cast<uint32_t>(*bytes);
  position_ = 0;
  LogLine() << "fsize:" << size_;

  std::optional<std::string> text = md5HexOfFile(path);
  // The digest must be that of the bytes the size counts.
  if (!text || !keptItsSize()) return false;
  digestText = *text;
  digest = hexToBytes(digestText);
  return true;
}

bool UploadFile::read(uint32_t offset, uint32_t length, uint8_t *out) {
  if (!keptItsSize()) return false;
  if (offset != position_ && !seekFile(file_.get(), offset)) {
    LogLine() << "upload file cannot be read at offset:" << offset;
    return false;
  }
  const size_t got = std::fread(out, 1, length, file_.get());
  if (got != length) {
    position_ = UINT64_MAX;  // unknown: seek before any further read
    LogLine() << "upload file cannot be read at offset:" << offset + got << "  size:" << size_;
    return false;
  }
  position_ = uint64_t{offset} + length;
  if (offset == digestedUpTo_) {
    readDigest_.update(out, length);
    digestedUpTo_ = position_;
  }
  return true;
}

bool UploadFile::readUpTo(uint32_t offset) {
  uint8_t block[512];
  return forEachChunk(static_cast<uint32_t>(std::min<uint64_t>(digestedUpTo_, offset)), offset, sizeof block,
                      [&](uint32_t at, uint32_t length) { return read(at, length, block); });
}

bool UploadFile::readMatchesDigest() {
  if (digestedUpTo_ != size_) return false;
  const Md5Digest read = readDigest_.finish();
  if (Bytes(read.begin(), read.end()) == digest) return true;
  LogLine() << "upload file changed while it was sent: md5 " << toHex(read) << " of the bytes sent, " << digestText
            << " announced";
  return false;
}

bool UploadFile::keptItsSize() {
  const std::optional<uint64_t> now = regularFileSize(file_.get());
  if (now == uint64_t{size_}) return true;
  if (now)
    LogLine() << "upload file changed size from " << size_ << " to " << *now;
  else
    LogLine() << "upload file can no longer be read, size:" << size_;
  return false;
}

Bytes fileQueryData(bool typed, uint32_t size, const Bytes &digest, const std::string &name) {
  Bytes data;
  if (typed) data.push_back(kTypedQueryMark);
  appendLe32(data, size);
  data.insert(data.end(), digest.begin(), digest.end());
  if (typed) data.insert(data.end(), name.begin(), name.end());
  return data;
}

}  // namespace camera
