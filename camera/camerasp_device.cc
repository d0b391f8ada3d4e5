// CameraSp: device information and control. Versions, model information and
// the serial number are items of the camera (read with 0x02 or, for the
// device information, 0xC2); the door, reboot and factory-reset commands
// control it.
#include <chrono>
#include <thread>

#include "camera/bytes.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"
#include "camera/replydata.h"

using camera::LogLine;

namespace {

// The camera is given a pause before a version request: the version reads
// come right after one another.
void pauseBeforeVersionRead(std::chrono::milliseconds pause, const char *line) {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + pause);
  LogLine() << line;
}

// A failed version read logs its detail after prefix.
camera::Result<std::string> loggedRead(camera::Result<std::string> read, const char *prefix) {
  if (!read) LogLine() << prefix << read.detail();
  return read;
}

}  // namespace

camera::Result<std::string> CameraSp::getAppVersion() {
  return guarded<std::string>("getAppVersion", [&] {
    return loggedRead(getPropertyValue(camera::property::kAppVersion, camera::command::kReadItem),
                      "getAppVersion error2:");
  });
}

camera::Result<std::string> CameraSp::getSystemVersion() {
  return guarded<std::string>("getSystemVersion", [&] {
    pauseBeforeVersionRead(limits.versionReadPause, "delay 100ms");
    return loggedRead(getPropertyValue(camera::property::kSystemVersion, camera::command::kReadItem),
                      "getSystemVersion error2:");
  });
}

// Neither the id echo nor the status of the reply is examined.
camera::Result<std::string> CameraSp::getVtVersion() {
  return guarded<std::string>("getVtVersion", [&]() -> camera::Result<std::string> {
    pauseBeforeVersionRead(limits.versionReadPause, "vtversion delay 100ms");
    sendRequest(camera::command::kDeviceInfo, Bytes{camera::deviceInfo::kVtVersion}, false, limits.vtVersion);
    Bytes reply;
    if (!checkData(reply, limits.vtVersion)) {
      LogLine() << "propertyValue error:" << int(camera::command::kDeviceInfo);
      return noWholeReply("VT version", reply);
    }
    LogLine() << "datalen:" << camera::replyDataLength(reply);
    return camera::textUpToZero(camera::replyValue(reply));
  });
}

// The model information keeps every value byte, zero bytes included.
camera::Result<std::string> CameraSp::getModelInfo() {
  return guarded<std::string>("getModelInfo", [&]() -> camera::Result<std::string> {
    sendRequest(camera::command::kDeviceInfo, Bytes{camera::deviceInfo::kModelInfo}, false, limits.modelInfo);
    Bytes reply;
    if (!checkData(reply, limits.modelInfo)) {
      LogLine() << "getModelInfo checkData error";
      return noWholeReply("model information", reply);
    }
    if (camera::replyDataByte(reply, 0) != camera::deviceInfo::kModelInfo) {
      LogLine() << "getModelInfo id error";
      return camera::fail(camera::ResultKind::refused, "model information reply of another id");
    }
    if (camera::replyDataByte(reply, 1) != camera::kStatusOk) {
      LogLine() << "getModelInfo result error";
      return camera::fail(camera::ResultKind::refused, "model information refused");
    }
    LogLine() << "getModel end";
    Bytes value = camera::replyValue(reply);
    return std::string(value.begin(), value.end());
  });
}

camera::Result<std::string> CameraSp::getSn() {
  return guarded<std::string>("getSn", [&]() -> camera::Result<std::string> {
    sendRequest(camera::command::kReadItem, Bytes{camera::property::kSerialNumber}, true, limits.itemRead);
    Bytes reply;
    if (!checkData(reply, limits.itemRead)) {
      LogLine() << "getSnFailed";
      return noWholeReply("serial number", reply);
    }
    if (camera::replyDataByte(reply, 0) != camera::property::kSerialNumber ||
        camera::replyDataByte(reply, 1) != camera::kStatusOk) {
      LogLine() << "get sn failed2";
      return camera::fail(camera::ResultKind::refused, "serial number refused");
    }
    LogLine() << "get sn length:" << camera::replyDataLength(reply);
    std::string sn = camera::textUpToZero(camera::replyValue(reply));
    LogLine() << "sn:" << sn;
    return sn;
  });
}

// The camera stores the serial number with its trailing zero. Success needs
// the camera's status 0x00, as for every other item write.
camera::Result<> CameraSp::setSn(std::string sn) {
  return guarded<camera::Done>("setSn", [&]() -> camera::Result<> {
    LogLine() << "toset sn:" << sn;
    LogLine() << "str size:" << sn.size();
    Bytes data{camera::property::kSerialNumber};
    data.insert(data.end(), sn.begin(), sn.end());
    data.push_back(0x00);
    Bytes reply;
    if (!writeItem(camera::command::kWriteItem, data, reply)) return noWholeReply("serial number write", reply);
    std::optional<uint8_t> flag = camera::replyDataByte(reply, 0), status = camera::replyDataByte(reply, 1);
    if (flag && status) LogLine() << "set sn flag:" << int(*flag) << "  fg2:" << int(*status);
    if (status != camera::kStatusOk) return camera::fail(camera::ResultKind::refused, "serial number write refused");
    return camera::Done{};
  });
}

// Door frame: open flag, Unix time in seconds (low 32 bits, little-endian),
// sequence. The camera does not answer it.
camera::Result<> CameraSp::opDoor(bool open) {
  return guarded<camera::Done>("opDoor", [&]() -> camera::Result<> {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    uint32_t now = static_cast<uint32_t>(seconds);
    Bytes data{uint8_t(open ? 1 : 0)};
    camera::appendLe32(data, now);
    data.push_back(doorSequence);
    ++doorSequence;
    sendRequest(camera::command::kDoor, data, true, limits.door);
    return camera::Done{};
  });
}

camera::Result<> CameraSp::rebootCamera() {
  return guarded<camera::Done>("rebootCamera", [&] { return restartWith(camera::command::kReboot); });
}

camera::Result<> CameraSp::resetToFactory() {
  return guarded<camera::Done>("resetToFactory", [&] { return restartWith(camera::command::kResetToFactory); });
}

// Reboot and factory reset: a request without data, answered with the status
// in data byte 0 before the camera restarts.
camera::Result<> CameraSp::restartWith(uint8_t command) {
  sendRequest(command, Bytes{}, true, limits.restart);
  Bytes reply;
  if (!checkData(reply, limits.restart)) {
    LogLine() << "reset failed";
    return noWholeReply("restart", reply);
  }
  if (camera::replyDataByte(reply, 0) != camera::kStatusOk) {
    LogLine() << "reset failed2";
    return camera::fail(camera::ResultKind::refused, "restart refused");
  }
  return camera::Done{};
}
