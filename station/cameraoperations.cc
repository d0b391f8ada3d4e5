#include "station/cameraoperations.h"

#include <thread>

#include "camera/cameraproperties.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/cameraanswers.h"
#include "camera/picturefamily.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "camera/protocol.h"
#include "camera/uploadrun.h"

namespace station {

namespace {

using camera::fail;
using camera::ResultKind;

bool kolva(int model) { return !camera::speaksDeviceCommands(camera::cameraModelFor(model)); }

}  // namespace

// A read that answered with nothing: the camera said no value.
camera::Failure CameraOperations::emptyRead(const char *what) {
  if (stopped()) return fail(ResultKind::stopped, std::string(what) + " stopped");
  return fail(ResultKind::badReply, std::string(what) + ": an empty value");
}

// A stop while the camera answered can leave its answer empty: that read was stopped.
camera::Failure CameraOperations::stoppedIfEmpty(camera::Failure failure, const char *what) {
  return failure.kind == ResultKind::badReply && stopped() ? emptyRead(what) : failure;
}

bool CameraOperations::pause(std::chrono::milliseconds duration) { return stop_.pause(duration); }

camera::Result<> CameraOperations::heartbeat() {
  const camera::Result<> answered = camera::cameraAnswers(camera_, camera::cameraModelFor(model_));
  if (!answered) return stoppedIfEmpty(answered.failure(), "heartbeat");
  return answered;
}

camera::Result<CameraVersions> CameraOperations::versions() {
  CameraVersions v;
  if (kolva(model_)) {
    const camera::Result<camera::KolvaVersionReply> reply = camera::askKolvaVersion(camera_);
    if (!reply) return stoppedIfEmpty(camera::failureOf(reply), "version");
    if (!reply->read.parsed || reply->read.version.empty())
      return fail(ResultKind::badReply, "no version in the answer", "版本应答中没有版本");
    v.app = reply->read.version;
    return v;
  }
  const camera::Result<std::string> app = camera_.getAppVersion();
  if (!app) return camera::failureOf(app);
  const camera::Result<std::string> system = camera_.getSystemVersion();
  if (!system) return camera::failureOf(system);
  const camera::Result<std::string> vt = camera_.getVtVersion();
  if (!vt) return camera::failureOf(vt);
  v.app = *app;
  v.system = *system;
  v.vt = *vt;
  if (v.app.empty() && v.system.empty() && v.vt.empty()) return emptyRead("versions");
  return v;
}

camera::Result<std::string> CameraOperations::modelInfo() {
  camera::Result<std::string> info = camera_.getModelInfo();
  if (info && info->empty()) return emptyRead("model info");
  return info;
}

camera::Result<std::string> CameraOperations::serialNumber() {
  camera::Result<std::string> sn = camera_.getSn();
  if (sn && sn->empty()) return emptyRead("serial number");
  return sn;
}

camera::Result<std::vector<uint8_t>> CameraOperations::readProperty(uint8_t id) {
  camera::Result<std::vector<uint8_t>> value = camera_.getCommonProperty(id, camera::command::kReadItem);
  if (value && value->empty()) return emptyRead("property");
  return value;
}

camera::Result<> CameraOperations::writeProperty(uint8_t id, const std::vector<uint8_t> &value) {
  return camera_.setCommonProperty(id, value, camera::command::kWriteItem);
}

// The camera answers successive reads of its attitude item with the four
// readings in turn; the property table says which reading is no value.
camera::Result<std::vector<std::optional<uint32_t>>> CameraOperations::attitude() {
  std::vector<std::optional<uint32_t>> readings;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !pause(std::chrono::milliseconds(100))) return emptyRead("attitude");
    const camera::Result<std::vector<uint8_t>> read = readProperty(camera::property::kAttitude);
    if (!read) return camera::failureOf(read);
    readings.push_back(camera::attitudeReading(*read));
  }
  return readings;
}

camera::Result<> CameraOperations::door(bool open) { return camera_.opDoor(open); }

camera::Result<CameraOperations::Listed> CameraOperations::pictures() {
  auto count = [](const auto &list, unsigned idWidth) -> camera::Result<Listed> {
    if (!list) return camera::failureOf(list);
    Listed listed;
    listed.count = list->size();
    for (const auto &record : *list)
      listed.newest = std::max<int64_t>(listed.newest, int64_t(camera::littleEndian(record->data(), idWidth)));
    return listed;
  };
  if (camera::cameraModelFor(model_).pictureLists == camera::PictureLists::v1)
    return count(camera::V1Pictures::list(camera_), camera::V1Pictures::layout.idWidth);
  return count(camera::OriginPictures::list(camera_), camera::OriginPictures::layout.idWidth);
}

// The model's own picture run, paced as every front end paces it.
camera::Result<std::vector<uint8_t>> CameraOperations::takePicture() {
  const camera::CameraModel &row = camera::cameraModelFor(model_);
  if (row.pictureFlow == camera::PictureFlow::kolva)
    return camera_.getKolvaModbusPic(camera::kKolvaPictureNumber, camera::PictureWrite::byCaller);
  const camera::PictureRunSteps &steps =
      row.pictureFlow == camera::PictureFlow::v1 ? camera::kV1PictureRun : camera::kOriginPictureRun;
  return camera::runPictureRun(camera_, steps, stop_, camera::PictureWrite::byCaller).picture;
}

camera::Result<> CameraOperations::writePicture(const std::string &name, const std::vector<uint8_t> &bytes) {
  return camera::writePictureFile(camera::picturePath(folder_, name), bytes.data(), bytes.size());
}

camera::Result<> CameraOperations::upload(FlashKind kind, const std::string &file, const std::string &modelName) {
  camera::UploadOrder order{camera::UploadKind::model, file, modelName};
  if (kind == FlashKind::firmware) order.kind = camera::UploadKind::firmware;
  if (kind == FlashKind::app) {
    order.kind = camera::cameraModelFor(model_).updateKind == camera::AppUpdateKind::v1 ? camera::UploadKind::appV1
                                                                                         : camera::UploadKind::app;
    if (order.name.empty()) order.name = file.substr(file.find_last_of("/\\") + 1);
  }
  camera::UploadRunHooks hooks;
  hooks.answers = [this](CameraSp &) { return heartbeat(); };
  return camera::runUpload(camera_, order, stop_, hooks).ended;
}

camera::Result<> CameraOperations::factoryReset() { return camera_.resetToFactory(); }

}  // namespace station
