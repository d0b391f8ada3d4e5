// What the simulated Kolva camera holds: its version text and the picture it
// serves in pieces. Part of CameraState; tests set it through withState().
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/simframe.h"

namespace sim {

struct KolvaState {
  // Answered as {"result":{"version":...}} to the property request.
  std::string version = "KV-2.3.1";

  // When not empty, every head request (offset 0) takes this picture instead
  // of a fresh test card; the transfer does not care whether it is a JPEG.
  Bytes fixedPicture;
  // The picture being served, taken at the last head request.
  Bytes picture;
  uint32_t picturesTaken = 0;

  // Odd answers. Picture replies are counted from the head (0) on.
  int replyWithoutMarker = -1;          // this reply carries the JSON only
  bool omitSize = false;                // no "size" in the picture replies
  std::optional<std::string> sizeText;  // written after "size": instead of the true size

  int pictureReplies = 0;  // since the last head request
};

}  // namespace sim
