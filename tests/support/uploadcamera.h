// The four uploads against the simulated camera: which camera takes which,
// files to send, what the camera holds and what it was sent.
#pragma once

#include <chrono>
#include <thread>

#include <ostream>
#include <string>

#include "sim/simmd5.h"
#include "support/shortlimits.h"
#include "support/simcamera.h"
#include "support/testfiles.h"

namespace testsupport {

enum class Kind { firmware, app, model, appV1 };

inline const char *kindName(Kind kind) {
  switch (kind) {
    case Kind::firmware: return "firmware";
    case Kind::app: return "app";
    case Kind::model: return "model";
    case Kind::appV1: return "appV1";
  }
  return "?";
}

inline void PrintTo(Kind kind, std::ostream *os) { *os << kindName(kind); }

inline uint8_t queryCommand(Kind kind) {
  switch (kind) {
    case Kind::firmware: return 0x0B;
    case Kind::app: return 0x1B;
    case Kind::model: return 0xCB;
    case Kind::appV1: return 0x1D;
  }
  return 0;
}

inline bool isRaw(Kind kind) { return kind != Kind::appV1; }

constexpr const char *kModelName = "model_v1";
constexpr const char *kV1FileName = "app_v1.bin";

inline sim::UploadStore &storeOf(sim::UploadState &up, Kind kind) {
  switch (kind) {
    case Kind::firmware: return up.firmware;
    case Kind::app: return up.app;
    case Kind::model: return up.model;
    case Kind::appV1: return up.appV1;
  }
  return up.firmware;
}

class UploadCameraTest : public SimCameraTest {
 protected:
  // Each test starts the camera its upload needs.
  void SetUp() override {}

  // The camera's pauses between the steps of an upload, short: no test here
  // is about their length.
  ScopedLimits pauses{shortPauses()};

  void startFor(Kind kind, sim::CameraSim::Options options = fastOptions()) {
    cam.reset();
    sim.reset();
    options.model = kind == Kind::appV1 ? sim::Model::dongxiaoDynamic : sim::Model::pell;
    startSim(options);
    openCamera();
  }

  camera::Result<> run(Kind kind, const std::string &path) {
    if (kind == Kind::appV1) return cam->appUpdateV1(kV1FileName, path);
    return runRaw(kind, path);
  }
  // One of the raw uploads, with its result.
  camera::Result<> runRaw(Kind kind, const std::string &path) {
    switch (kind) {
      case Kind::firmware:
        cam->setFirewareFilePath(path);
        return cam->firewareUpdate();
      case Kind::app:
        cam->setAppFilePath(path);
        return cam->appUpdate();
      case Kind::model:
      case Kind::appV1:
        break;
    }
    cam->setModelNameAndPath(kModelName, path);
    return cam->modelUpdate();
  }

  // What the camera holds once it has read everything written to it.
  Bytes held(Kind kind) {
    waitUntilQuiet();
    return sim->withState([&](sim::CameraState &s) { return storeOf(s.uploads, kind).received; });
  }

  size_t heldSize(Kind kind) {
    return sim->withState([&](sim::CameraState &s) { return storeOf(s.uploads, kind).received.size(); });
  }

  void holdBefore(Kind kind, const Bytes &file, size_t count) {
    sim::UploadStore store = sim::storeHolding(file, count, kind == Kind::model ? kModelName : "");
    sim->withState([&](sim::CameraState &s) { storeOf(s.uploads, kind) = store; });
  }

  template <typename F>
  void answers(F f) {
    sim->withState([&](sim::CameraState &s) { f(s.uploads); });
  }

  // A write returns once the bytes are in the pty; the camera reads them a
  // moment later (a firmware upload ends with its last write). Waits until
  // nothing more arrives.
  void waitUntilQuiet() {
    for (int quiet = 0, i = 0; quiet < 5 && i < 300; ++i) {
      const size_t before = sim->bytesReceived();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      quiet = sim->bytesReceived() == before ? quiet + 1 : 0;
    }
  }

  // Starts counting what the camera is sent.
  void markSent() {
    sim->clearRequests();
    receivedMark = sim->bytesReceived();
  }

  // File bytes the camera was sent since markSent: the raw stream (all bytes
  // that were not request frames), or the payload of the V1 data frames.
  size_t dataSent(Kind kind) {
    size_t total = 0;
    if (isRaw(kind)) {
      waitUntilQuiet();
      size_t framed = 0;
      for (const auto &r : sim->requests()) framed += r.raw.size();
      return sim->bytesReceived() - receivedMark - framed;
    }
    for (const auto &r : dataFramesV1()) total += r.data.size() - 8;
    return total;
  }

  std::vector<sim::Request> dataFramesV1() const {
    std::vector<sim::Request> out;
    for (const auto &r : requestsFor(0x1E))
      if (r.data.size() > 8) out.push_back(r);
    return out;
  }

  std::vector<sim::Request> endFramesV1() const {
    std::vector<sim::Request> out;
    for (const auto &r : requestsFor(0x1E))
      if (r.data.size() == 8) out.push_back(r);
    return out;
  }

  size_t receivedMark = 0;
};

}  // namespace testsupport
