#include "camera/upload.h"

#include "camera/cameralog.h"
#include "camera/md5.h"
#include "camera/protocol.h"
#include "camera/utf8file.h"

namespace camera {

// Fields in the order of RawUpload: raised text; command, typed query;
// digest label; byte label, hexadecimal; drain before the byte lines;
// no-reply text; status lines and offset line; drain before each chunk;
// short-write line; end rule, its attempts and its failure text.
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
    RawUpload::End::none, 0, "",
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
    RawUpload::End::statusFirst, 10, "appupdate update-end failed",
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
    RawUpload::End::typeStatus, 30, "modelupdate update-end failed2",
};

bool loadUploadFile(const std::string &path, UploadFile &file) {
  // Opened from the UTF-8 path as it is (UTF-16 on Windows); a directory
  // cannot be read. Sizes travel in 32 bits.
  if (!readWholeFile(path, file.contents)) return false;
  if (file.contents.size() > UINT32_MAX) {
    file.contents.clear();
    return false;
  }
  LogLine() << "fsize:" << file.contents.size();

  std::optional<std::string> digest = md5HexOfFile(path);
  if (!digest) return false;
  file.digestText = *digest;
  file.digest = hexToBytes(file.digestText);
  return true;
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
