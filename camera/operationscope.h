// CameraSp::OperationScope: what every public operation of CameraSp does
// around its exchanges. Internal to camera/.
#pragma once

#include "camera/camerasp.h"

// Taken first by every public operation, for its whole run: holds the
// operation lock, names the operation for the traffic tap, starts it afresh
// (a stop requested before it is dropped, unless the stop of the run holding
// the camera was asked: then it starts stopped) and, before its first request,
// drains what an abandoned transfer may still be sending. Scopes nest (one
// operation may run another): only the outermost one does these.
//
// On leaving, an operation that was stopped logs "<name> stopped by the
// operator" and leaves the line marked as still receiving, so that the next
// operation drains it first.
class CameraSp::OperationScope {
 public:
  OperationScope(CameraSp &camera, const char *name);
  ~OperationScope();
  OperationScope(const OperationScope &) = delete;
  OperationScope &operator=(const OperationScope &) = delete;

 private:
  CameraSp &camera;
  std::lock_guard<std::recursive_mutex> hold;
  const char *name;
  bool outermost;
};

template <typename T, typename Body>
camera::Result<T> CameraSp::guarded(const char *name, Body &&body, const char *raisedLine) {
  try {
    OperationScope scope(*this, name);
    if (stopped()) return camera::fail(camera::ResultKind::stopped, std::string(name) + " not started: stopped");
    return body();
  } catch (...) {
    return raisedFailure(name, raisedLine);
  }
}
