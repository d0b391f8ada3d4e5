// One upload run of a kind: the upload (query, data, closing frame) and,
// where the camera restarts with what it was sent (system firmware, the
// application), the wait for it to answer again. One runner, with the pacing
// of the camera's limits table, for every front end (the main window's
// upload tasks, camera-cli, the production test). Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "camera/camerasp.h"
#include "camera/heartbeatwait.h"
#include "camera/result.h"
#include "camera/runstop.h"

namespace camera {

enum class UploadKind { firmware, app, appV1, model };

// Whether the camera restarts once it holds a file of this kind.
bool restartsAfterUpload(UploadKind kind);

struct UploadOrder {
  UploadKind kind;
  std::string path;  // UTF-8
  std::string name;  // the model's name (model), the file's name (appV1); unused otherwise
};

// Where the camera's data began (the offset it named) and how far it came.
struct UploadReach {
  uint64_t resumedAt = 0;
  uint64_t reached = 0;
};

struct UploadRunResult {
  // The upload's own result.
  Result<> sent;
  // What ended the run: the upload's failure, stopped (before or between its
  // steps too), a lost link during the wait, noAnswer when the camera did not
  // come back; ok otherwise.
  Result<> ended;
  // Once the data began (also when the camera already held the whole file).
  std::optional<UploadReach> reach;
  // Once the wait ran to its end: whether the camera answered again.
  std::optional<bool> cameraBack;
};

struct UploadRunHooks {
  // Told the upload's progress, on the run's thread; the runner sets the
  // camera's progress callback for the upload and clears it afterwards.
  CameraSp::ProgressCallback progress;
  // Told, with the upload's result, once it ended: a caller that took the
  // camera for the upload lets it go here, so that the wait's pauses hold
  // nothing and each try takes the camera for itself.
  std::function<void(const Result<> &sent)> uploaded;
  // Told before each try of the wait.
  HeartbeatTry tried;
  // Whether the camera answers again; the heartbeat when unset.
  std::function<Result<>(CameraSp &)> answers;
};

// Runs order on camera, then waits as the camera's limits say (afterFirmware,
// afterApp) where the kind restarts. A request of stop ends the run before
// its next step and its pauses at once; where the stop holds the camera it
// also ends the running exchange.
UploadRunResult runUpload(CameraSp &camera, const UploadOrder &order, RunStop &stop,
                          const UploadRunHooks &hooks = {});

}  // namespace camera
