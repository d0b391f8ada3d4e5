// The camera operations the plan's steps call, each as one camera::Result, in
// the plan's terms: the model's dialect chosen here, an empty value a bad
// reply, the picture run and the wait after an upload included.
#pragma once

#include <chrono>
#include <optional>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "camera/result.h"
#include "camera/runstop.h"
#include "station/plan.h"
#include "station/record.h"

class CameraSp;

namespace station {

class CameraOperations {
 public:
  // model: the camera-model code; stop: the caller's run's stop, which ends
  // the operation under way and the pauses between a run's exchanges; folder: where the
  // run's pictures are written (the camera's own picture folder is left as
  // it is, for the front end's other work).
  CameraOperations(CameraSp &camera, int model, camera::RunStop &stop, std::string folder)
      : camera_(camera), model_(model), stop_(stop), folder_(std::move(folder)) {}

  // The heartbeat; the Kolva camera's version query.
  camera::Result<> heartbeat();
  // The three versions (Kolva: its one version as app).
  camera::Result<CameraVersions> versions();
  camera::Result<std::string> modelInfo();  // fields separated by zero bytes
  camera::Result<std::string> serialNumber();
  camera::Result<std::vector<uint8_t>> readProperty(uint8_t id);
  camera::Result<> writeProperty(uint8_t id, const std::vector<uint8_t> &value);
  // The attitude readings: pitch, roll, yaw, acceleration in turn; a reading
  // the camera has no value for is absent.
  camera::Result<std::vector<std::optional<uint32_t>>> attitude();
  // The door notice (the camera does not answer it).
  camera::Result<> door(bool open);
  // How many pictures the camera lists, and the newest's id.
  struct Listed {
    size_t count = 0;
    int64_t newest = -1;
  };
  camera::Result<Listed> pictures();
  // The model's picture run: clear, capture, list, fetch; the bytes, not written.
  camera::Result<std::vector<uint8_t>> takePicture();
  // Into name in the run's folder, atomically (camera/picturefile.h).
  camera::Result<> writePicture(const std::string &name, const std::vector<uint8_t> &bytes);
  // The upload of file, then the wait for the camera to answer again where it
  // restarts (firmware, application).
  camera::Result<> upload(FlashKind kind, const std::string &file, const std::string &modelName);
  camera::Result<> factoryReset();
  // Sleeps, false when stopped meanwhile.
  bool pause(std::chrono::milliseconds duration);
  bool stopped() const { return stop_.requested(); }
  int model() const { return model_; }

 private:
  camera::Failure emptyRead(const char *what);
  camera::Failure stoppedIfEmpty(camera::Failure failure, const char *what);

  CameraSp &camera_;
  const int model_;
  camera::RunStop &stop_;
  const std::string folder_;
};

}  // namespace station
