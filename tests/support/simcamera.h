// A simulated camera on a pseudo-terminal and the tool's CameraSp opened on
// it through the real serial layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "camera/camerasp.h"
#include "sim/camerasim.h"
#include "support/bytes.h"
#include "support/logcapture.h"

namespace testsupport {

inline sim::CameraSim::Options fastOptions(sim::Model model = sim::Model::pell, int address = 1) {
  sim::CameraSim::Options o;
  o.model = model;
  o.address = address;
  o.rebootSilenceMs = 300;
  o.restartSilenceMs = 300;
  o.splitPauseMs = 60;
  return o;
}

class SimCameraTest : public ::testing::Test {
 protected:
  void startSim(sim::CameraSim::Options options = fastOptions()) {
    sim = std::make_unique<sim::CameraSim>(options);
  }
  void openCamera(uint32_t baud = 460800) { cam = std::make_unique<CameraSp>(sim->portPath(), baud); }
  void SetUp() override {
    startSim();
    openCamera();
  }
  // The requests of one command code, in the order the camera received them.
  std::vector<sim::Request> requestsFor(uint8_t command) const {
    std::vector<sim::Request> out;
    for (const auto &r : sim->requests())
      if (r.command == command) out.push_back(r);
    return out;
  }

  LogCapture log;
  std::unique_ptr<sim::CameraSim> sim;
  std::unique_ptr<CameraSp> cam;
};

}  // namespace testsupport
