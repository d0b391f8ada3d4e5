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

}  // namespace camera
