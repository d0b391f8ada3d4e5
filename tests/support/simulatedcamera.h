// For window tests that open a window on a camera of their own: a simulated
// camera and the tool's CameraSp opened on it through the real serial layer,
// and a thread that holds the camera the way a worker or an upload does.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "camera/camerasp.h"
#include "sim/camerasim.h"
#include "support/simcamera.h"

namespace testsupport {

struct SimulatedCamera {
  explicit SimulatedCamera(sim::CameraSim::Options options = fastOptions())
      : sim(options), camera(sim.portPath(), 460800) {}

  // The requests of one command code, in the order the camera received them.
  std::vector<sim::Request> requestsFor(uint8_t command) const {
    std::vector<sim::Request> out;
    for (const sim::Request &r : sim.requests())
      if (r.command == command) out.push_back(r);
    return out;
  }

  sim::CameraSim sim;
  CameraSp camera;
};

// Holds the camera's operation lock on a thread of its own from construction
// until destruction.
class CameraHeldElsewhere {
 public:
  explicit CameraHeldElsewhere(CameraSp &camera) {
    std::promise<void> held;
    std::future<void> heldNow = held.get_future();
    holder = std::thread([&camera, held = std::move(held), release = release.get_future()]() mutable {
      CameraSp::OperationGuard hold(camera.tryLockOperation());
      held.set_value();
      release.wait();
    });
    heldNow.wait();
  }
  ~CameraHeldElsewhere() {
    release.set_value();
    holder.join();
  }
  CameraHeldElsewhere(const CameraHeldElsewhere &) = delete;
  CameraHeldElsewhere &operator=(const CameraHeldElsewhere &) = delete;

 private:
  std::promise<void> release;
  std::thread holder;
};

}  // namespace testsupport
