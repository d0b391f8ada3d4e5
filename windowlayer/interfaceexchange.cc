#include "windowlayer/interfaceexchange.h"

#include "camera/camerasp.h"
#include "serial/serial.h"

ExchangeOutcome runInterfaceExchange(CameraSp &camera, const std::function<void()> &steps) {
  CameraSp::OperationGuard hold = camera.tryLockOperation();
  if (!hold.owns_lock()) return {ExchangeOutcome::busy, {}};
  return runWorkerExchange(camera, steps);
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
