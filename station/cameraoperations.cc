#include "station/cameraoperations.h"

#include <exception>
#include <thread>

#include "camera/bytes.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/heartbeatwait.h"
#include "camera/kolvaversion.h"
#include "camera/picturefamily.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "camera/protocol.h"
#include "serial/serial.h"

namespace station {

namespace {

using camera::fail;
using camera::ResultKind;

bool kolva(int model) { return !camera::speaksDeviceCommands(camera::cameraModelFor(model)); }

}  // namespace

// Whatever the camera layer still raises becomes the operation's failure: a
// lost device is a lost link, a text the camera layer raised is a refusal.
template <typename T, typename F>
camera::Result<T> CameraOperations::guarded(const char *what, F &&run) {
  try {
    return run();
  } catch (const serial::IOException &e) {
    return fail(ResultKind::linkLost, std::string(what) + ": " + e.what());
  } catch (const serial::PortNotOpenedException &e) {
    return fail(ResultKind::portError, std::string(what) + ": " + e.what());
  } catch (const std::exception &e) {
    return fail(ResultKind::refused, std::string(what) + ": " + e.what());
  } catch (const char *text) {
    return fail(ResultKind::refused, std::string(what) + ": " + text);
  } catch (const std::string &text) {
    return fail(ResultKind::refused, std::string(what) + ": " + text);
  }
}

// A read that ended empty: stopped, the device gone, or no answer.
camera::Failure CameraOperations::emptyRead(const char *what) {
  if (stopped()) return fail(ResultKind::stopped, std::string(what) + " stopped");
  if (camera_.isLinkLost()) return fail(ResultKind::linkLost, std::string(what) + ": the device went away");
  return fail(ResultKind::noAnswer, std::string(what) + ": nothing read");
}

bool CameraOperations::pause(std::chrono::milliseconds duration) { return pauseUnlessCalledOff(duration, stop_); }

camera::Result<> CameraOperations::heartbeat() {
  return guarded<camera::Done>("heartbeat", [&]() -> camera::Result<> {
    const bool answered = kolva(model_) ? !camera_.getKolvaModbusProperty({}).empty() : camera_.testHeartBeat();
    if (answered) return camera::Done{};
    return emptyRead("heartbeat");
  });
}

camera::Result<CameraVersions> CameraOperations::versions() {
  return guarded<CameraVersions>("versions", [&]() -> camera::Result<CameraVersions> {
    CameraVersions v;
    if (kolva(model_)) {
      const std::string answer = camera_.getKolvaModbusProperty({});
      if (answer.empty()) return emptyRead("version");
      const camera::KolvaVersion read = camera::kolvaVersionFromAnswer(answer);
      if (!read.parsed || read.version.empty())
        return fail(ResultKind::badReply, "no version in the answer", "版本应答中没有版本");
      v.app = read.version;
      return v;
    }
    v.app = camera_.getAppVersion();
    v.system = camera_.getSystemVersion();
    v.vt = camera_.getVtVersion();
    if (v.app.empty() && v.system.empty() && v.vt.empty()) return emptyRead("versions");
    return v;
  });
}

camera::Result<std::string> CameraOperations::modelInfo() {
  return guarded<std::string>("model info", [&]() -> camera::Result<std::string> {
    std::string info = camera_.getModelInfo();
    if (info.empty()) return emptyRead("model info");
    return info;
  });
}

camera::Result<std::string> CameraOperations::serialNumber() {
  return guarded<std::string>("serial number", [&]() -> camera::Result<std::string> {
    std::string sn = camera_.getSn();
    if (sn.empty()) return emptyRead("serial number");
    return sn;
  });
}

camera::Result<std::vector<uint8_t>> CameraOperations::readProperty(uint8_t id) {
  return guarded<std::vector<uint8_t>>("property", [&]() -> camera::Result<std::vector<uint8_t>> {
    std::vector<uint8_t> value = camera_.getCommonProperty(id, camera::command::kReadItem);
    if (value.empty()) return emptyRead("property");
    return value;
  });
}

camera::Result<> CameraOperations::writeProperty(uint8_t id, const std::vector<uint8_t> &value) {
  return guarded<camera::Done>("property write", [&]() -> camera::Result<> {
    if (camera_.setCommonProperty(id, value, camera::command::kWriteItem)) return camera::Done{};
    if (stopped() || camera_.isLinkLost()) return emptyRead("property write");
    return fail(ResultKind::refused, "the camera did not take the value", "摄像头未接受写入");
  });
}

// The camera answers successive reads of its attitude item with the four
// readings in turn; FF FF 7F in bytes 1 to 3 says it has no value.
camera::Result<std::vector<std::optional<uint32_t>>> CameraOperations::attitude() {
  using Readings = std::vector<std::optional<uint32_t>>;
  return guarded<Readings>("attitude", [&]() -> camera::Result<Readings> {
    Readings readings;
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && !pause(std::chrono::milliseconds(100))) return emptyRead("attitude");
      const std::vector<uint8_t> r = camera_.getCommonProperty(camera::property::kAttitude, camera::command::kReadItem);
      if (r.empty()) return emptyRead("attitude");
      const bool noValue = r.size() < 4 || (r[1] == 0xFF && r[2] == 0xFF && r[3] == 0x7F);
      readings.push_back(noValue ? std::nullopt : std::optional<uint32_t>(camera::readLe32(r, 0)));
    }
    return readings;
  });
}

camera::Result<> CameraOperations::door(bool open) {
  return guarded<camera::Done>("door", [&]() -> camera::Result<> {
    camera_.opDoor(open);
    return camera::Done{};
  });
}

camera::Result<CameraOperations::Listed> CameraOperations::pictures() {
  return guarded<Listed>("pictures", [&]() -> camera::Result<Listed> {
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
  });
}

// Paced as every front end paces the run: the capture and the list at their
// times after the clear.
camera::Result<std::vector<uint8_t>> CameraOperations::takePicture() {
  using Bytes = std::vector<uint8_t>;
  return guarded<Bytes>("picture", [&]() -> camera::Result<Bytes> {
    const camera::CameraModel &row = camera::cameraModelFor(model_);
    if (row.pictureFlow == camera::PictureFlow::kolva)
      return camera_.getKolvaModbusPic(camera::kKolvaPictureNumber, camera::PictureWrite::byCaller);
    const camera::PictureRunSteps &steps =
        row.pictureFlow == camera::PictureFlow::v1 ? camera::kV1PictureRun : camera::kOriginPictureRun;
    const camera::OperationLimits limits = camera_.getLimits();
    const auto start = std::chrono::steady_clock::now();
    auto until = [&](std::chrono::milliseconds after) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + after - std::chrono::steady_clock::now());
      return left.count() <= 0 || pause(left);
    };
    if (!steps.clear(camera_)) return stopped() ? emptyRead("picture") : fail(ResultKind::refused, "clear failed", "清除摄像头图片失败");
    if (!until(limits.captureAfterClear)) return emptyRead("picture");
    // The list still runs after a failed capture: a picture taken anyway is listed there.
    steps.capture(camera_);
    if (!until(limits.listAfterClear)) return emptyRead("picture");
    const camera::Result<camera::ListedPicture> picked = steps.pick(camera_);
    if (!picked) return camera::failureOf(picked);
    return steps.fetch(camera_, *picked, camera::PictureWrite::byCaller);
  });
}

camera::Result<> CameraOperations::writePicture(const std::string &name, const std::vector<uint8_t> &bytes) {
  return camera::writePictureFile(camera::picturePath(folder_, name), bytes.data(), bytes.size());
}

camera::Result<> CameraOperations::upload(FlashKind kind, const std::string &file, const std::string &modelName) {
  return guarded<camera::Done>("upload", [&]() -> camera::Result<> {
    const camera::OperationLimits limits = camera_.getLimits();
    camera::Result<> sent;
    const HeartbeatWait *back = nullptr;
    switch (kind) {
      case FlashKind::firmware:
        camera_.setFirewareFilePath(file);
        sent = camera_.firewareUpdate();
        back = &limits.afterFirmware;
        break;
      case FlashKind::app:
        back = &limits.afterApp;
        if (camera::cameraModelFor(model_).updateKind == camera::AppUpdateKind::v1) {
          const std::string name = modelName.empty() ? file.substr(file.find_last_of("/\\") + 1) : modelName;
          sent = camera_.appUpdateV1(name, file) ? camera::Result<>(camera::Done{})
                                                   : camera::Result<>(fail(ResultKind::refused, "V1 update failed"));
        } else {
          camera_.setAppFilePath(file);
          sent = camera_.appUpdate();
        }
        break;
      case FlashKind::model:
        camera_.setModelNameAndPath(modelName, file);
        sent = camera_.modelUpdate();
        break;
    }
    if (!sent || !back) return sent;
    const bool answered = waitForAnswer(
        *back, [&](std::chrono::milliseconds d) { return pause(d); }, [](int, int) {},
        [&] { return heartbeat().ok(); });
    if (answered) return camera::Done{};
    if (stopped()) return emptyRead("upload");
    return fail(ResultKind::noAnswer, "the camera did not answer after its restart", "摄像头重启后未恢复应答");
  });
}

camera::Result<> CameraOperations::factoryReset() {
  return guarded<camera::Done>("factory reset", [&]() -> camera::Result<> {
    if (camera_.resetToFactory()) return camera::Done{};
    if (stopped() || camera_.isLinkLost()) return emptyRead("factory reset");
    return fail(ResultKind::refused, "the camera refused the reset", "摄像头拒绝恢复出厂设置");
  });
}

}  // namespace station
