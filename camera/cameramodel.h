// The five camera models the operator chooses from, and what each changes:
// the protocol window's button and the slave address it proposes, the baud
// rate chosen for it, the picture list it offers, the origin picture commands'
// extra-add value, and its picture, version and application-update flows.
// Each row is what both front ends read; nothing else interprets a model code.
#pragma once

#include <cstdint>
#include <optional>

#include "camera/operatortext.h"

namespace camera {

// Which picture list window the model offers.
enum class PictureLists { origin, v1, none, leftAsTheyAre };
enum class PictureFlow { origin, v1, kolva };
// standard: the three version reads; kolva: one JSON answer.
enum class VersionFlow { standard, kolva };
// standard: the raw application upload; v1: the V1 application update.
enum class AppUpdateKind { standard, v1 };

struct CameraModel {
  int code;
  // The protocol window's radio button and its cell in the button grid.
  const char *button;
  int buttonRow;
  int buttonColumn;
  // The slave address a click on the button proposes.
  int proposedAddress;
  uint32_t baudRate;
  PictureLists pictureLists;
  // Handed to setOriginPicCmdExtraAdd when the model is applied; none: not called.
  std::optional<uint8_t> extraAdd;
  PictureFlow pictureFlow;
  VersionFlow versionFlow;
  AppUpdateKind updateKind;
  // What the operator calls it, as the protocol window's button reads; none
  // for a code outside 0 to 4.
  std::optional<TextId> label = std::nullopt;
};

// The model's name in textLanguage() (UTF-8); null for a code outside 0 to 4.
const char *modelLabel(const CameraModel &model);

// Whether the model speaks the camera frame's device and property commands
// (heartbeat, model information, the settings, door, reboot, factory reset).
// The Kolva camera speaks only its own dialect: its version query, its
// picture and the uploads.
inline bool speaksDeviceCommands(const CameraModel &model) { return model.versionFlow != VersionFlow::kolva; }

constexpr int kCameraModelCount = 5;
// By code, 0 to 4.
extern const CameraModel kCameraModels[kCameraModelCount];

// The row of a code. A code outside 0 to 4 is shown as code 0's button, leaves
// the picture lists as they are, calls nothing on apply, and takes 460800
// baud and the origin, standard and standard-update paths; its code is -1.
const CameraModel &cameraModelFor(int code);

}  // namespace camera
