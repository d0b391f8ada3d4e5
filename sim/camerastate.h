// What the simulated camera holds. The simulator's engine guards it with one
// mutex: command handlers run under it, tests reach it through withState().
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/kolvastate.h"
#include <map>
#include <string>
#include <vector>

#include "sim/simframe.h"
#include "sim/testcard.h"

#include "sim/uploadstate.h"

namespace sim {

enum class Model { pell = 0, orlo = 1, dongxiaoStatic = 2, kolva = 3, dongxiaoDynamic = 4 };

// One door notification as the camera received it.
struct DoorEvent {
  uint8_t open = 0;   // 1 opened, 0 closed
  uint32_t time = 0;  // Unix seconds, as sent
  uint8_t sequence = 0;
};

// Model information as the camera's model file describes it: fields
// separated by zero bytes.
constexpr char kDefaultModelInfo[] = "shelf-det-v5\0input 640x384\0classes 86\0build 20240318";
// A picture of the origin store (commands 0x06 to 0x09, or 0x16 to 0x19).
struct OriginPicture {
  uint8_t id = 0;  // 255 is not a picture: it names them all
  uint8_t triggerMode = 0;
  uint8_t triggerAngle = 0;
  uint32_t createTime = 0;
  Bytes jpeg;  // size and MD5 in the list records are taken from these bytes
};

// A picture of the V1 store (commands 0xC6 to 0xC9), named by id, date and group.
struct V1Picture {
  uint16_t id = 0;  // 0xFFFF is not a picture: it names them all
  uint32_t date = 0;
  uint8_t gid = 0;
  uint8_t triggerMode = 0;
  uint8_t triggerAngle = 0;
  uint32_t createTime = 0;
  Bytes jpeg;
};

struct CameraState {
  Model model = Model::pell;
  int address = 1;
  // While now is before this point the camera is restarting and answers nothing.
  std::chrono::steady_clock::time_point silentUntil{};
  KolvaState kolva;

  // Identity. A version reply is at most 60 bytes long for the tool (its
  // reads take 4 x 15 bytes), so a version text stays under 48 characters.
  std::string appVersion = "SDK_V2.6.14";            // read item 0x02
  std::string systemVersion = "SYS_V1.4.2_20231102";  // read item 0x15
  std::string vtVersion = "VT_APP_V1.8.3";            // device information 0xD4
  std::string modelInfo{kDefaultModelInfo, sizeof kDefaultModelInfo - 1};  // device information 0xCC
  // Item 0x03 exactly as written: the text and its trailing zero.
  std::string serialNumber{"5be0c13a9d27f468\0", 17};

  // Settings (properties) as the camera leaves the factory.
  uint8_t compressionRate = 80;                    // 0x06
  uint8_t captureAngleA = 30;                      // 0x0A, first byte
  uint8_t captureAngleB = 60;                      // 0x0A, second byte
  uint8_t captureDirection = 1;                    // 0x0B: 1 clockwise, 0 anticlockwise
  std::vector<uint8_t> gyroscopeItem{0x01, 0x00};  // 0x0C, read only
  uint8_t gyroscopeOn = 1;                         // 0x0D: 1 on, 0 off
  uint8_t heaterDuty = 40;                         // 0x0F: 30, 40, 50 or 60

  // Installation attitude (0x10, read only): successive reads answer pitch,
  // roll, yaw and acceleration in turn, starting at nextAttitude. A reading
  // switched to no value answers the marker FF FF 7F in bytes 1 to 3.
  std::array<uint32_t, 4> attitude{12, 3, 275, 981};
  std::array<bool, 4> attitudeNoValue{};
  size_t nextAttitude = 0;

  // Refusals of the item commands (read 0x02, write 0x03, device information
  // 0xC2), reboot (0x05) and factory reset (0x04): a command code in
  // refusedCommands, or an item id in refusedItems, is answered with the
  // failure status 0x01 and changes nothing.
  std::set<uint8_t> refusedCommands;
  std::set<uint8_t> refusedItems;
  // Items whose writes the camera acknowledges with success but does not
  // store (a camera that lies about a write).
  std::set<uint8_t> unstoredItems;

  std::vector<DoorEvent> doorEvents;
  // Door-driven pictures: with a delay of 0 or more, each door notice makes
  // the camera store one picture that many milliseconds after it arrived, in
  // every picture store its model has (trigger mode kDoorOpenTriggerMode or
  // kDoorClosedTriggerMode, trigger angle captureAngleA or captureAngleB).
  // A picture falls due at the first request the camera handles after that
  // time: a test that reads the stores through withState sees it once the
  // tool has asked the camera something. -1: door notices take no picture.
  int doorPictureDelayMs = -1;
  struct DuePicture {
    std::chrono::steady_clock::time_point due;
    bool doorOpened = false;
  };
  std::vector<DuePicture> duePictures;

  // Factory reset. Every field returns to its default (settings, stored
  // pictures, anything added to this state later) except the camera's
  // identity, its sensor readings, the simulator's switches and records,
  // model, address and restart silence, which it keeps. A field that must
  // survive a factory reset is added to the kept ones in camerastate.cc.
  void resetToDefaults();

  // Picture stores, in the order the pictures were taken (tests may preload
  // them). A capture takes the next free id from the counter.
  std::vector<OriginPicture> originPictures;
  uint8_t nextOriginPictureId = 1;
  std::vector<V1Picture> v1Pictures;
  uint16_t nextV1PictureId = 1;
  // The test card a capture of either family stores, in pixels; tests of a
  // slow line make it small.
  int captureWidth = kTestCardWidth;
  int captureHeight = kTestCardHeight;
  // How every picture the camera takes comes out (a sensor or lens fault).
  PictureFault captureFault = PictureFault::none;
  // Capture, delete and picture-data commands the camera refuses: by the
  // command code it receives, the non-zero result code it answers with.
  std::map<uint8_t, uint8_t> pictureRefusals;
  // Picture-data replies (either family) with one picture byte flipped, as a
  // line that damages a byte would deliver them; the list records keep the
  // stored picture's digest.
  bool flipPictureByte = false;

  void clearPictureStores() {
    originPictures.clear();
    nextOriginPictureId = 1;
    v1Pictures.clear();
    nextV1PictureId = 1;
  }
  UploadState uploads;  // files received by the uploads, and how the camera answers them
};

}  // namespace sim
