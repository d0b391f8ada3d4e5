// CameraSp: device information and control. Versions, model information and
// the serial number are items of the camera (read with 0x02 or, for the
// device information, 0xC2); the door, reboot and factory-reset commands
// control it.
#include <chrono>
#include <thread>

#include "camera/bytes.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/loggedcatch.h"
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

}  // namespace

std::string CameraSp::getAppVersion() {
  OperationScope scope(*this, "getAppVersion");
  return camera::catchAndLog<std::string>(
      {"getAppVersion error:", "getAppVersion error2:", "getAppVersion error:"}, [this] { linkLost = true; },
      [&] { return getPropertyValue(camera::property::kAppVersion, camera::command::kReadItem); });
}

std::string CameraSp::getSystemVersion() {
  OperationScope scope(*this, "getSystemVersion");
  pauseBeforeVersionRead(limits.versionReadPause, "delay 100ms");
  return camera::catchAndLog<std::string>(
      {"getSystemVersion error:", "getSystemVersion error2:", "getSystemVersion error:"}, [this] { linkLost = true; },
      [&] { return getPropertyValue(camera::property::kSystemVersion, camera::command::kReadItem); });
}

// Neither the id echo nor the status of the reply is examined.
std::string CameraSp::getVtVersion() {
  OperationScope scope(*this, "getVtVersion");
  pauseBeforeVersionRead(limits.versionReadPause, "vtversion delay 100ms");
  sendRequest(camera::command::kDeviceInfo, Bytes{camera::deviceInfo::kVtVersion}, false, limits.vtVersion);
  Bytes reply;
  if (!checkData(reply, limits.vtVersion)) {
    LogLine() << "propertyValue error:" << int(camera::command::kDeviceInfo);
    return {};
  }
  LogLine() << "datalen:" << camera::replyDataLength(reply);
  return camera::textUpToZero(camera::replyValue(reply));
}

// The model information keeps every value byte, zero bytes included.
std::string CameraSp::getModelInfo() {
  OperationScope scope(*this, "getModelInfo");
  sendRequest(camera::command::kDeviceInfo, Bytes{camera::deviceInfo::kModelInfo}, false, limits.modelInfo);
  Bytes reply;
  if (!checkData(reply, limits.modelInfo)) {
    LogLine() << "getModelInfo checkData error";
    return {};
  }
  if (camera::replyDataByte(reply, 0) != camera::deviceInfo::kModelInfo) {
    LogLine() << "getModelInfo id error";
    return {};
  }
  if (camera::replyDataByte(reply, 1) != camera::kStatusOk) {
    LogLine() << "getModelInfo result error";
    return {};
  }
  LogLine() << "getModel end";
  Bytes value = camera::replyValue(reply);
  return std::string(value.begin(), value.end());
}

std::string CameraSp::getSn() {
  OperationScope scope(*this, "getSn");
  sendRequest(camera::command::kReadItem, Bytes{camera::property::kSerialNumber}, true, limits.itemRead);
  Bytes reply;
  if (!checkData(reply, limits.itemRead)) {
    LogLine() << "getSnFailed";
    return {};
  }
  if (camera::replyDataByte(reply, 0) != camera::property::kSerialNumber ||
      camera::replyDataByte(reply, 1) != camera::kStatusOk) {
    LogLine() << "get sn failed2";
    return {};
  }
  LogLine() << "get sn length:" << camera::replyDataLength(reply);
  std::string sn = camera::textUpToZero(camera::replyValue(reply));
  LogLine() << "sn:" << sn;
  return sn;
}

// The camera stores the serial number with its trailing zero. Success needs
// the camera's status 0x00, as for every other item write.
bool CameraSp::setSn(std::string sn) {
  OperationScope scope(*this, "setSn");
  LogLine() << "toset sn:" << sn;
  LogLine() << "str size:" << sn.size();
  Bytes data{camera::property::kSerialNumber};
  data.insert(data.end(), sn.begin(), sn.end());
  data.push_back(0x00);
  Bytes reply;
  if (!writeItem(camera::command::kWriteItem, data, reply)) return false;
  std::optional<uint8_t> flag = camera::replyDataByte(reply, 0), status = camera::replyDataByte(reply, 1);
  if (flag && status) LogLine() << "set sn flag:" << int(*flag) << "  fg2:" << int(*status);
  return status == camera::kStatusOk;
}

// Door frame: open flag, Unix time in seconds (low 32 bits, little-endian),
// sequence. The camera does not answer it.
void CameraSp::opDoor(bool open) {
  OperationScope scope(*this, "opDoor");
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  uint32_t now = static_cast<uint32_t>(seconds);
  Bytes data{uint8_t(open ? 1 : 0)};
  camera::appendLe32(data, now);
  data.push_back(doorSequence);
  ++doorSequence;
  sendRequest(camera::command::kDoor, data, true, limits.door);
}

bool CameraSp::rebootCamera() {
  OperationScope scope(*this, "rebootCamera");
  return restartWith(camera::command::kReboot);
}

bool CameraSp::resetToFactory() {
  OperationScope scope(*this, "resetToFactory");
  return restartWith(camera::command::kResetToFactory);
}

// Reboot and factory reset: a request without data, answered with the status
// in data byte 0 before the camera restarts.
bool CameraSp::restartWith(uint8_t command) {
  sendRequest(command, Bytes{}, true, limits.restart);
  Bytes reply;
  if (!checkData(reply, limits.restart)) {
    LogLine() << "reset failed";
    return false;
  }
  if (camera::replyDataByte(reply, 0) != camera::kStatusOk) {
    LogLine() << "reset failed2";
    return false;
  }
  return true;
}
