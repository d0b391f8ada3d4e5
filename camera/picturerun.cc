#include "camera/picturerun.h"

#include <tuple>

#include "camera/picturefamily.h"
#include "camera/picturerecords.h"

namespace camera {

namespace {

// Which listed record a run fetches.
enum class Pick { first, latest };

template <typename Family>
std::optional<ListedPicture> picked(CameraSp &camera, Pick pick) {
  const typename Family::Records list = Family::list(camera);
  if (list.empty()) return std::nullopt;
  const uint8_t *chosen = list.front()->data();
  auto order = [](const uint8_t *record) {
    return std::make_tuple(littleEndian(record + Family::layout.createTimeAt, 4),
                           littleEndian(record, Family::layout.idWidth));
  };
  if (pick == Pick::latest)
    for (const auto &record : list)
      if (order(record->data()) > order(chosen)) chosen = record->data();
  return ListedPicture{static_cast<int32_t>(littleEndian(chosen, Family::layout.idWidth)),
                       littleEndian(chosen + Family::layout.sizeAt, 4)};
}

template <typename Family, Pick pick>
std::optional<ListedPicture> pickListed(CameraSp &camera) {
  std::optional<ListedPicture> listed = picked<Family>(camera, pick);
  if (!listed) listed = picked<Family>(camera, pick);
  return listed;
}

template <typename Family>
Result<std::vector<uint8_t>> fetchListed(CameraSp &camera, int32_t number, uint32_t size) {
  return Family::fetch(camera, static_cast<uint32_t>(number), size);
}

template <typename Family, Pick pick>
constexpr PictureRunSteps stepsOf() {
  return {&Family::clearForRun, &Family::capture, &pickListed<Family, pick>, &fetchListed<Family>};
}

}  // namespace

const PictureRunSteps kOriginPictureRun = stepsOf<OriginPictures, Pick::first>();
const PictureRunSteps kV1PictureRun = stepsOf<V1Pictures, Pick::latest>();

}  // namespace camera
