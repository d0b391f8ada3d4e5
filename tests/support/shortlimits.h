// Short waits for tests that are not about the camera's own values. In
// shortPauses the fixed pauses between steps are short; shortLimits adds read
// limits of tens of milliseconds to every exchange, while every attempt and
// pass count stays the camera's own, so a silent camera still takes every
// attempt, only sooner. ScopedLimits puts a table in force for every camera
// made while it lives and restores the one before.
#pragma once

#include "camera/operationlimits.h"

namespace testsupport {

inline constexpr uint32_t kShortReadMs = 20;
inline constexpr camera::milliseconds kShortPause{100};

inline camera::OperationLimits shortPauses() {
  camera::OperationLimits l;
  l.takePicPause = kShortPause;
  l.uploadPrepare = kShortPause;
  l.v1AfterQuery = kShortPause;
  return l;
}

inline camera::OperationLimits shortLimits() {
  camera::OperationLimits l = shortPauses();
  // The heartbeat keeps its own: a single read, and the door reads nothing.
  for (camera::ExchangeLimits *e :
       {&l.versionRead, &l.vtVersion, &l.modelInfo, &l.itemRead, &l.itemWrite, &l.restart, &l.originCapture,
        &l.originList, &l.pictureDelete, &l.v1Capture, &l.v1List, &l.takePicStep, &l.takePicCapture, &l.takePicList,
        &l.kolvaProperty, &l.uploadQuery, &l.v1UploadQuery, &l.v1UploadData})
    e->readMs = kShortReadMs;
  return l;
}

class ScopedLimits {
 public:
  explicit ScopedLimits(const camera::OperationLimits &limits = shortLimits()) : before(camera::operationLimits()) {
    camera::setOperationLimits(limits);
  }
  ~ScopedLimits() { camera::setOperationLimits(before); }
  ScopedLimits(const ScopedLimits &) = delete;
  ScopedLimits &operator=(const ScopedLimits &) = delete;

 private:
  camera::OperationLimits before;
};

}  // namespace testsupport
