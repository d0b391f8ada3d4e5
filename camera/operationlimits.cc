#include "camera/operationlimits.h"

#include <mutex>

namespace camera {

namespace {

std::mutex limitsMutex;
OperationLimits &currentLimits() {
  static OperationLimits limits;
  return limits;
}

}  // namespace

OperationLimits operationLimits() {
  std::lock_guard<std::mutex> lock(limitsMutex);
  return currentLimits();
}

void setOperationLimits(const OperationLimits &limits) {
  std::lock_guard<std::mutex> lock(limitsMutex);
  currentLimits() = limits;
}

OperationLimits shortPauses() {
  OperationLimits l;
  l.takePicPause = kShortPause;
  l.uploadPrepare = kShortPause;
  l.v1AfterQuery = kShortPause;
  return l;
}

OperationLimits shortLimits() {
  OperationLimits l = shortPauses();
  // The heartbeat keeps its own: a single read, and the door reads nothing.
  for (ExchangeLimits *e :
       {&l.versionRead, &l.vtVersion, &l.modelInfo, &l.itemRead, &l.itemWrite, &l.restart, &l.originCapture,
        &l.originList, &l.pictureDelete, &l.v1Capture, &l.v1List, &l.takePicStep, &l.takePicCapture, &l.takePicList,
        &l.kolvaProperty, &l.uploadQuery, &l.v1UploadQuery, &l.v1UploadData})
    e->readMs = kShortReadMs;
  return l;
}

}  // namespace camera
