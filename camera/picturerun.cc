/*
 * Runs one take-picture sequence against a table of four function pointers, so the runner itself
 * knows nothing of a family's record layout or commands. The templates build such a table per
 * family from its static functions and layout, plus the rule for choosing a record. The runner
 * passes the record that the pick returns to the fetch, and gathers the outcomes in one result
 * that the callback sees as it grows. Its pauses are points on the steady clock counted from the
 * clear's end.
 */
#include "camera/picturerun.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "camera/picturefamily.h"
#include "camera/picturerecords.h"
#include "camera/operationlimits.h"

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
  // Compares decoded numbers because the stored low byte comes first: id 256 is 00 01 and 255 is
  // FF 00, so raw bytes would order them wrongly.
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
  // The second answer stands whatever it is, so an empty list twice gives refused.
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

PictureRunResult runPictureRun(CameraSp &camera, const PictureRunSteps &steps, RunStop &stop, PictureWrite write,
                               const PictureRunTold &told) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  PictureRunResult run;
  const Failure stopped = fail(ResultKind::stopped, "picture run stopped");
  auto tell = [&told, &run](PictureRunStep step) {
    if (told) told(step, run);
  };
  run.cleared = steps.clear(camera);
  if (!run.cleared) {
    run.picture = failureOf(run.cleared);
    return run;
  }
  const OperationLimits limits = camera.getLimits();
  const Clock::time_point cleared = Clock::now();
  // Time spent in a step shortens the pause after it. A point already past becomes a zero pause,
  // which still reports a stop request.
  auto pauseUntil = [&](Clock::time_point until) {
    return stop.pause(std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(until - Clock::now())));
  };
  // Both early returns before the pick rely on this; a default result would say noAnswer.
  run.picture = stopped;
  if (!pauseUntil(cleared + limits.captureAfterClear)) return run;
  tell(PictureRunStep::capture);
  run.captured = steps.capture(camera);
  tell(PictureRunStep::captured);
  if (!pauseUntil(cleared + limits.listAfterClear)) return run;
  tell(PictureRunStep::list);
  const Result<ListedPicture> picked = steps.pick(camera);
  if (!picked) {
    run.picture = failureOf(picked);
    return run;
  }
  // Whole passes elapsed, plus one: with a pass of 1000 ms and a pick ending at 2300 ms, 2 + 1
  // gives 3000 ms, then fetchAfterPass is added.
  const auto passes = (Clock::now() - cleared) / limits.fetchPass + 1;
  if (!pauseUntil(cleared + passes * limits.fetchPass + limits.fetchAfterPass)) return run;
  run.fetched = *picked;
  tell(PictureRunStep::fetch);
  run.picture = steps.fetch(camera, *run.fetched, write);
  return run;
}

}  // namespace camera
