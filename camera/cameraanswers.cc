/*
 * Probes a camera in its model's dialect; a non-empty version answer counts as alive even when no
 * version can be read from it.
 */
#include "camera/cameraanswers.h"

#include "camera/camerasp.h"

namespace camera {

Result<KolvaVersionReply> askKolvaVersion(CameraSp &camera) {
  Result<std::string> answer = camera.getKolvaModbusProperty({});
  if (!answer) return failureOf(answer);
  if (answer->empty()) return fail(ResultKind::badReply, "the version request's answer is empty");
  KolvaVersionReply reply;
  reply.read = kolvaVersionFromAnswer(*answer);
  // Moved only after parsing; in the other order kolvaVersionFromAnswer would get a moved-from
  // string.
  reply.answer = std::move(*answer);
  return reply;
}

Result<> cameraAnswers(CameraSp &camera, const CameraModel &model) {
  if (speaksDeviceCommands(model)) return camera.testHeartBeat();
  const Result<KolvaVersionReply> reply = askKolvaVersion(camera);
  if (!reply) return failureOf(reply);
  return Done{};
}

}  // namespace camera
