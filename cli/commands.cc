#include "cli/commands.h"

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <type_traits>

#include "camera/bytes.h"
#include "camera/cameramodel.h"
#include "camera/camerasp.h"
#include "camera/kolvaversion.h"
#include "camera/picturefamily.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "camera/protocol.h"
#include "cli/wording.h"

namespace cli {

namespace {

using std::chrono::milliseconds;
using json = nlohmann::json;

std::optional<long> environmentMs(const char *name) {
  const char *value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::strtol(value, nullptr, 10);
}

Outcome succeeded(json result, std::string text) { return Outcome{exitcode::ok, std::move(result), std::move(text), {}, std::nullopt}; }
Outcome failed(std::string error, json result = nullptr) {
  return Outcome{exitcode::failed, std::move(result), {}, std::move(error), std::nullopt};
}
// The exit code of a failed result: 3 when the device went away or the port
// failed, else 1.
Outcome failedWith(const camera::Failure &failure, camera::TextId operation) {
  const bool portGone = failure.kind == camera::ResultKind::linkLost || failure.kind == camera::ResultKind::portError;
  Outcome outcome = failed(camera::operatorText(operation, failure));
  outcome.code = portGone ? exitcode::noPort : exitcode::failed;
  outcome.errorKind = failure.kind;
  return outcome;
}
// A read that ended empty: the device may be gone.
Outcome readFailed(CameraSp &camera, const std::string &error) {
  Outcome outcome = failed(error);
  if (camera.isLinkLost()) {
    outcome.code = exitcode::noPort;
    outcome.error = camera::text(camera::TextId::linkLost);
  }
  return outcome;
}

const camera::CameraModel &modelOf(const CommandContext &c) { return camera::cameraModelFor(c.options.model); }


std::string modelInfoText(const std::string &info, json &fields) {
  std::string text;
  size_t start = 0;
  while (start <= info.size()) {
    const size_t end = std::min(info.find('\0', start), info.size());
    if (end > start) {
      const std::string field = info.substr(start, end - start);
      fields.push_back(field);
      text += (text.empty() ? "" : " | ") + field;
    }
    start = end + 1;
  }
  return text;
}

Outcome info(CameraSp &camera, const CommandContext &c) {
  if (modelOf(c).versionFlow == camera::VersionFlow::kolva) {
    const std::string answer = camera.getKolvaModbusProperty({});
    if (answer.empty()) return readFailed(camera, say("摄像头未应答版本查询", "the camera did not answer the version query"));
    const camera::KolvaVersion read = camera::kolvaVersionFromAnswer(answer);
    if (!read.parsed || read.version.empty())
      return failed(say("版本应答中没有版本: %1", "no version in the version answer: %1", {read.parsed ? answer : read.error}),
                    json{{"answer", answer}});
    return succeeded(json{{"version", read.version}, {"answer", answer}}, say("版本 %1", "version %1", {read.version}));
  }
  const std::string app = camera.getAppVersion();
  const std::string system = camera.getSystemVersion();
  const std::string vt = camera.getVtVersion();
  const std::string model = camera.getModelInfo();
  const std::string sn = camera.getSn();
  json fields = json::array();
  const std::string modelText = modelInfoText(model, fields);
  json result{{"appVersion", app}, {"systemVersion", system}, {"vtVersion", vt}, {"modelInfo", fields}, {"sn", sn}};
  std::string missing;
  const std::pair<std::string, const std::string *> reads[] = {{say("应用版本", "application version"), &app},
                                                               {say("系统版本", "system version"), &system},
                                                               {say("VT 版本", "VT version"), &vt},
                                                               {say("模型信息", "model information"), &model},
                                                               {say("序列号", "serial number"), &sn}};
  for (const auto &[name, value] : reads)
    if (value->empty()) missing += (missing.empty() ? std::string() : say("、", ", ")) + name;
  if (!missing.empty()) {
    Outcome outcome = readFailed(camera, say("未读到%1", "not read: %1", {missing}));
    outcome.result = result;
    return outcome;
  }
  return succeeded(result, say("应用 %1，系统 %2，VT %3，模型 %4，序列号 %5",
                               "application %1, system %2, VT %3, model %4, serial number %5",
                               {app, system, vt, modelText, sn}));
}

Outcome serialNumber(CameraSp &camera, const CommandContext &c) {
  if (c.options.newSn) {
    if (!camera.setSn(*c.options.newSn)) return failed(say("设置序列号失败", "setting the serial number failed"));
    const std::string back = camera.getSn();
    if (back != *c.options.newSn)
      return failed(say("读回的序列号是 \"%1\"", "the serial number read back is \"%1\"", {back}), json{{"sn", back}});
    return succeeded(json{{"sn", back}}, say("序列号已设为 %1", "serial number set to %1", {back}));
  }
  const std::string sn = camera.getSn();
  if (sn.empty()) return readFailed(camera, say("未读到序列号", "the serial number was not read"));
  return succeeded(json{{"sn", sn}}, say("序列号 %1", "serial number %1", {sn}));
}

std::string bytesText(const std::vector<uint8_t> &bytes) {
  std::string text;
  for (uint8_t b : bytes) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

// The transfer's result: the file holds its bytes on success; on failure an
// older file of that name stays as it was.
Outcome pictureWritten(const CommandContext &c, uint32_t number,
                       const std::function<camera::Result<CameraSp::Bytes>()> &transfer) {
  const std::string file = camera::picturePath(c.pictureFolder, camera::pictureFileName(number));
  const camera::Result<CameraSp::Bytes> picture = transfer();
  c.progress.finish();
  if (!picture) return failedWith(picture.failure(), camera::TextId::fetchPicture);
  return succeeded(json{{"file", file}, {"id", number}, {"bytes", picture->size()}}, say("图片已写入 %1", "picture written to %1", {file}));
}

Outcome take(CameraSp &camera, const CommandContext &c, const camera::PictureRunSteps &steps) {
  const auto start = std::chrono::steady_clock::now();
  const camera::OperationLimits limits = camera.getLimits();
  if (!steps.clear(camera)) return failed(say("清除摄像头图片失败", "clearing the camera's pictures failed"));
  std::this_thread::sleep_until(start + limits.captureAfterClear);
  // The list still runs after a failed capture: a picture taken anyway is listed there.
  steps.capture(camera);
  std::this_thread::sleep_until(start + limits.listAfterClear);
  const camera::Result<camera::ListedPicture> picture = steps.pick(camera);
  if (!picture) return failedWith(picture.failure(), camera::TextId::readPictureListAfterTake);
  return pictureWritten(c, static_cast<uint32_t>(picture->number),
                        [&] { return steps.fetch(camera, *picture, camera::PictureWrite::byTransfer); });
}

Outcome takePicture(CameraSp &camera, const CommandContext &c) {
  switch (modelOf(c).pictureFlow) {
    case camera::PictureFlow::kolva:
      return pictureWritten(c, camera::kKolvaPictureNumber,
                            [&] { return camera.getKolvaModbusPic(camera::kKolvaPictureNumber); });
    case camera::PictureFlow::v1:
      return take(camera, c, camera::kV1PictureRun);
    case camera::PictureFlow::origin:
      break;
  }
  return take(camera, c, camera::kOriginPictureRun);
}

// The fields of a list record the program reads: id, size, digest; a V1
// record also names its date and group, which its delete needs.

template <typename Family>
json recordJson(const typename Family::Record &r) {
  const auto &layout = Family::layout;
  json record{{"id", camera::littleEndian(r.data(), layout.idWidth)},
              {"size", camera::littleEndian(r.data() + layout.sizeAt, 4)},
              {"md5", camera::toHex(r.data() + layout.md5At, 16)}};
  if constexpr (std::is_same_v<Family, camera::V1Pictures>) {
    record["date"] = camera::littleEndian(r.data() + layout.dateAt, 4);
    record["gid"] = r[layout.groupAt];
  }
  return record;
}

template <typename Family>
Outcome pictureCommand(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  if (o.command == Command::remove && !o.pictureId) {
    if (!Family::deleteAll(camera)) return failed(say("删除全部图片失败", "deleting all pictures failed"));
    return succeeded(json{{"deleted", "all"}}, say("已删除全部图片", "all pictures deleted"));
  }
  // fetch and delete read the list first: the record names the picture's
  // size and digest, and a V1 delete needs its date and group.
  const camera::Result<typename Family::Records> list = Family::list(camera);
  if (!list) return failedWith(list.failure(), camera::TextId::readPictureList);
  json records = json::array();
  for (const auto &record : *list) records.push_back(recordJson<Family>(*record));
  if (o.command == Command::pictures)
    return succeeded(records, list->empty() ? say("0 张图片", "0 pictures")
                                            : say("%1 张图片：%2", "%1 pictures: %2",
                                                  {std::to_string(list->size()), records.dump()}));
  const auto listed = std::find_if(list->begin(), list->end(), [&](const auto &r) {
    return camera::littleEndian(r->data(), Family::layout.idWidth) == *o.pictureId;
  });
  if (listed == list->end())
    return failedWith(camera::fail(camera::ResultKind::refused, "not listed",
                                   say("摄像头没有图片 %1", "the camera has no picture %1", {std::to_string(*o.pictureId)})),
                      camera::TextId::findPicture);
  const json record = recordJson<Family>(**listed);
  if (o.command == Command::fetch)
    return pictureWritten(c, *o.pictureId, [&] {
      return Family::fetch(camera, *o.pictureId, record["size"].template get<uint32_t>(), Family::digestOf(**listed));
    });
  bool deleted = false;
  if constexpr (Family::layout.idWidth == 2)
    deleted = Family::deletePicture(camera, *o.pictureId, record["date"].template get<uint32_t>(),
                                    record["gid"].template get<uint8_t>());
  else
    deleted = Family::deletePicture(camera, static_cast<uint8_t>(*o.pictureId));
  if (!deleted) return failed(say("删除图片 %1 失败", "deleting picture %1 failed", {std::to_string(*o.pictureId)}));
  return succeeded(json{{"deleted", *o.pictureId}}, say("已删除图片 %1", "picture %1 deleted", {std::to_string(*o.pictureId)}));
}

Outcome upload(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  const camera::CameraModel &model = modelOf(c);
  const HeartbeatWait *waitBack = nullptr;
  // The V1 update still answers true or false.
  camera::Result<> sent = camera::fail(camera::ResultKind::refused, "the V1 application update failed");
  const char *kind = "firmware";
  switch (o.uploadKind) {
    case UploadKind::firmware:
      camera.setFirewareFilePath(o.file);
      sent = camera.firewareUpdate();
      waitBack = &c.waits.afterFirmware;
      break;
    case UploadKind::app:
      kind = "app";
      if (model.updateKind == camera::AppUpdateKind::v1) {
        if (camera.appUpdateV1(o.name, o.file)) sent = camera::Done{};
      } else {
        camera.setAppFilePath(o.file);
        sent = camera.appUpdate();
        waitBack = &c.waits.afterApp;
      }
      break;
    case UploadKind::model:
      kind = "model";
      camera.setModelNameAndPath(o.name, o.file);
      sent = camera.modelUpdate();
      break;
  }
  c.progress.finish();
  json result{{"kind", kind}, {"file", o.file}, {"bytes", o.fileSize}, {"resumedAt", c.progress.resumedAt()}};
  if (!sent) {
    Outcome outcome = failedWith(sent.failure(), camera::TextId::upload);
    if (!c.progress.reached().empty()) outcome.error += say("（%1）", " (%1)", {c.progress.reached()});
    outcome.result = result;
    return outcome;
  }
  if (waitBack) {
    const bool back = waitForAnswer(
        *waitBack, [&](std::chrono::milliseconds d) { return pauseUnlessCalledOff(d, c.interrupted); },
        [](int, int) {}, [&] { return cameraAnswers(camera, o.model); });
    result["cameraBack"] = back;
    if (!back)
      return failed(say("上传完成，但摄像头重启后未恢复应答", "upload done, but the camera did not answer after its restart"),
                    result);
    return succeeded(result, say("上传完成 %1，摄像头已恢复应答", "upload done %1, the camera answers again", {sizeText(o.fileSize)}));
  }
  return succeeded(result, say("上传完成 %1", "upload done %1", {sizeText(o.fileSize)}));
}

}  // namespace

Waits waitsFromEnvironment() {
  Waits waits;
  if (auto ms = environmentMs("CAMERA_CLI_RESTART_INTERVAL_MS")) {
    waits.afterFirmware.interval = milliseconds(*ms);
    waits.afterApp.interval = milliseconds(*ms);
    waits.afterReboot.interval = milliseconds(*ms);
  }
  if (auto ms = environmentMs("CAMERA_CLI_BOOT_ALLOWANCE_MS")) waits.bootAllowance = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_ANSWER_BACKOFF_MS")) waits.answerBackoff = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_WATCH_POLL_MS")) waits.watchPoll = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_RAW_RECEIVE_IDLE_MS")) waits.rawReceiveIdle = milliseconds(*ms);
  return waits;
}

bool cameraAnswers(CameraSp &camera, int model) {
  if (camera::cameraModelFor(model).versionFlow == camera::VersionFlow::kolva)
    return !camera.getKolvaModbusProperty({}).empty();
  return camera.testHeartBeat();
}

Outcome runCommand(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  switch (o.command) {
    case Command::heartbeat:
      if (!camera.testHeartBeat()) return failed(say("摄像头未应答心跳", "the camera did not answer the heartbeat"));
      return succeeded(true, say("心跳正常", "heartbeat answered"));
    case Command::info:
      return info(camera, c);
    case Command::get: {
      const std::vector<uint8_t> value = camera.getCommonProperty(o.property, camera::command::kReadItem);
      if (value.empty()) return readFailed(camera, say("读取属性 %1 失败", "reading property %1 failed", {std::to_string(o.property)}));
      return succeeded(json{{"property", o.property}, {"value", value}},
                       say("属性 %1 = %2", "property %1 = %2", {std::to_string(o.property), bytesText(value)}));
    }
    case Command::set:
      if (!camera.setCommonProperty(o.property, o.values, camera::command::kWriteItem))
        return failed(say("写属性 %1 失败", "writing property %1 failed", {std::to_string(o.property)}));
      return succeeded(json{{"property", o.property}, {"value", o.values}},
                       say("属性 %1 已设为 %2", "property %1 set to %2", {std::to_string(o.property), bytesText(o.values)}));
    case Command::sn:
      return serialNumber(camera, c);
    case Command::door:
      // The camera does not answer the door notice: sent is all that is known.
      camera.opDoor(o.doorOpen);
      return succeeded(json{{"door", o.doorOpen ? "open" : "close"}, {"sent", true}},
                       o.doorOpen ? say("已发送开门通知，摄像头不应答此命令",
                                        "door-open notice sent; the camera does not answer this command")
                                  : say("已发送关门通知，摄像头不应答此命令",
                                        "door-close notice sent; the camera does not answer this command"));
    case Command::reboot:
      if (!camera.rebootCamera()) return failed(say("重启失败", "the reboot failed"));
      return succeeded(true, say("摄像头正在重启", "the camera is restarting"));
    case Command::reset:
      if (!camera.resetToFactory()) return failed(say("恢复出厂设置失败", "the factory reset failed"));
      return succeeded(true, say("已恢复出厂设置", "reset to factory settings"));
    case Command::take:
      return takePicture(camera, c);
    case Command::pictures:
    case Command::fetch:
    case Command::remove:
      if (modelOf(c).pictureLists == camera::PictureLists::v1) return pictureCommand<camera::V1Pictures>(camera, c);
      return pictureCommand<camera::OriginPictures>(camera, c);
    case Command::upload:
      return upload(camera, c);
    case Command::ports:
      break;
  }
  return failed(say("命令不能在端口上执行", "the command does not run on a port"));
}

}  // namespace cli
