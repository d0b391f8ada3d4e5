// One take-picture run of the origin or V1 picture family: clear the camera's
// pictures, capture, list, pick the record, fetch it into its picture file.
// The caller paces the steps (the main window: capture 100 ms after the clear,
// list at 800 ms, the fetch on a worker that waits for the list); each step is
// one or two exchanges. Qt-free, so that any front end runs the same sequence.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

class CameraSp;

namespace camera {

// The pacing of a run: the capture is asked this long after the clear, the
// list this long after the clear.
constexpr std::chrono::milliseconds kCaptureAfterClear{100};
constexpr std::chrono::milliseconds kListAfterClear{800};

// The Kolva camera's picture is always fetched as number 1.
constexpr uint8_t kKolvaPictureNumber = 1;

// The picture a run fetches: its id and its size in bytes.
struct ListedPicture {
  int32_t number;
  uint32_t size;
};

// The steps of one family; each returns false (or nothing) on failure and may
// raise what the camera layer raises.
struct PictureRunSteps {
  bool (*clear)(CameraSp &camera);
  bool (*capture)(CameraSp &camera);
  // Lists, once more when the list is empty, and picks the first record;
  // nothing when the camera lists no picture.
  std::optional<ListedPicture> (*pick)(CameraSp &camera);
  // Stores the picture in pictureFileName(number), or leaves no file.
  void (*fetch)(CameraSp &camera, int32_t number, uint32_t size);
};

// One-byte ids; the clear deletes all pictures.
extern const PictureRunSteps kOriginPictureRun;
// Ids of two bytes (they grow past 255); the clear deletes picture 255 only.
extern const PictureRunSteps kV1PictureRun;

// What the listing thread hands over to the fetching one. Only the listing
// thread writes state; number and size are written before state becomes 1
// (release), and the fetching thread reads them only after it read 1 (acquire).
struct PictureHandover {
  static constexpr int32_t notListed = 0;
  static constexpr int32_t listed = 1;  // number and size are valid
  static constexpr int32_t noPicture = -1;

  std::atomic<int32_t> state{notListed};
  int32_t number = 0;
  uint32_t size = 0;

  void handOver(const ListedPicture &picture) {
    number = picture.number;
    size = picture.size;
    state.store(listed, std::memory_order_release);
  }
};

struct PictureRun {
  explicit PictureRun(const PictureRunSteps &steps) : steps(steps) {}

  const PictureRunSteps &steps;
  PictureHandover handover;
  // Written by the fetching thread before it hands back: the state it ended its wait with.
  int32_t workerSaw = PictureHandover::notListed;
  // The listing thread's only: the run has ended; its later steps do nothing.
  bool ended = false;
};

// The fetching thread's wait for the list step, at most 10 passes of about
// 500 ms: returns the state it ended with. listed: fetch now; noPicture: there
// is nothing to fetch; notListed: the list step did not finish in time, and
// the camera must be left alone.
int32_t waitForListedPicture(const PictureHandover &handover);

}  // namespace camera
