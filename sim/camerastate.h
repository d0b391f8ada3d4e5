// What the simulated camera holds. The simulator's engine guards it with one
// mutex: command handlers run under it, tests reach it through withState().
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/simframe.h"

namespace sim {

enum class Model { pell = 0, orlo = 1, dongxiaoStatic = 2, kolva = 3, dongxiaoDynamic = 4 };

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

  // Picture stores, in the order the pictures were taken (tests may preload
  // them). A capture takes the next free id from the counter.
  std::vector<OriginPicture> originPictures;
  uint8_t nextOriginPictureId = 1;
  std::vector<V1Picture> v1Pictures;
  uint16_t nextV1PictureId = 1;
  // Capture, delete and picture-data commands the camera refuses: by the
  // command code it receives, the non-zero result code it answers with.
  std::map<uint8_t, uint8_t> pictureRefusals;

  void clearPictureStores() {
    originPictures.clear();
    nextOriginPictureId = 1;
    v1Pictures.clear();
    nextV1PictureId = 1;
  }
};

}  // namespace sim
