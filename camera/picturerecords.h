// Pure pieces of the picture exchanges, shared by both picture families: the
// walk over the records of a list reply and the wait for a picture frame.
// No port here: the wait reads through the function it is given.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/bytes.h"
#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/md5.h"
#include "camera/operationlimits.h"
#include "camera/result.h"
#include "camera/replydata.h"

namespace camera {

// A list reply: header, the count byte, then the records.
constexpr size_t kRecordsStart = kFrameHeaderSize + 1;
// A picture reply: header, the result byte, then the picture bytes.
constexpr size_t kPictureStart = kFrameHeaderSize + 1;

// Where a picture-information record keeps what the tool reads besides its
// display fields; numbers little-endian.
struct RecordLayout {
  size_t size;     // bytes a record
  size_t idWidth;  // the picture id, at offset 0
  size_t sizeAt;   // the picture's size in bytes, 4 bytes
  size_t md5At;    // the picture's MD5 digest (an Md5Digest)
  size_t createTimeAt;  // when the camera took it, 4 bytes
};
// OriginPicInfo: id, trigger mode, trigger angle, creation time (4), size (4), MD5.
constexpr RecordLayout kOriginRecord{27, 1, 7, 11, 3};
// A V1 record also names the picture's date and group, which its delete and
// its action id take.
struct V1RecordLayout : RecordLayout {
  size_t dateAt;   // 4 bytes: the first part of the action id, no time
  size_t groupAt;  // 1 byte: the gid
};
// PicInfoV1: id (2), date (4), gid, trigger mode, trigger angle, creation
// time (4), size (4), MD5.
constexpr V1RecordLayout kV1Record{{33, 2, 13, 17, 9}, 2, 6};

// Data byte 0 of a complete reply: the result code (0 = success) of the
// capture, delete and picture-data replies. Nothing when the reply carries no
// data: the byte after its header is then the checksum, which must not pass
// for a result.
inline std::optional<uint8_t> resultCode(const Bytes &reply) { return replyDataByte(reply, 0); }

// A result code as the log lines show it.
inline std::string resultText(std::optional<uint8_t> code) { return code ? std::to_string(*code) : "none"; }

// The outcome of a capture or delete reply: ok for result code 0, refused
// for any other code or none.
inline Result<> codeResult(const Bytes &reply, const char *what) {
  const std::optional<uint8_t> code = resultCode(reply);
  if (code == 0) return Done{};
  return fail(ResultKind::refused, std::string(what) + " refused with result code " + resultText(code));
}

// Sleeps until a point of the steady clock, so early wake-ups do not shorten it.
void pauseFor(std::chrono::milliseconds duration);

// Offsets of the whole records of a list reply frame of frameSize bytes, from
// kRecordsStart in steps of recordSize. A record is taken only when it ends
// before the two checksum bytes: a trailing partial record is left out and
// never reaches into the checksum.
std::vector<size_t> recordOffsets(size_t frameSize, size_t recordSize);

// The records of a complete list reply frame, copied into owned blocks in
// reply order. Logs the lines the operator reads: "pic num:" with the count
// byte (which is only logged: records are found by position), then for each
// record "图片数据:" with its bytes and "pic id:" with its id of idWidth bytes.
template <size_t N>
std::vector<std::unique_ptr<std::array<uint8_t, N>>> takeRecords(const Bytes &frame, size_t idWidth) {
  // A reply without data holds no count byte (nor any record).
  LogLine() << "pic num:" << int(replyDataByte(frame, 0).value_or(0));
  std::vector<std::unique_ptr<std::array<uint8_t, N>>> records;
  for (size_t p : recordOffsets(frame.size(), N)) {
    auto record = std::make_unique<std::array<uint8_t, N>>();
    std::copy(frame.begin() + static_cast<std::ptrdiff_t>(p), frame.begin() + static_cast<std::ptrdiff_t>(p + N),
              record->begin());
    LogLine() << "图片数据:" << toHex(record->data(), N);
    uint32_t id = littleEndian(record->data(), idWidth);
    records.push_back(std::move(record));
    LogLine() << "pic id:" << id;
  }
  return records;
}

// Size of the frame that carries a picture of size bytes, in 64 bits so that a
// size near 4 GiB cannot wrap round to a small frame.
inline uint64_t pictureFrameSize(uint32_t size) { return uint64_t(size) + kPictureStart + 2; }

// Largest portion asked of the port at once.
constexpr size_t kPicturePortion = 512;

// Appends up to `most` bytes to the frame and returns how many came; waits a
// short while (it paces the wait) when nothing is there.
using PortionReader = std::function<size_t(Bytes &frame, size_t most)>;
using PictureProgress = std::function<void(uint64_t got, uint64_t want)>;

// Reads portions into frame until it holds want bytes (true), never more, and
// reports the progress after each portion that brought bytes. Gives up (false)
// when the first byte has not come within waits.firstByte, or later no byte
// for waits.silence, or at once when stopped() (if given) says so.
bool waitForPicture(Bytes &frame, uint64_t want, const PortionReader &readPortion,
                    const PictureProgress &progress, TransferWaits waits = OperationLimits{}.transfer,
                    const std::function<bool()> &stopped = nullptr);

}  // namespace camera
