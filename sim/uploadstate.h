// What the simulated camera holds of the files it is sent, and how it answers
// the uploads. Part of CameraState; tests read the received files back and
// set the answer fields through withState().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/simmd5.h"

namespace sim {

// One file the camera receives: known by its size and MD5, so a query for
// the same file resumes after what arrived and any other file starts over.
struct UploadStore {
  uint32_t size = 0;
  Md5Digest md5{};
  std::string name;            // model name, or the V1 file name
  std::vector<uint8_t> received;  // what arrived, from offset 0 on
  bool verified = false;       // complete, and its MD5 matched

  // The raw phase under way: bytes still expected, when the last came.
  size_t rawLeft = 0;
  std::chrono::steady_clock::time_point lastRawAt{};
};

// A camera that already holds the first `held` bytes of file.
UploadStore storeHolding(const std::vector<uint8_t> &file, size_t held, const std::string &name = {});

// An image the camera can run: once an upload of its kind ends verified with
// exactly these bytes, the camera reports this version from then on.
struct KnownImage {
  std::vector<uint8_t> bytes;  // empty: no image known
  std::string version;
};

struct UploadState {
  UploadStore firmware;
  UploadStore app;
  UploadStore model;
  UploadStore appV1;

  // Known images: the firmware's version is the system version; both
  // application images carry the application version; a model file's is the
  // whole model information. Another file, though verified, leaves the
  // version as it was.
  KnownImage firmwareImage;
  KnownImage appImage;
  KnownImage appV1Image;
  KnownImage modelImage;

  // Raw uploads (firmware, application, model).
  uint8_t queryStatus = 0x00;     // firmware and application; non-zero: the data is taken and dropped
  uint8_t modelQueryType = 0x01;  // data byte 0 of the model query reply (the tool wants 0x01)
  uint8_t modelQueryStatus = 0x00;
  int closingStatus = -1;         // status of the closing frame; -1: 0x00 when the MD5 matched, else 0x01
  bool closingFrame = true;       // false: no closing frame, but closingNoise bytes that start none
  size_t closingNoise = 0;
  std::optional<std::vector<uint8_t>> closingData;  // the closing frame carries these data bytes instead
  uint8_t modelType = 0x01;       // type byte of the model's closing frame
  int checkMs = 4500;             // asked for a file it holds whole, the camera checks it this long first
  int rawIdleMs = 5000;           // a raw transfer that pauses longer has ended; later bytes are frames again

  // V1 application update.
  uint8_t v1QueryStatus = 0x00;
  std::vector<uint8_t> v1QueryReply;  // non-empty: the query is answered with these data bytes
  int v1ReplyDelayMs = 0;         // the camera's time to answer a query or an end frame
  int v1RefuseChunks = 0;         // the next N data frames are refused (status 0x01), not stored
  int v1DropAcks = 0;             // the next N stored chunks go unacknowledged
  int v1StaleAcks = 0;            // the next N acknowledgements come after one naming another offset
  bool v1AnswerEnd = true;
  std::optional<std::vector<uint8_t>> v1EndReply;  // end frames are answered with these data bytes instead
  int v1PackageResult = -1;       // -1: 0 when the file is whole and its MD5 matched, else 2
};

}  // namespace sim
