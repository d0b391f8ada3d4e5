#include "camera/picturerun.h"

#include <tuple>

#include "camera/picturefamily.h"
#include "camera/picturerecords.h"

namespace camera {

namespace {

// Which listed record a run fetches.
enum class Pick { first, latest };

template <typename Family>
Result<ListedPicture> picked(CameraSp &camera, Pick pick) {
  const Result<typename Family::Records> list = Family::list(camera);
  if (!list) return failureOf(list);
  if (list->empty()) return fail(ResultKind::refused, "the camera lists no picture", text(TextId::noPictureListed));
  const typename Family::Record *chosen = list->front().get();
  auto order = [](const typename Family::Record &record) {
    return std::make_tuple(littleEndian(record.data() + Family::layout.createTimeAt, 4),
                           littleEndian(record.data(), Family::layout.idWidth));
  };
  if (pick == Pick::latest)
    for (const auto &record : *list)
      if (order(*record) > order(*chosen)) chosen = record.get();
  return ListedPicture{static_cast<int32_t>(littleEndian(chosen->data(), Family::layout.idWidth)),
                       littleEndian(chosen->data() + Family::layout.sizeAt, 4), Family::digestOf(*chosen)};
}

// A list that is empty or did not come is read once more: the camera may
// list the new picture late. A stop or a lost link ends the run.
template <typename Family, Pick pick>
Result<ListedPicture> pickListed(CameraSp &camera) {
  Result<ListedPicture> listed = picked<Family>(camera, pick);
  const ResultKind kind = listed.kind();
  if (kind == ResultKind::refused || kind == ResultKind::noAnswer || kind == ResultKind::badReply)
    listed = picked<Family>(camera, pick);
  return listed;
}

template <typename Family>
Result<std::vector<uint8_t>> fetchListed(CameraSp &camera, const ListedPicture &picture, PictureWrite write) {
  return Family::fetch(camera, static_cast<uint32_t>(picture.number), picture.size, picture.md5, write);
}

template <typename Family, Pick pick>
constexpr PictureRunSteps stepsOf() {
  return {&Family::clearForRun, &Family::capture, &pickListed<Family, pick>, &fetchListed<Family>};
}

}  // namespace

const PictureRunSteps kOriginPictureRun = stepsOf<OriginPictures, Pick::first>();
const PictureRunSteps kV1PictureRun = stepsOf<V1Pictures, Pick::latest>();

}  // namespace camera
