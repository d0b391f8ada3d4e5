// Asking a camera in the way its model understands: whether it answers at
// all, and the Kolva dialect's version request. For the callers that hold a
// camera of a chosen model (camera-cli, the production test).
#pragma once

#include <string>

#include "camera/cameramodel.h"
#include "camera/kolvaversion.h"
#include "camera/result.h"

class CameraSp;

namespace camera {

// The heartbeat, or for a model without the device commands (Kolva) its
// version request; an empty answer to that is a bad reply.
Result<> cameraAnswers(CameraSp &camera, const CameraModel &model);

// The Kolva version request's answer and what it says. Fails as the request
// failed, or as a bad reply when the answer is empty; an answer that holds
// no version is the caller's to judge (read.parsed, read.version).
struct KolvaVersionReply {
  std::string answer;
  KolvaVersion read;
};
Result<KolvaVersionReply> askKolvaVersion(CameraSp &camera);

}  // namespace camera
