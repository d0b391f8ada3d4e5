// What the four uploads have in common, apart from the port: the file, read
// as it is sent, and its digest, the query data, the chunk plan, and the table
// that tells the three raw uploads apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/bytes.h"
#include "camera/md5.h"
#include "camera/utf8file.h"

namespace camera {

// The file an upload sends, held open for the whole upload and read chunk by
// chunk as it is sent: no more of it is in memory than the chunk on its way,
// whatever its size. Its size is taken when it is opened; its MD5 both as text
// and as the 16 bytes the query carries.
class UploadFile {
 public:
  // Opens the file from its UTF-8 path (logging "fsize:" + size), then takes
  // its digest from the path again in 512-byte blocks. False when the file
  // cannot be opened or read, is no regular file, holds 4 GiB or more (sizes
  // travel in 32 bits), or changes size meanwhile.
  bool open(const std::string &path);

  uint32_t size() const { return size_; }

  // Reads the length bytes at offset into out. False, with a log line, when
  // the file no longer has the size it was opened with or cannot be read:
  // what the camera is sent is never anything but this file.
  bool read(uint32_t offset, uint32_t length, uint8_t *out);

  // The reads in file order from offset 0 are digested as they go: a resumed
  // upload first reads the part the camera already holds (readUpTo), so that
  // at the end the digest covers what the camera holds. True when every byte
  // was read in order and their digest is the one taken at open (and
  // announced to the camera): the file did not change while it was sent.
  bool readUpTo(uint32_t offset);
  bool readMatchesDigest();

  std::string digestText;
  Bytes digest;

 private:
  bool keptItsSize();

  Md5 readDigest_;
  uint64_t digestedUpTo_ = 0;

  FilePtr file_;
  uint32_t size_ = 0;
  uint64_t position_ = 0;  // where a read starts without a seek
};

// Query data: [0x01 when typed], size (4 bytes), digest (16 bytes), name bytes.
Bytes fileQueryData(bool typed, uint32_t size, const Bytes &digest, const std::string &name);

// Calls send(offset, length) for the chunks of at most limit bytes from `from`
// to `size`, in order, and stops at the first that returns false. Nothing is
// sent when from is not below size.
template <typename Send>
bool forEachChunk(uint32_t from, uint32_t size, uint32_t limit, Send send) {
  for (uint32_t at = from; at < size;) {
    const uint32_t length = std::min(limit, size - at);
    if (!send(at, length)) return false;
    at += length;
  }
  return true;
}

// The three raw uploads differ only in these texts, codes and rules.
struct RawUpload {
  enum class End {
    none,         // nothing follows the data
    statusFirst,  // a closing frame: data byte 0 = status
    typeStatus,   // a closing frame: data byte 0 = type, data byte 1 = status
  };

  const char *openFailure;  // logged, and the detail, when the file cannot be opened
  uint8_t command;
  bool typedQuery;  // 0x01 and the model name around size and digest
  const char *digestLabel;
  const char *byteLabel;
  bool hexBytes;  // byte lines in hexadecimal, else decimal
  bool drainBeforeByteLines;
  const char *noReply;
  const char *canUpdate;   // + offset
  const char *cantUpdate;  // a non-zero status; the data is sent anyway
  const char *offsetLine;  // + offset
  bool drainEachChunk;
  const char *shortWrite;     // + bytes written
  const char *shortWriteGap;  // + chunk size
  End end;
  const char *noEnd;
};

extern const RawUpload kFirmwareUpload;
extern const RawUpload kAppUpload;
extern const RawUpload kModelUpload;

}  // namespace camera
