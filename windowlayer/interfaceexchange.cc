/*
 * Runs steps against the camera and turns the way they ended into an ExchangeOutcome. The window
 * version adds the stop checks and the operation lock around the worker version, which maps
 * exceptions to outcomes.
 */
#include "windowlayer/interfaceexchange.h"

#include "camera/camerasp.h"
#include "serial/serial.h"
#include "windowlayer/workstop.h"

ExchangeOutcome runWindowExchange(CameraSp &camera, WorkStop &stop, const std::function<void()> &steps) {
  if (stop.requested()) return {ExchangeOutcome::stopped, {}};
  CameraSp::OperationGuard hold = camera.tryLockOperation();
  if (!hold.owns_lock()) return {ExchangeOutcome::busy, {}};
  stop.holding(camera);
  // A request made before holding() did not reach the camera: look again.
  ExchangeOutcome outcome =
      stop.requested() ? ExchangeOutcome{ExchangeOutcome::stopped, {}} : runWorkerExchange(camera, steps);
  stop.letGo();
  // A stop overrides done or failed and drops the error text; linkLost survives it, so that the
  // owner still learns the device is gone.
  if (stop.requested() && outcome.kind != ExchangeOutcome::linkLost) outcome = {ExchangeOutcome::stopped, {}};
  return outcome;
}

ExchangeOutcome runWorkerExchange(CameraSp &camera, const std::function<void()> &steps) {
  try {
    steps();
    // Version and property reads end in an empty result on a lost link.
    if (camera.isLinkLost()) return {ExchangeOutcome::linkLost, "serial link lost"};
    return {ExchangeOutcome::done, {}};
  } catch (const serial::IOException &e) {
    return {ExchangeOutcome::linkLost, e.what()};
  } catch (...) {
    return {ExchangeOutcome::failed, raisedText()};
  }
}

std::string raisedText() {
  try {
    // Rethrows the current exception to sort it by type; with none being handled, this would end
    // the program.
    throw;
  } catch (const std::exception &e) {
    return e.what();
  } catch (const char *text) {
    return text;
  } catch (const std::string &text) {
    return text;
  } catch (...) {
    return "unknown exception";
  }
}
