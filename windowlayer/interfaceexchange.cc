#include "windowlayer/interfaceexchange.h"

#include "camera/camerasp.h"
#include "camera/runstop.h"

ExchangeOutcome runWindowExchange(CameraSp &camera, camera::RunStop &stop, const std::function<void()> &steps) {
  if (stop.requested()) return {ExchangeOutcome::stopped, {}};
  CameraSp::OperationGuard hold = camera.tryLockOperation();
  if (!hold.owns_lock()) return {ExchangeOutcome::busy, {}};
  stop.hold(camera);
  // A request made before hold() did not reach the camera: look again.
  ExchangeOutcome outcome =
      stop.requested() ? ExchangeOutcome{ExchangeOutcome::stopped, {}} : runWorkerExchange(camera, steps);
  stop.letGo();
  if (stop.requested() && outcome.kind != ExchangeOutcome::linkLost) outcome = {ExchangeOutcome::stopped, {}};
  return outcome;
}

ExchangeOutcome runWorkerExchange(CameraSp &camera, const std::function<void()> &steps) {
  // The camera reports by result and raises nothing; should the window's own
  // steps raise, the exchange still ends, as failed, and the window stays usable.
  try {
    steps();
  } catch (...) {
    return {ExchangeOutcome::failed, "the steps raised"};
  }
  if (camera.isLinkLost()) return {ExchangeOutcome::linkLost, "serial link lost"};
  return {ExchangeOutcome::done, {}};
}
