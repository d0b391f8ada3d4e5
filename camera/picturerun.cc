#include "camera/picturerun.h"

#include <chrono>
#include <thread>

#include "camera/picturefamily.h"
#include "camera/picturerecords.h"

namespace camera {

namespace {

constexpr int kWaitPasses = 10;
constexpr std::chrono::milliseconds kPassSleep{500};
// The listing thread leaves the list step right after handing over.
constexpr std::chrono::milliseconds kAfterListed{100};

template <typename Family>
std::optional<ListedPicture> firstListed(CameraSp &camera) {
  const typename Family::Records list = Family::list(camera);
  if (list.empty()) return std::nullopt;
  const uint8_t *record = list.front()->data();
  return ListedPicture{static_cast<int32_t>(littleEndian(record, Family::layout.idWidth)),
                       littleEndian(record + Family::layout.sizeAt, 4)};
}

template <typename Family>
std::optional<ListedPicture> pickFirst(CameraSp &camera) {
  std::optional<ListedPicture> first = firstListed<Family>(camera);
  if (!first) first = firstListed<Family>(camera);
  return first;
}

template <typename Family>
void fetchListed(CameraSp &camera, int32_t number, uint32_t size) {
  Family::fetch(camera, static_cast<uint32_t>(number), size);
}

template <typename Family>
constexpr PictureRunSteps stepsOf() {
  return {&Family::clearForRun, &Family::capture, &pickFirst<Family>, &fetchListed<Family>};
}

}  // namespace

const PictureRunSteps kOriginPictureRun = stepsOf<OriginPictures>();
const PictureRunSteps kV1PictureRun = stepsOf<V1Pictures>();

int32_t waitForListedPicture(const PictureHandover &handover) {
  int32_t state = PictureHandover::notListed;
  for (int pass = 0; pass < kWaitPasses; ++pass) {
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

}  // namespace camera
