/*
 * Carries out one command on one camera and returns an Outcome: a JSON result with a text on
 * success, or an error text with the failure's kind. runCommand picks the handler, which calls the
 * camera through CameraSp or a longer run such as runUpload, and turns its camera::Result into the
 * Outcome through succeeded, failedAs or failedWith. The context carries the options, waits,
 * progress and stop signals that the handlers share. Serial numbers and properties are read back
 * after a write before it counts as done. The remaining functions read the waits from the
 * environment and map failure kinds to exit codes.
 */
#include "cli/commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <type_traits>

#include "camera/bytes.h"
#include "camera/cameramodel.h"
#include "camera/cameraproperties.h"
#include "camera/camerasp.h"
#include "camera/cameraanswers.h"
#include "camera/picturefamily.h"
#include "camera/picturefile.h"
#include "camera/picturerun.h"
#include "camera/protocol.h"
#include "camera/uploadrun.h"
#include "cli/uploadmark.h"
#include "camera/replydata.h"
#include "cli/productiontest.h"
#include "cli/wording.h"

namespace cli {

namespace {

using std::chrono::milliseconds;
using json = nlohmann::json;

// An unset or empty variable gives no value, so the caller keeps its default. strtol ignores what
// follows the digits: "250ms" reads as 250, while a word without a leading number reads as 0 and
// still counts as set.
std::optional<long> environmentMs(const char *name) {
  const char *value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::strtol(value, nullptr, 10);
}

Outcome succeeded(json result, std::string text) {
  return Outcome{true, std::move(result), std::move(text), {}, std::nullopt};
}
// A failed result told with the command's own text and its kind. A lost link
// reads "串口连接已断开：" and the system's text, whatever the command.
Outcome failedAs(const camera::Failure &failure, std::string error, json result = nullptr) {
  return Outcome::failure(failure.kind,
                          failure.kind == camera::ResultKind::linkLost ? say("串口连接已断开：", "the serial link was lost: ") + failure.detail
                                                                       : std::move(error),
                          std::move(result));
}
// Unlike failedAs, the wording comes from the camera library, chosen by the operation and the
// failure together.
Outcome failedWith(const camera::Failure &failure, camera::TextId operation, json result = nullptr) {
  return Outcome::failure(failure.kind, camera::operatorText(operation, failure), std::move(result));
}

const camera::CameraModel &modelOf(const CommandContext &c) { return camera::cameraModelFor(c.options.model); }


// Splits the answer at its zero bytes, drops empty fields, and gives the rest both ways: appended
// to fields and joined for people. "A", two zero bytes and "B" give the fields A and B and the
// text "A | B".
std::string modelInfoText(const std::string &info, json &fields) {
  std::string text;
  size_t start = 0;
  while (start <= info.size()) {
    // find returns npos when no zero byte is left; the clamp to the size lets a last field without
    // a terminator be taken, and then start passes the size and the loop ends.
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
  // A model without the device commands is asked one version query instead of the five reads
  // below, and its result has only the version and the answer it was read from.
  if (!camera::speaksDeviceCommands(modelOf(c))) {
    const camera::Result<camera::KolvaVersionReply> asked = camera::askKolvaVersion(camera);
    if (!asked) return failedAs(asked.failure(), say("摄像头未应答版本查询", "the camera did not answer the version query"));
    const auto &[answer, read] = *asked;
    // An answer that parsed but holds no version is quoted as it came; one that did not parse is
    // told by its parse error. The JSON keeps the answer in both cases.
    if (!read.parsed || read.version.empty())
      return Outcome::failure(camera::ResultKind::badReply,
                              say("版本应答中没有版本: ", "no version in the version answer: ") + (read.parsed ? answer : read.error), json{{"answer", answer}});
    return succeeded(json{{"version", read.version}, {"answer", answer}}, say("版本 ", "version ") + read.version);
  }
  // Each read goes on after a failed one; the first failure is the command's.
  std::optional<camera::Failure> firstFailure;
  // Turns a failed read into an empty string, so the reads below can run one after another and
  // failures are sorted out at the end. A read that succeeds with an empty value leaves
  // firstFailure untouched.
  auto valueOf = [&firstFailure](const camera::Result<std::string> &read) {
    if (read) return *read;
    if (!firstFailure) firstFailure = read.failure();
    return std::string();
  };
  const std::string app = valueOf(camera.getAppVersion());
  const std::string system = valueOf(camera.getSystemVersion());
  const std::string vt = valueOf(camera.getVtVersion());
  const std::string model = valueOf(camera.getModelInfo());
  const std::string sn = valueOf(camera.getSn());
  json fields = json::array();
  const std::string modelText = modelInfoText(model, fields);
  // Built before the check for missing values, so that a failed command still hands over whatever
  // was read.
  json result{{"appVersion", app}, {"systemVersion", system}, {"vtVersion", vt}, {"modelInfo", fields}, {"sn", sn}};
  std::string missing;
  const std::pair<std::string, const std::string *> reads[] = {{say("应用版本", "application version"), &app},
                                                               {say("系统版本", "system version"), &system},
                                                               {say("VT 版本", "VT version"), &vt},
                                                               {say("模型信息", "model information"), &model},
                                                               {say("序列号", "serial number"), &sn}};
  for (const auto &[name, value] : reads)
    if (value->empty()) missing += std::string(missing.empty() ? "" : say("、", ", ")) + name;
  // One missing value fails the whole command. If no read failed and a value merely came back
  // empty, there is no first failure to report and the kind is badReply.
  if (!missing.empty())
    return failedAs(firstFailure.value_or(camera::fail(camera::ResultKind::badReply, "empty value")), say("未读到", "not read: ") + missing,
                    result);
  return succeeded(result, say("应用 ", "application ") + app + say("，系统 ", ", system ") + system + say("，VT ", ", VT ") + vt + say("，模型 ", ", model ") + modelText + say("，序列号 ", ", serial number ") + sn);
}

Outcome serialNumber(CameraSp &camera, const CommandContext &c) {
  // With a new number, success means that the camera returns exactly that number when asked again;
  // an accepted write alone is not enough. A different number is reported as refused, with the one
  // the camera holds in the result.
  if (c.options.newSn) {
    if (const camera::Result<> set = camera.setSn(*c.options.newSn); !set)
      return failedAs(set.failure(), say("设置序列号失败", "setting the serial number failed"));
    const camera::Result<std::string> readBack = camera.getSn();
    if (!readBack) return failedAs(readBack.failure(), say("未读到序列号", "the serial number was not read"));
    const std::string &back = *readBack;
    if (back != *c.options.newSn)
      return Outcome::failure(camera::ResultKind::refused, say("读回的序列号是 \"", "the serial number read back is \"") + back + "\"", json{{"sn", back}});
    return succeeded(json{{"sn", back}}, say("序列号已设为 ", "serial number set to ") + back);
  }
  const camera::Result<std::string> read = camera.getSn();
  if (!read || read->empty())
    return failedAs(read ? camera::fail(camera::ResultKind::badReply, "empty serial number") : read.failure(),
                    say("未读到序列号", "the serial number was not read"));
  const std::string &sn = *read;
  return succeeded(json{{"sn", sn}}, say("序列号 ", "serial number ") + sn);
}

// Decimal values with single spaces: the bytes 0x01 and 0x14 give "1 20".
std::string bytesText(const std::vector<uint8_t> &bytes) {
  std::string text;
  for (uint8_t b : bytes) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

// A property's value as the table reads it: a number, a list of numbers, a
// text; raw bytes with --raw, or when the value is not what the table says.
struct PropertyReading {
  json value;
  std::string text;
};

PropertyReading readingOf(const camera::CameraProperty *property, const std::vector<uint8_t> &bytes) {
  using E = camera::PropertyEncoding;
  // Only the plain bytes encoding has its length checked against the table; text and le32 are left
  // to their own decoders. Without a table entry, or with a wrong length, the value is shown as
  // raw bytes and without a unit, since the table's meaning may not apply.
  const bool sized = property && (property->encoding != E::bytes || bytes.size() == property->valueBytes);
  if (!sized || property->encoding == E::opaque) return {bytes, bytesText(bytes)};
  // The unit must not be a null pointer; an empty one means there is none. The space is part of
  // the suffix, so a value without a unit ends cleanly.
  const std::string unit = *property->unit ? std::string(" ") + property->unit : "";
  switch (property->encoding) {
    case E::text: {
      const std::string text = camera::textUpToZero(bytes);
      return {text, text};
    }
    case E::le32: {
      const std::optional<uint32_t> reading = camera::attitudeReading(bytes);
      // A value the decoder gives no number for is still a successful read: the JSON value is null
      // and the text says so, without a unit.
      if (!reading) return {nullptr, say("无读数", "no reading")};
      return {*reading, std::to_string(*reading) + unit};
    }
    case E::bytes:
    case E::opaque:
      break;
  }
  // A single byte becomes a plain number in the JSON, not a list of one, so a byte of 30 gives 30
  // and not [30].
  if (bytes.size() == 1) return {bytes[0], std::to_string(bytes[0]) + unit};
  return {bytes, bytesText(bytes) + unit};
}

json propertyResult(const Options &o, const PropertyReading &reading) {
  json result{{"id", o.property}, {"value", reading.value}};
  // Scripts can rely on id being the number; property is the table's name when there is an entry
  // and otherwise the same number. The unit key is left out when there is no unit.
  result["property"] = o.propertyInfo ? json(o.propertyInfo->name) : json(o.property);
  if (o.propertyInfo && *o.propertyInfo->unit) result["unit"] = o.propertyInfo->unit;
  return result;
}

std::string propertyTitle(const Options &o) {
  if (!o.propertyInfo) return say("属性 ", "property ") + std::to_string(o.property);
  return std::string(camera::text(o.propertyInfo->label)) + " (" + o.propertyInfo->name + ")";
}

Outcome getProperty(CameraSp &camera, const Options &o) {
  const camera::Result<std::vector<uint8_t>> value = camera.getCommonProperty(o.property, camera::command::kReadItem);
  // An empty value counts as a bad reply, so that no blank reading is passed off as a success.
  if (!value || value->empty())
    return failedAs(value ? camera::fail(camera::ResultKind::badReply, "empty value") : value.failure(),
                    say("读取", "reading ") + propertyTitle(o) + say("失败", " failed"));
  const PropertyReading reading = readingOf(o.propertyInfo, *value);
  return succeeded(propertyResult(o, reading), propertyTitle(o) + " = " + reading.text);
}

// The write, then a read-back: the camera must hold what was written.
Outcome setProperty(CameraSp &camera, const Options &o) {
  if (const camera::Result<> set = camera.setCommonProperty(o.property, o.values, camera::command::kWriteItem); !set)
    return failedAs(set.failure(), say("写", "writing ") + propertyTitle(o) + say("失败", " failed"));
  // The write has been accepted by now, so a failure from here on is worded as written but not
  // confirmed, and the user knows that the camera may have changed.
  const camera::Result<std::vector<uint8_t>> read = camera.getCommonProperty(o.property, camera::command::kReadItem);
  if (!read || read->empty())
    return failedAs(read ? camera::fail(camera::ResultKind::badReply, "empty value") : read.failure(),
                    say("已写", "wrote ") + propertyTitle(o) + say("，但读回失败", ", but reading it back failed"));
  const std::vector<uint8_t> &back = *read;
  const PropertyReading reading = readingOf(o.propertyInfo, back);
  // The raw bytes are compared, not the readings, because different bytes can read the same, such
  // as texts that differ only after their zero byte. The result carries what the camera holds, not
  // what was asked for.
  if (back != o.values)
    return Outcome::failure(camera::ResultKind::refused,
                            say("已写", "wrote ") + propertyTitle(o) + say("，但读回的值是 ", ", but the value read back is ") + reading.text, propertyResult(o, reading));
  return succeeded(propertyResult(o, reading), propertyTitle(o) + say(" 已设为 ", " set to ") + reading.text + say("（已读回）", " (read back)"));
}

// The transfer's result: the file holds its bytes on success; on failure an
// older file of that name stays as it was.
Outcome pictureWritten(const CommandContext &c, uint32_t number,
                       const std::function<camera::Result<CameraSp::Bytes>()> &transfer) {
  // The path is worked out here only to name the file in the result; the transfer does the
  // writing. Both must use the same folder and number, or the result would name a file that is not
  // there.
  const std::string file = camera::picturePath(c.pictureFolder, camera::pictureFileName(number));
  const camera::Result<CameraSp::Bytes> picture = transfer();
  // The progress is closed before either outcome, so a failed transfer does not leave it open.
  c.progress.finish();
  if (!picture) return failedWith(picture.failure(), camera::TextId::fetchPicture);
  return succeeded(json{{"file", file}, {"id", number}, {"bytes", picture->size()}}, say("图片已写入 %1", "picture written to %1", {file}));
}

Outcome take(CameraSp &camera, const CommandContext &c, const camera::PictureRunSteps &steps) {
  const camera::PictureRunResult run = camera::runPictureRun(camera, steps, c.stop, camera::PictureWrite::byTransfer);
  // The checks follow the order of the run. fetched is empty when the run did not get as far as a
  // listed picture, and the reason is then in run.picture; only after this check may fetched be
  // dereferenced.
  if (!run.cleared) return failedAs(run.cleared.failure(), say("清除摄像头图片失败", "clearing the camera's pictures failed"));
  if (!run.fetched) return failedWith(run.picture.failure(), camera::TextId::readPictureListAfterTake);
  // The run has already made the transfer. The lambda only hands over its result, so nothing is
  // fetched twice.
  return pictureWritten(c, static_cast<uint32_t>(run.fetched->number), [&] { return run.picture; });
}

Outcome takePicture(CameraSp &camera, const CommandContext &c) {
  // The kolva flow fetches one fixed picture number and needs neither clearing nor a list. The
  // other two share take and differ in the steps they pass to it.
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
  // The id starts at the first byte and is as wide as the family's layout says; size, digest and
  // the V1 fields are found by the layout's offsets. The record must be long enough for all of
  // them.
  const auto &layout = Family::layout;
  json record{{"id", camera::littleEndian(r.data(), layout.idWidth)},
              {"size", camera::littleEndian(r.data() + layout.sizeAt, 4)},
              {"md5", camera::toHex(r.data() + layout.md5At, 16)}};
  // The branch is dropped at compile time for another family, whose layout therefore need not have
  // dateAt or groupAt.
  if constexpr (std::is_same_v<Family, camera::V1Pictures>) {
    record["date"] = camera::littleEndian(r.data() + layout.dateAt, 4);
    record["gid"] = r[layout.groupAt];
  }
  return record;
}

template <typename Family>
Outcome pictureCommand(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  // Deleting everything needs no record, so it is done before the list is read and works even when
  // the list could not be.
  if (o.command == Command::remove && !o.pictureId) {
    if (const camera::Result<> deleted = Family::deleteAll(camera); !deleted)
      return failedAs(deleted.failure(), say("删除全部图片失败", "deleting all pictures failed"));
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
  // From here on pictureId must be set: a remove without one has returned above, pictures has
  // returned with the list, and fetch relies on the caller to have supplied it.
  const auto listed = std::find_if(list->begin(), list->end(), [&](const auto &r) {
    return camera::littleEndian(r->data(), Family::layout.idWidth) == *o.pictureId;
  });
  // A number that is not in the list is refused here, without sending the camera a fetch or delete
  // for it.
  if (listed == list->end())
    return failedWith(camera::fail(camera::ResultKind::refused, "not listed",
                                   say("摄像头没有图片 %1", "the camera has no picture %1", {std::to_string(*o.pictureId)})),
                      camera::TextId::findPicture);
  const json record = recordJson<Family>(**listed);
  if (o.command == Command::fetch)
    return pictureWritten(c, *o.pictureId, [&] {
      // The size and digest come from the record just listed, so the transfer is held to the
      // picture as the camera describes it now.
      return Family::fetch(camera, *o.pictureId, record["size"].template get<uint32_t>(), Family::digestOf(**listed));
    });
  camera::Result<> deleted;
  // An id width of 2 stands here for the V1 family. recordJson writes date and gid for V1Pictures
  // alone, so both tests must pick the same family; another family with two-byte ids would have no
  // such keys to read.
  if constexpr (Family::layout.idWidth == 2)
    deleted = Family::deletePicture(camera, *o.pictureId, record["date"].template get<uint32_t>(),
                                    record["gid"].template get<uint8_t>());
  else
    deleted = Family::deletePicture(camera, static_cast<uint8_t>(*o.pictureId));
  if (!deleted) return failedAs(deleted.failure(), say("删除图片 ", "deleting picture ") + std::to_string(*o.pictureId) + say(" 失败", " failed"));
  return succeeded(json{{"deleted", *o.pictureId}}, say("已删除图片 ", "deleted picture ") + std::to_string(*o.pictureId));
}

Outcome upload(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  const bool v1 = o.uploadKind == UploadKind::app && modelOf(c).updateKind == camera::AppUpdateKind::v1;
  // The order starts as a model upload and is changed for firmware and app. An app goes out as
  // appV1 when the camera model updates that way; such an upload neither waits for a mark nor
  // touches one.
  camera::UploadOrder order{camera::UploadKind::model, o.file, o.name};
  if (o.uploadKind == UploadKind::firmware) order.kind = camera::UploadKind::firmware;
  if (o.uploadKind == UploadKind::app) order.kind = v1 ? camera::UploadKind::appV1 : camera::UploadKind::app;
  const std::chrono::milliseconds idle = rawReceiveIdle(c.waits);
  // A camera still in the raw receive of an upload cut short (a run killed
  // or ended at once) would store the query as file data: a run that left its
  // mark is waited out first.
  UploadMark mark(c.port);
  camera::UploadRunHooks hooks;
  // The lambda holds its own copy of the mark, while the original is cleared after success. Both
  // must stand for the same mark of this port. Each progress report renews it, so its age tells
  // how long ago data was last under way.
  hooks.progress = [&progress = c.progress, mark, v1](const std::string &kind, uint64_t done,
                                                      uint64_t total) mutable {
    progress.report(kind, done, total);
    if (!v1) mark.touch();
  };
  hooks.answers = [&o](CameraSp &cam) { return camera::cameraAnswers(cam, camera::cameraModelFor(o.model)); };
  if (!v1) {
    // Only the rest of the idle time is waited: if the camera needs 10 s of quiet and the mark is
    // 4 s old, 6 s remain. With no time left the upload starts at once.
    const std::chrono::milliseconds left = mark.remaining(idle);
    if (left.count() > 0) {
      c.console.message(c.port + say(": 上次上传刚被中断，摄像头可能仍在接收数据；等待 ", ": the last upload was just interrupted and the camera may still be receiving data; waiting ") + pauseText(left) + say("后再上传…", " before uploading…"));
      // If the pause is called off, the command ends as stopped before anything has been sent.
      if (!pauseUnlessCalledOff(left, c.interrupted))
        return Outcome::failure(camera::ResultKind::stopped, say("上传已停止", "the upload stopped"), uploadResult(o, c.progress));
    }
  }
  camera::UploadRunResult run = camera::runUpload(camera, order, c.stop, hooks);
  // Unanswered still (the other run left no mark): once the line has been
  // quiet long enough the camera ends that receive and answers.
  if (!v1 && run.sent.kind() == camera::ResultKind::noAnswer && !run.reach) {
    c.console.message(c.port + say(": 摄像头未应答上传查询，可能仍把线路上的字节当作上次中断的上传数据；等待 ", ": the camera did not answer the upload query and may still take the line's bytes for the interrupted upload's data; waiting ") +
                      pauseText(idle) + say("后再问一次…", " before asking again…"));
    if (pauseUnlessCalledOff(idle, c.interrupted)) run = camera::runUpload(camera, order, c.stop, hooks);
  }
  // The mark is cleared only after success. A failed or stopped run leaves it, so the next upload
  // on this port waits out the camera's receive.
  if (run.sent) mark.clear();
  c.progress.finish();
  json result = uploadResult(o, c.progress);
  if (!run.sent) {
    Outcome outcome = failedWith(run.sent.failure(), camera::TextId::upload, result);
    // How far the upload got is added in brackets, when there was any progress to tell.
    if (!c.progress.reached().empty()) outcome.error += say("（", " (") + c.progress.reached() + say("）", ")");
    return outcome;
  }
  // The camera named the file's end as its offset: no data went out.
  const bool held = result["resumedAt"] == o.fileSize;
  // For a file of 5000 bytes, a resume offset of 5000 means that nothing was sent, while 1024
  // means that the rest was. Without a reach resumedAt is null, which equals no size, and the text
  // reads as a normal upload.
  const std::string done = held ? say("摄像头已有此文件，未发送数据", "the camera has this file already, no data sent") : say("上传完成 ", "upload done ") + sizeText(o.fileSize);
  if (camera::restartsAfterUpload(order.kind)) {
    // A stop during the wait: the camera was not seen back.
    const bool back = run.cameraBack.value_or(false);
    result["cameraBack"] = back;
    // The file did arrive, and the text says so, but the command fails all the same because the
    // camera has not been seen working since.
    if (!back) return Outcome::failure(camera::ResultKind::noAnswer, done + say("，但摄像头重启后未恢复应答", ", but the camera did not answer after its restart"), result);
    return succeeded(result, done + say("，摄像头已恢复应答", ", the camera answers again"));
  }
  return succeeded(result, done);
}

}  // namespace

// Zero or less means not set, and the camera library's own limit applies. Setting the environment
// variable to 0 therefore does not turn the wait off.
std::chrono::milliseconds rawReceiveIdle(const Waits &waits) {
  return waits.rawReceiveIdle.count() > 0 ? waits.rawReceiveIdle : camera::operationLimits().rawReceiveIdle;
}

std::string pauseText(std::chrono::milliseconds pause) {
  char text[32];
  // %g drops trailing zeros: 1500 ms reads as 1.5 and 3000 ms as 3.
  std::snprintf(text, sizeof text, "%g", double(pause.count()) / 1000);
  return say("%1 秒", "%1 s", {text});
}

json uploadResult(const Options &o, const PortProgress &progress) {
  // Indexed by the numeric value of UploadKind, so the order must follow the enum, and a new kind
  // needs its word here too.
  static const char *const kinds[] = {"firmware", "app", "model"};
  const std::optional<PortProgress::UploadReach> reach = progress.uploadReach();
  return json{{"kind", kinds[int(o.uploadKind)]},
              {"file", o.file},
              {"bytes", o.fileSize},
              {"resumedAt", reach ? json(reach->resumedAt) : json(nullptr)},
              {"reached", reach ? json(reach->reached) : json(nullptr)}};
}

// A lost link and a port that cannot be used share one exit code, so a script can tell a
// connection problem from a camera that refused or failed. With no default case, a compiler can
// warn when a new kind is not handled.
int exitCodeOf(camera::ResultKind kind) {
  switch (kind) {
    case camera::ResultKind::ok:
      return exitcode::ok;
    case camera::ResultKind::stopped:
      return exitcode::interrupted;
    case camera::ResultKind::linkLost:
    case camera::ResultKind::portError:
      return exitcode::noPort;
    case camera::ResultKind::refused:
    case camera::ResultKind::noAnswer:
    case camera::ResultKind::badReply:
    case camera::ResultKind::fileError:
      break;
  }
  return exitcode::failed;
}

Waits waitsFromEnvironment() {
  Waits waits;
  // One variable sets the polling interval after firmware, app and reboot alike; other fields of
  // those waits keep their defaults.
  if (auto ms = environmentMs("CAMERA_CLI_RESTART_INTERVAL_MS")) {
    waits.afterFirmware.interval = milliseconds(*ms);
    waits.afterApp.interval = milliseconds(*ms);
    waits.afterReboot.interval = milliseconds(*ms);
  }
  if (auto ms = environmentMs("CAMERA_CLI_BOOT_ALLOWANCE_MS")) waits.bootAllowance = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_ANSWER_BACKOFF_MS")) waits.answerBackoff = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_WATCH_POLL_MS")) waits.watchPoll = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_RAW_RECEIVE_IDLE_MS")) waits.rawReceiveIdle = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_FIRST_BYTE_MS")) waits.transfer.firstByte = milliseconds(*ms);
  if (auto ms = environmentMs("CAMERA_CLI_SILENCE_MS")) waits.transfer.silence = milliseconds(*ms);
  return waits;
}

Outcome runCommand(CameraSp &camera, const CommandContext &c) {
  const Options &o = c.options;
  switch (o.command) {
    case Command::heartbeat:
      if (const camera::Result<> answered = camera.testHeartBeat(); !answered)
        return failedAs(answered.failure(), say("摄像头未应答心跳", "the camera did not answer the heartbeat"));
      // The heartbeat has no data to return, so the JSON result is just true.
      return succeeded(true, say("心跳正常", "heartbeat answered"));
    case Command::info:
      return info(camera, c);
    case Command::get:
      return getProperty(camera, o);
    case Command::set:
      return setProperty(camera, o);
    case Command::sn:
      return serialNumber(camera, c);
    case Command::door:
      // The camera does not answer the door notice: sent is all that is known.
      if (const camera::Result<> sent = camera.opDoor(o.doorOpen); !sent) return failedWith(sent.failure(), camera::TextId::sendDoorNotice);
      return succeeded(json{{"door", o.doorOpen ? "open" : "close"}, {"sent", true}},
                       o.doorOpen ? say("已发送开门通知，摄像头不应答此命令",
                                        "door-open notice sent; the camera does not answer this command")
                                  : say("已发送关门通知，摄像头不应答此命令",
                                        "door-close notice sent; the camera does not answer this command"));
    case Command::reboot:
      if (const camera::Result<> restarted = camera.rebootCamera(); !restarted)
        return failedAs(restarted.failure(), say("重启失败", "the reboot failed"));
      // Success means that the restart was accepted. Nothing here waits for the camera to come
      // back, so a command sent straight afterwards may go unanswered.
      return succeeded(true, say("摄像头正在重启", "the camera is restarting"));
    case Command::reset:
      if (const camera::Result<> reset = camera.resetToFactory(); !reset)
        return failedAs(reset.failure(), say("恢复出厂设置失败", "the factory reset failed"));
      return succeeded(true, say("已恢复出厂设置", "reset to factory settings"));
    case Command::take:
      return takePicture(camera, c);
    case Command::pictures:
    case Command::fetch:
    case Command::remove:
      // The model's list format picks the family here, while take goes by pictureFlow; a new
      // camera model needs both set to match.
      if (modelOf(c).pictureLists == camera::PictureLists::v1) return pictureCommand<camera::V1Pictures>(camera, c);
      return pictureCommand<camera::OriginPictures>(camera, c);
    case Command::upload:
      return upload(camera, c);
    case Command::test:
      return runProductionTest(camera, c);
    // These two do not work on a port. Reaching them here gives a failure without a kind, since no
    // camera operation was tried.
    case Command::ports:
    case Command::results:
      break;
  }
  return Outcome::failure(std::nullopt, say("命令不能在端口上执行", "the command does not run on a port"));
}

}  // namespace cli
