/*
 * Carries out one plan step on the camera and judges the outcome. `runStep` picks the function for
 * the step's kind; that function calls the camera, adds measurements to the context and returns
 * early when an operation fails. Afterwards `runStep` turns the measurements into pass or fail,
 * unless the step has already ended in error. The context also carries the production record, into
 * which steps write versions, the serial number and pictures as they go.
 */
#include "station/steps.h"

#include <chrono>

#include "camera/cameramodel.h"
#include "camera/md5.h"
#include "station/picturemeasure.h"

namespace station {

namespace {

using Clock = std::chrono::steady_clock;

// A failed operation: the step errs with the operator's reason.
template <typename T>
bool operated(StepContext &c, const camera::Result<T> &result, const char *operation) {
  // Callers return as soon as this gives false, so the error status set here reaches `runStep`,
  // which then leaves status and detail alone.
  if (result) return true;
  c.step.status = StepStatus::error;
  c.step.detail = camera::operatorText(operation, result);
  c.failure = result.kind();
  return false;
}

std::string bytesText(const std::vector<uint8_t> &bytes) {
  std::string text;
  // `to_string` promotes the byte to an integer, so {1, 0, 255} reads "1 0 255" and not as
  // characters.
  for (uint8_t b : bytes) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

// The model information's fields, separated by zero bytes, as a person reads them.
std::string fieldsText(const std::string &info) {
  std::string text;
  size_t start = 0;
  // "A", two zero bytes, "B" (size 4): start 0 takes "A", start 2 finds an empty field and skips
  // it, start 3 takes "B", and start 5 ends the loop. The result is "A | B".
  while (start <= info.size()) {
    const size_t end = std::min(info.find('\0', start), info.size());
    if (end > start) text += (text.empty() ? "" : " | ") + info.substr(start, end - start);
    start = end + 1;
  }
  return text;
}

Measurement containsMeasurement(std::string name, const std::string &value, const std::optional<std::string> &part) {
  Measurement m;
  m.name = std::move(name);
  m.value = value;
  m.limit = part ? "包含 \"" + *part + "\"" : "存在";
  // Without a part to look for, a value passes by not being empty.
  m.passed = part ? value.find(*part) != std::string::npos : !value.empty();
  return m;
}

// `flashedVersion` and `flash` choose by this which reported text shows the result of an upload.
bool kolva(const StepContext &c) { return !camera::speaksDeviceCommands(camera::cameraModelFor(c.camera.model())); }

// Every versions read goes into the record: the first is "before", the last "after".
void noteVersions(StepContext &c, const CameraVersions &v) {
  // After a single read, before and after are equal; each later read moves only `versionsAfter`.
  if (!c.versionsRead) c.record.versionsBefore = v;
  c.versionsRead = true;
  c.record.versionsAfter = v;
}

void heartbeat(const PlanStep &, StepContext &c) {
  const camera::Result<> answered = c.camera.heartbeat();
  // Silence is a measured result here: "answers" comes out false and the step fails. Other kinds
  // of failure mean the question could not be put properly, so they make the step an error.
  if (!answered && answered.kind() != camera::ResultKind::noAnswer) {
    operated(c, answered, "心跳");
    return;
  }
  c.measure(flagMeasurement("answers", answered.ok(), true));
}

void versions(const PlanStep &p, StepContext &c) {
  const camera::Result<CameraVersions> v = c.camera.versions();
  if (!operated(c, v, "读取版本")) return;
  noteVersions(c, *v);
  const std::pair<const std::optional<TextRule> *, const std::string *> checks[] = {
      {&p.app, &v->app}, {&p.system, &v->system}, {&p.vt, &v->vt}};
  const char *names[] = {"app", "system", "vt"};
  // A version without a rule in the plan gets no measurement, though `noteVersions` has already
  // put it in the record.
  for (size_t i = 0; i < 3; ++i)
    if (*checks[i].first) c.measure(textMeasurement(names[i], *checks[i].second, **checks[i].first));
}

void modelInfo(const PlanStep &p, StepContext &c) {
  const camera::Result<std::string> info = c.camera.modelInfo();
  if (!operated(c, info, "读取模型信息")) return;
  // The search runs over the readable form, so a wanted text that spans two fields has to contain
  // " | " between them.
  c.measure(containsMeasurement("modelInfo", fieldsText(*info), p.contains));
}

void serialNumber(const PlanStep &p, StepContext &c) {
  const camera::Result<std::string> sn = c.camera.serialNumber();
  if (!operated(c, sn, "读取序列号")) return;
  // Stored before it is judged, so the record names the camera even when the number breaks the
  // pattern.
  c.record.serialNumber = *sn;
  if (p.pattern)
    c.measure(textMeasurement("serialNumber", *sn, *p.pattern));
  else
    c.measure(containsMeasurement("serialNumber", *sn, std::nullopt));
  if (!p.unique) return;
  // Without a lookup, uniqueness is unknown rather than false, so the step ends in error and not
  // in fail.
  if (!c.setting.serialNumberTaken) {
    c.step.status = StepStatus::error;
    c.step.detail = "没有结果数据库，无法检查序列号是否唯一";
    return;
  }
  const camera::Result<bool> taken = c.setting.serialNumberTaken(*sn);
  if (!taken) {
    c.step.status = StepStatus::error;
    c.step.detail = "查询结果数据库失败：" + taken.detail();
    return;
  }
  Measurement m = flagMeasurement("unique", !*taken, true);
  c.measure(std::move(m));
}

void property(const PlanStep &p, StepContext &c) {
  // The value is written first and then read back, so the comparison below judges what the camera
  // reports, not what was sent.
  if (!p.set.empty() && !operated(c, c.camera.writeProperty(p.propertyId, p.set), "写属性")) return;
  const camera::Result<std::vector<uint8_t>> value = c.camera.readProperty(p.propertyId);
  if (!operated(c, value, "读取属性")) return;
  if (!p.set.empty()) {
    Measurement m;
    m.name = p.propertyName;
    m.value = bytesText(*value);
    m.limit = "= " + bytesText(p.set);
    m.passed = *value == p.set;
    c.measure(std::move(m));
  }
  // The range applies to the first byte alone: a value of {12, 3} is judged as 12. A step with
  // both `set` and a range gives two measurements of the same name.
  if (p.range.low || p.range.high) c.measure(numberMeasurement(p.propertyName, value->front(), "", p.range));
}

void location(const PlanStep &p, StepContext &c) {
  const camera::Result<std::vector<std::optional<uint32_t>>> readings = c.camera.attitude();
  if (!operated(c, readings, "读取安装位置")) return;
  const char *names[] = {"pitch", "roll", "yaw", "acceleration"};
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<uint32_t> &reading = (*readings)[i];
    if (reading) {
      c.measure(numberMeasurement(names[i], *reading, "", p.attitude[i]));
      continue;
    }
    // A missing reading still leaves a measurement, so the record shows which axis gave nothing.
    // Its limit says only that a reading is wanted when the plan sets no range.
    Measurement none;
    none.name = names[i];
    none.value = "无读数";
    none.limit = p.attitude[i].text().empty() ? "有读数" : p.attitude[i].text();
    c.measure(std::move(none));
  }
}

void picture(const PlanStep &p, StepContext &c) {
  const camera::Result<std::vector<uint8_t>> bytes = c.camera.takePicture();
  if (!operated(c, bytes, "拍照")) return;
  const std::string file = p.name + ".jpg";
  if (!operated(c, c.camera.writePicture(file, *bytes), "写入图片")) return;
  // The entry is added once the file is written, and its MD5 covers the same bytes. It comes
  // before the measuring, so a picture that cannot be decoded is kept in the record too.
  c.record.pictures.push_back(PictureRecord{p.name, file, camera::md5Hex(bytes->data(), bytes->size())});
  if (c.observer.pictureKept) c.observer.pictureKept(c.record.pictures.back(), *bytes);
  const PictureFigures figures = measurePicture(bytes->data(), bytes->size());
  c.measure(flagMeasurement("decoded", figures.decoded, true));
  // The figures mean nothing without a decoded image, so measuring stops here. The detail set now
  // is the one `runStep` keeps.
  if (!figures.decoded) {
    c.step.detail = "图片无法解码：" + figures.error;
    return;
  }
  // An exact size is a range whose ends are equal: 1920 wanted becomes 1920 to 1920.
  if (p.width) c.measure(numberMeasurement("width", figures.width, "px", NumberLimit{double(*p.width), double(*p.width)}));
  if (p.height)
    c.measure(numberMeasurement("height", figures.height, "px", NumberLimit{double(*p.height), double(*p.height)}));
  c.measure(numberMeasurement("meanBrightness", figures.meanBrightness, "", p.brightness));
  c.measure(numberMeasurement("contrast", figures.contrast, "", p.contrast));
  c.measure(numberMeasurement("sharpness", figures.sharpness, "", p.sharpness));
  c.measure(flagMeasurement("oneColour", figures.oneColour, false));
}

// After each notice the camera stores a picture of its own: the list is read
// every 200 ms until it holds a newer picture or the time is up.
void door(const PlanStep &p, StepContext &c) {
  const auto within = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(p.withinSeconds));
  for (const bool open : {true, false}) {
    const char *name = open ? "openPicture" : "closePicture";
    // The list must be read before the notice goes out; read afterwards, it could already hold the
    // new picture, and the wait would never see a change. Each of the two notices gets its own
    // baseline.
    const camera::Result<CameraOperations::Listed> before = c.camera.pictures();
    if (!operated(c, before, "读取图片列表")) return;
    if (!operated(c, c.camera.door(open), open ? "发送开门通知" : "发送关门通知")) return;
    const auto sent = Clock::now();
    std::optional<double> seconds;
    // The time is checked before each pause, so the last list read may end after the limit.
    // `seconds` is then larger than `withinSeconds`, and the numeric limit judges it.
    while (!seconds && Clock::now() - sent < within) {
      if (!c.camera.pause(std::chrono::milliseconds(200))) {
        // A stopped wait is given the form of a failed operation, so it ends the step the same
        // way, with the kind `stopped`.
        operated(c, camera::Result<>(camera::fail(camera::ResultKind::stopped, "door wait stopped")), "等待图片");
        return;
      }
      const camera::Result<CameraOperations::Listed> now = c.camera.pictures();
      if (!operated(c, now, "读取图片列表")) return;
      // Either sign is enough: `newest` still shows a new picture when the count has not grown.
      if (now->count > before->count || now->newest > before->newest)
        seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    }
    const NumberLimit limit{std::nullopt, p.withinSeconds};
    if (seconds) {
      c.measure(numberMeasurement(name, *seconds, "s", limit));
      continue;
    }
    // A notice without a picture does not end the step: after a missing open picture, the close
    // notice is still sent and timed.
    Measurement none;
    none.name = name;
    none.value = "无新图片";
    none.unit = "s";
    none.limit = limit.text() + " s";
    c.measure(std::move(none));
  }
}

// The version an upload of this kind changes, as the camera reports it now.
camera::Result<std::string> flashedVersion(FlashKind kind, StepContext &c) {
  // The model information is read without touching the record's versions; the other path notes
  // them. Where `kolva` holds, every kind of upload is followed by the app version; elsewhere
  // firmware goes by the system version.
  if (kind == FlashKind::model && !kolva(c)) return c.camera.modelInfo();
  const camera::Result<CameraVersions> v = c.camera.versions();
  if (!v) return camera::failureOf(v);
  noteVersions(c, *v);
  return kind == FlashKind::firmware && !kolva(c) ? v->system : v->app;
}

void flash(const PlanStep &p, StepContext &c) {
  // A model file's version is found in its model information; the others are equal.
  auto matches = [&](const std::string &version) {
    return p.flashKind == FlashKind::model && !kolva(c) ? version.find(p.version) != std::string::npos
                                                       : version == p.version;
  };
  const camera::Result<std::string> before = flashedVersion(p.flashKind, c);
  if (!operated(c, before, "读取版本")) return;
  const bool upload = !matches(*before);
  // The wanted value is the value itself, so this measurement passes either way; it only records
  // whether an upload took place, and so its limit is cleared.
  Measurement uploaded = flagMeasurement("uploaded", upload, upload);
  uploaded.limit.clear();
  c.measure(std::move(uploaded));
  // A camera that already reports the wanted version is not flashed again, so repeating the step
  // on it sends no upload.
  if (!upload) {
    c.measure(containsMeasurement("version", *before, p.version));
    return;
  }
  if (!operated(c, c.camera.upload(p.flashKind, p.file, p.modelName), "上传")) return;
  // The version is read again because the step is judged by what the camera now reports, not by
  // the upload having succeeded.
  const camera::Result<std::string> after = flashedVersion(p.flashKind, c);
  if (!operated(c, after, "升级后读取版本")) return;
  Measurement m;
  m.name = "version";
  m.value = p.flashKind == FlashKind::model ? fieldsText(*after) : *after;
  m.limit = (p.flashKind == FlashKind::model && !kolva(c) ? "包含 \"" : "= \"") + p.version + "\"";
  m.passed = matches(*after);
  c.measure(std::move(m));
}

void reset(const PlanStep &, StepContext &c) {
  if (!operated(c, c.camera.factoryReset(), "恢复出厂设置")) return;
  // Reached only when the camera accepted the reset, so the value is fixed; it leaves a trace in
  // the record.
  c.measure(flagMeasurement("reset", true, true));
}

}  // namespace

void runStep(const PlanStep &plan, StepContext &c) {
  switch (plan.kind) {
    case StepKind::heartbeat: heartbeat(plan, c); break;
    case StepKind::versions: versions(plan, c); break;
    case StepKind::modelInfo: modelInfo(plan, c); break;
    case StepKind::serialNumber: serialNumber(plan, c); break;
    case StepKind::property: property(plan, c); break;
    case StepKind::location: location(plan, c); break;
    case StepKind::picture: picture(plan, c); break;
    case StepKind::door: door(plan, c); break;
    case StepKind::flash: flash(plan, c); break;
    case StepKind::reset: reset(plan, c); break;
  }
  if (c.step.status == StepStatus::error) return;
  std::string failed;
  for (const Measurement &m : c.step.measurements)
    if (!m.passed) failed += (failed.empty() ? "" : "；") + failureText(m);
  // A detail left by the step fails it even if every measurement passed, and it takes precedence
  // over the joined failure texts. With no detail and no failed measurement, the step passes.
  c.step.status = failed.empty() && c.step.detail.empty() ? StepStatus::pass : StepStatus::fail;
  if (c.step.detail.empty()) c.step.detail = failed;
}

}  // namespace station
