// The steps of the plan's vocabulary, one function each: the camera
// operations the step calls and the measurements it takes, judged by the
// step's limits. Used by the plan's runner only.
#pragma once

#include <functional>
#include <optional>

#include "station/cameraoperations.h"
#include "station/planrunner.h"

namespace station {

// What a step works with: the camera, the run's setting, the record so far
// (the versions, the serial number and the pictures go into it), and the
// measure callback that records a measurement in the step and tells the
// front end at once.
struct StepContext {
  CameraOperations &camera;
  const RunSetting &setting;
  Record &record;
  StepRecord &step;
  std::function<void(Measurement)> measure;
  const RunObserver &observer;
  // Whether the record holds the versions read before the run's changes.
  bool &versionsRead;
  // The kind of the operation that failed, when one did.
  std::optional<camera::ResultKind> failure;
};

// Runs the step; its status follows from the measurements unless the step
// sets error itself (a failed operation, with the reason in detail).
void runStep(const PlanStep &plan, StepContext &context);

}  // namespace station
