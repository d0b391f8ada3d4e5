// CameraSp: property access. The camera keeps numbered items, read with
// command 0x02 and written with command 0x03, the item id being the first
// data byte of the request. A read reply carries the id, a status (0x00 =
// success) and the value; a write reply carries a flag and a status.
//
// The item read and write exchanges here also serve the device commands.
#include "camera/cameraframe.h"
#include "camera/cameralog.h"
#include "camera/camerasp.h"
#include "camera/operationscope.h"
#include "camera/protocol.h"
#include "camera/replydata.h"

using camera::LogLine;

// What an item read logs and reports when it fails: the line for a missing
// reply (followed by the id), the failure's detail then, and its detail for
// a status other than 0x00.
struct CameraSp::ItemReadTexts {
  const char *missingLine;
  const char *missingText;
  const char *statusText;
};

size_t CameraSp::sendRequest(uint8_t command, const Bytes &data, bool drainFirst,
                             const camera::ExchangeLimits &exchange) {
  setReadWriteTimeouts(exchange);
  return sendFrame(frameFor(command, data), drainFirst);
}

// Reads one item and returns its value: no answer (stopped) without a whole
// reply, refused for a failed status (a reply too short to hold a status is
// one).
camera::Result<CameraSp::Bytes> CameraSp::readItem(uint8_t id, uint8_t command, const camera::ExchangeLimits &exchange,
                                                   const ItemReadTexts &texts) {
  Bytes data{id};
  size_t written = sendRequest(command, data, false, exchange);
  LogLine() << "serialDataLength:" << data.size() + camera::kFrameOverhead << "  write-length:" << written;

  Bytes reply;
  if (!checkData(reply, exchange)) {
    LogLine() << texts.missingLine << int(id);
    return stepFailed(camera::ResultKind::noAnswer, texts.missingText);
  }
  if (camera::replyDataByte(reply, 1) != camera::kStatusOk)
    return camera::fail(camera::ResultKind::refused, texts.statusText);
  LogLine() << "datalen:" << camera::replyDataLength(reply);
  return camera::replyValue(reply);
}

// Writes one item (drain first) and collects the camera's answer into reply.
// False, after the line "setSnFailed", when no complete frame came; the
// caller judges the frame.
bool CameraSp::writeItem(uint8_t command, const Bytes &data, Bytes &reply) {
  sendRequest(command, data, true, limits.itemWrite);
  if (checkData(reply, limits.itemWrite)) return true;
  LogLine() << "setSnFailed";
  return false;
}

camera::Result<CameraSp::Bytes> CameraSp::getCommonProperty(uint8_t id, uint8_t command) {
  return guarded<Bytes>(
      "getCommonProperty",
      [&] {
        camera::Result<Bytes> value = readItem(
            id, command, limits.itemRead,
            {"getCommonProperty error:", "check failed in getCommonProperty", "getCommonProperty result !=0x00"});
        if (!value) {
          LogLine() << "getCommonProperty error2:" << value.detail();
          return value;
        }
        LogLine() << "end commonproperty";
        return value;
      },
      "getCommonProperty error3:");
}

camera::Result<std::string> CameraSp::getPropertyValue(uint8_t id, uint8_t command) {
  camera::Result<Bytes> value =
      readItem(id, command, limits.versionRead,
               {"propertyValue error:", "check failed in getPropertyValue", "getPropertyValue result !=0x00"});
  if (!value) return camera::failureOf(value);
  return camera::textUpToZero(*value);
}

camera::Result<> CameraSp::setCommonProperty(uint8_t id, std::vector<uint8_t> value, uint8_t command) {
  return guarded<camera::Done>("setCommonProperty", [&]() -> camera::Result<> {
    LogLine() << "setCommonProperty data-length:" << value.size() << "  cmd:" << char(command) << "  id:" << char(id);
    value.insert(value.begin(), id);
    Bytes reply;
    if (!writeItem(command, value, reply)) return noWholeReply("property write", reply);
    // A refusal ends the write at once: asking again would not change the answer.
    if (camera::replyDataByte(reply, 1) != camera::kStatusOk)
      return camera::fail(camera::ResultKind::refused, "property write refused");
    LogLine() << "set CommonProperty flag:" << int(*camera::replyDataByte(reply, 0)) << "  fg2:" << 0;
    return camera::Done{};
  });
}
