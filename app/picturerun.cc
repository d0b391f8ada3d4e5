/*
 * Gives the origin and V1 cameras the same four steps (clear, capture, list, fetch) as tables of
 * functions, and lets a thread wait for a picture to be listed. The list step yields the first
 * record's number and size, which the fetch step takes.
 */
#include "app/picturerun.h"

#include <chrono>
#include <thread>

#include "camera/camerasp.h"
#include "camera/picturefile.h"
#include "camera/picturerecords.h"

namespace {

constexpr int kWaitPasses = 10;
constexpr std::chrono::milliseconds kPassSleep{500};
// The interface thread leaves the list step right after handing over.
constexpr std::chrono::milliseconds kAfterListed{100};

// N must be at least sizeAt + 4: 11 bytes for the origin records, 17 for V1.
template <size_t N>
std::optional<ListedPicture> firstOf(const std::vector<std::unique_ptr<std::array<uint8_t, N>>> &list,
                                     size_t idWidth, size_t sizeAt) {
  if (list.empty()) return std::nullopt;
  const uint8_t *record = list.front()->data();
  return ListedPicture{static_cast<int32_t>(camera::littleEndian(record, idWidth)),
                       camera::littleEndian(record + sizeAt, 4)};
}

}  // namespace

const PictureFamily kOriginPictures{
    [](CameraSp &camera) { return camera.delOriginPic(0xFF); },
    [](CameraSp &camera) { return camera.originCapture(); },
    [](CameraSp &camera) { return firstOf(camera.getOriginPicInfos(), 1, 7); },
    [](CameraSp &camera, int32_t number, uint32_t size) {
      // The number was read from one byte, so the cast loses nothing; V1 likewise reads two bytes
      // and casts to 16 bits.
      camera.getOriginTargetPic(static_cast<uint8_t>(number), size);
    },
};

const PictureFamily kV1Pictures{
    [](CameraSp &camera) { return camera.delPicV1(255, 0, 0); },
    [](CameraSp &camera) { return camera.captureV1(); },
    [](CameraSp &camera) { return firstOf(camera.getPicInfosV1(), 2, 13); },
    [](CameraSp &camera, int32_t number, uint32_t size) {
      camera.getTargetPicV1(static_cast<uint16_t>(number), size);
    },
};

// Waits at most ten passes of 500 ms, about five seconds, and then returns notListed.
int32_t waitForListedPicture(const PictureHandover &handover) {
  int32_t state = PictureHandover::notListed;
  for (int pass = 0; pass < kWaitPasses; ++pass) {
    // A state that is already set skips the sleep. The acquire load makes data written before a
    // release store of the state visible here.
    if (handover.state.load(std::memory_order_acquire) == PictureHandover::notListed)
      std::this_thread::sleep_for(kPassSleep);
    state = handover.state.load(std::memory_order_acquire);
    if (state == PictureHandover::noPicture) return state;
    if (state == PictureHandover::listed) {
      std::this_thread::sleep_for(kAfterListed);
      return state;
    }
  }
  return state;
}

QString pictureFileName(int32_t number) {
  return QString::fromStdString(camera::pictureFileName(static_cast<uint32_t>(number)));
}
