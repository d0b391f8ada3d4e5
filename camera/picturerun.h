// One take-picture run of the origin or V1 picture family: clear the camera's
// pictures, capture, list, pick the record, fetch it. One runner, with the
// pacing of the camera's limits table, for every front end (the main window
// and camera-cli); each step is one or two exchanges. Qt-free.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "camera/md5.h"
#include "camera/picturefile.h"
#include "camera/result.h"
#include "camera/runstop.h"

class CameraSp;

namespace camera {

// The Kolva camera's picture is always fetched as number 1.
constexpr uint8_t kKolvaPictureNumber = 1;

// The picture a run fetches: its id, its size in bytes and its digest, as
// its list record names them.
struct ListedPicture {
  int32_t number;
  uint32_t size;
  Md5Digest md5;
};

// The steps of one family, each with the result of its camera operations.
struct PictureRunSteps {
  Result<> (*clear)(CameraSp &camera);
  Result<> (*capture)(CameraSp &camera);
  // Lists, once more when the list is empty, and picks the picture the
  // capture made; refused when the camera lists no picture, the list's own
  // failure when it fails.
  Result<ListedPicture> (*pick)(CameraSp &camera);
  // The picture's bytes, checked against its record's digest and stored in
  // pictureFileName(number) by the transfer or by the caller (write); on
  // failure an older file stays as it was.
  Result<std::vector<uint8_t>> (*fetch)(CameraSp &camera, const ListedPicture &picture, PictureWrite write);
};

// One-byte ids; the clear deletes all pictures, so the first record is the
// picture just taken.
extern const PictureRunSteps kOriginPictureRun;
// Ids of two bytes (they grow past 255); the clear deletes picture 255 only,
// so older pictures stay listed: the pick is the record with the latest
// creation time, and of those the highest id.
extern const PictureRunSteps kV1PictureRun;

// The steps after the clear, as the run starts each, and the capture's end.
enum class PictureRunStep { capture, captured, list, fetch };

struct PictureRunResult {
  Result<> cleared;
  // The run goes on after a failed capture: a picture taken anyway is listed.
  Result<> captured;
  // The record fetched, once the run came to the fetch.
  std::optional<ListedPicture> fetched;
  // The picture's bytes, or what ended the run (the clear's, the list's or
  // the fetch's failure, or stopped).
  Result<std::vector<uint8_t>> picture;
};

// Told what the run found so far (once captured, the capture's result; at the
// fetch, the record it fetches).
using PictureRunTold = std::function<void(PictureRunStep step, const PictureRunResult &sofar)>;

// Runs steps on camera: the capture captureAfterClear after the clear, the
// list listAfterClear after it, the fetch on the next fetchPass after the
// list, fetchAfterPass into it (the camera's limits). A request of stop ends
// the run before its next step, and its pauses at once. told, when set, is
// called on this thread.
PictureRunResult runPictureRun(CameraSp &camera, const PictureRunSteps &steps, RunStop &stop, PictureWrite write,
                               const PictureRunTold &told = {});

}  // namespace camera
