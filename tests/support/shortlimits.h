// Short waits for tests that are not about the camera's own values: the
// suite's profile of the one table (camera::shortPauses, camera::shortLimits).
// ScopedLimits puts a table in force for every camera made while it lives and
// restores the one before.
#pragma once

#include "camera/operationlimits.h"

namespace testsupport {

using camera::kShortPause;
using camera::kShortReadMs;
using camera::shortLimits;
using camera::shortPauses;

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
