// Device information (0xC2), door notifications (0xCD), reboot (0x05) and
// factory reset (0x04).
#include <chrono>
#include <optional>

#include "sim/commands.h"
#include "sim/itemreplies.h"

namespace sim {

namespace {

std::optional<Bytes> deviceInformation(CameraState &s, uint8_t id) {
  switch (id) {
    case 0xCC: return Bytes(s.modelInfo.begin(), s.modelInfo.end());
    case 0xD4: return textValue(s.vtVersion);
    default: return std::nullopt;
  }
}

// Reboot and factory reset answer their status in data byte 0, then the
// camera restarts and answers nothing for the reboot silence.
void restart(Exchange &ex, bool factoryReset) {
  if (ex.state.refusedCommands.count(ex.request.command)) {
    ex.reply(Bytes{kStatusFailed});
    return;
  }
  ex.reply(Bytes{kStatusOk});
  if (factoryReset) ex.state.resetToDefaults();
  ex.silenceFor(ex.rebootSilenceMs());
}

}  // namespace

void installDeviceCommands(CommandTable &table, Model model) {
  if (model == Model::kolva) return;  // the Kolva camera speaks only its own dialect

  table.camera[0xC2] = [](Exchange &ex) { answerItemRead(ex, deviceInformation); };

  // Door notifications are recorded, never answered, and may make the camera
  // take a picture a while later. The camera ignores a frame that is not the
  // 6-byte door frame.
  table.camera[0xCD] = [](Exchange &ex) {
    const Bytes &d = ex.request.data;
    if (d.size() != 6) return;
    CameraState &s = ex.state;
    s.doorEvents.push_back(DoorEvent{d[0], readLe(d, 1, 4), d[5]});
    if (s.doorPictureDelayMs >= 0)
      s.duePictures.push_back({ex.request.at + std::chrono::milliseconds(s.doorPictureDelayMs), d[0] != 0});
  };

  table.camera[0x05] = [](Exchange &ex) { restart(ex, false); };
  table.camera[0x04] = [](Exchange &ex) { restart(ex, true); };
}

}  // namespace sim
