// The camera protocol's vocabulary: every command code the tool sends in a
// camera frame, the item ids it reads and writes, and the ids that stand for
// "all pictures". Each code is named here and nowhere else in the product.
#pragma once

#include <cstdint>

namespace camera {

// Command codes (byte 3 of a camera frame).
namespace command {
constexpr uint8_t kHeartbeat = 0x01;
// Items (the camera's settings and identity texts) by id, the id first in the
// request data; the property reads and writes use these two.
constexpr uint8_t kReadItem = 0x02;
constexpr uint8_t kWriteItem = 0x03;
constexpr uint8_t kResetToFactory = 0x04;
constexpr uint8_t kReboot = 0x05;
// The origin picture set; models that number it otherwise shift these by
// their extra-add value.
constexpr uint8_t kOriginCapture = 0x06;
constexpr uint8_t kOriginList = 0x07;
constexpr uint8_t kOriginDelete = 0x08;
constexpr uint8_t kOriginPictureData = 0x09;
// Raw uploads: a query frame, then the file as raw bytes.
constexpr uint8_t kFirmwareQuery = 0x0B;
constexpr uint8_t kAppQuery = 0x1B;
constexpr uint8_t kModelQuery = 0xCB;
// The framed V1 application update.
constexpr uint8_t kV1AppQuery = 0x1D;
constexpr uint8_t kV1AppData = 0x1E;
// Device information by item id (deviceInfo below).
constexpr uint8_t kDeviceInfo = 0xC2;
// The V1 picture set.
constexpr uint8_t kV1Capture = 0xC6;
constexpr uint8_t kV1List = 0xC7;
constexpr uint8_t kV1Delete = 0xC8;
constexpr uint8_t kV1PictureData = 0xC9;
constexpr uint8_t kDoor = 0xCD;
}  // namespace command

// Item ids of the device-information command.
namespace deviceInfo {
constexpr uint8_t kModelInfo = 0xCC;
constexpr uint8_t kVtVersion = 0xD4;
}  // namespace deviceInfo

// Item ids read with command::kReadItem and written with command::kWriteItem.
namespace property {
constexpr uint8_t kAppVersion = 0x02;
constexpr uint8_t kSerialNumber = 0x03;
constexpr uint8_t kCompressionRate = 0x06;
// The gyroscope's capture angles, capture direction, a reading only logged,
// and its on/off switch: four items in a row.
constexpr uint8_t kCaptureAngles = 0x0A;
constexpr uint8_t kCaptureDirection = 0x0B;
constexpr uint8_t kGyroscopeReading = 0x0C;
constexpr uint8_t kGyroscopeOn = 0x0D;
constexpr uint8_t kHeaterDuty = 0x0F;
constexpr uint8_t kAttitude = 0x10;
constexpr uint8_t kSystemVersion = 0x15;
}  // namespace property

// The status byte of a reply: success.
constexpr uint8_t kStatusOk = 0x00;
// Marks the typed queries (model update, V1 application update): their first
// data byte, echoed by the model query's reply.
constexpr uint8_t kTypedQueryMark = 0x01;

// Picture ids that stand for every stored picture in a delete.
constexpr uint8_t kAllOriginPictures = 0xFF;
constexpr uint16_t kAllV1Pictures = 0xFFFF;

}  // namespace camera
