#include "camera/uploadrun.h"

#include <mutex>
#include <optional>

#include "camera/operatortext.h"

namespace camera {

bool restartsAfterUpload(UploadKind kind) { return kind == UploadKind::firmware || kind == UploadKind::app; }

namespace {

Result<> upload(CameraSp &camera, const UploadOrder &order) {
  switch (order.kind) {
    case UploadKind::firmware:
      camera.setFirewareFilePath(order.path);
      return camera.firewareUpdate();
    case UploadKind::app:
      camera.setAppFilePath(order.path);
      return camera.appUpdate();
    case UploadKind::appV1:
      return camera.appUpdateV1(order.name, order.path);
    case UploadKind::model:
      break;
  }
  camera.setModelNameAndPath(order.name, order.path);
  return camera.modelUpdate();
}

// The first and the last progress of the upload: where its data began and
// how far it came. The upload tells its start and its end in any case.
class ReachSeen {
 public:
  void saw(uint64_t done) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!reach) reach = UploadReach{done, done};
    reach->reached = done;
  }
  std::optional<UploadReach> seen() const {
    std::lock_guard<std::mutex> lock(mutex);
    return reach;
  }

 private:
  mutable std::mutex mutex;
  std::optional<UploadReach> reach;
};

const Failure kStopped = fail(ResultKind::stopped, "upload run stopped");

}  // namespace

UploadRunResult runUpload(CameraSp &camera, const UploadOrder &order, RunStop &stop, const UploadRunHooks &hooks) {
  UploadRunResult run;
  run.sent = run.ended = kStopped;
  if (stop.requested()) return run;

  ReachSeen reach;
  camera.setProgressCallback([&reach, &hooks](const std::string &kind, uint64_t done, uint64_t total) {
    if (kind == "upload") reach.saw(done);
    if (hooks.progress) hooks.progress(kind, done, total);
  });
  run.sent = upload(camera, order);
  camera.setProgressCallback({});
  run.reach = reach.seen();
  run.ended = run.sent;
  if (hooks.uploaded) hooks.uploaded(run.sent);
  if (!run.sent || !restartsAfterUpload(order.kind)) return run;

  // A stop asked once the data was sent, before the wait, ends the run here.
  if (stop.requested()) {
    run.ended = kStopped;
    return run;
  }
  const OperationLimits limits = camera.getLimits();
  const HeartbeatWait &wait = order.kind == UploadKind::firmware ? limits.afterFirmware : limits.afterApp;
  // A device that went away does not come back on this port: the wait ends.
  std::optional<Failure> lost;
  const bool back = waitForAnswer(
      wait, [&](std::chrono::milliseconds d) { return !lost && stop.pause(d); },
      [&hooks](int attempt, int tries) {
        if (hooks.tried) hooks.tried(attempt, tries);
      },
      [&] {
        if (stop.requested()) return false;
        const Result<> answered = hooks.answers ? hooks.answers(camera) : camera.testHeartBeat();
        if (answered.kind() == ResultKind::linkLost) lost = answered.failure();
        return answered.ok();
      });
  if (stop.requested() || lost) {
    run.ended = lost ? *lost : kStopped;
    return run;
  }
  run.cameraBack = back;
  if (!back)
    run.ended = fail(ResultKind::noAnswer, "the camera did not answer after its restart",
                      bilingual("摄像头重启后未恢复应答", "the camera did not answer after its restart"));
  return run;
}

}  // namespace camera
