// Item reads (0x02) and writes (0x03): the versions, the serial number and
// the settings and readings the camera keeps as numbered properties.
#include <optional>

#include "sim/commands.h"
#include "sim/itemreplies.h"

namespace sim {

namespace {

// One attitude reading per read, the four quantities in turn.
Bytes nextAttitudeReading(CameraState &s) {
  size_t i = s.nextAttitude % s.attitude.size();
  s.nextAttitude = (i + 1) % s.attitude.size();
  if (s.attitudeNoValue[i]) return Bytes{0x00, 0xFF, 0xFF, 0x7F};
  return littleEndian(s.attitude[i], 4);
}

std::optional<Bytes> readItem(CameraState &s, uint8_t id) {
  switch (id) {
    case 0x02: return textValue(s.appVersion);
    case 0x03: return Bytes(s.serialNumber.begin(), s.serialNumber.end());
    case 0x06: return Bytes{s.compressionRate};
    case 0x0A: return Bytes{s.captureAngleA, s.captureAngleB};
    case 0x0B: return Bytes{s.captureDirection};
    case 0x0C: return s.gyroscopeItem;
    case 0x0D: return Bytes{s.gyroscopeOn};
    case 0x0F: return Bytes{s.heaterDuty};
    case 0x10: return nextAttitudeReading(s);
    case 0x15: return textValue(s.systemVersion);
    default: return std::nullopt;
  }
}

bool storeByte(const Bytes &value, uint8_t &field) {
  if (value.size() != 1) return false;
  field = value[0];
  return true;
}

// Stores a written value; false for an item that cannot be written and for a
// value of the wrong size.
bool writeItem(CameraState &s, uint8_t id, const Bytes &value) {
  switch (id) {
    case 0x03: s.serialNumber.assign(value.begin(), value.end()); return true;
    case 0x06: return storeByte(value, s.compressionRate);
    case 0x0A:
      if (value.size() != 2) return false;
      s.captureAngleA = value[0];
      s.captureAngleB = value[1];
      return true;
    case 0x0B: return storeByte(value, s.captureDirection);
    case 0x0D: return storeByte(value, s.gyroscopeOn);
    case 0x0F: return storeByte(value, s.heaterDuty);
    default: return false;
  }
}

}  // namespace

void installPropertyCommands(CommandTable &table, Model model) {
  if (model == Model::kolva) return;  // the Kolva camera speaks only its own dialect

  table.camera[0x02] = [](Exchange &ex) { answerItemRead(ex, readItem); };

  // Reply: the item id as flag, then the status.
  table.camera[0x03] = [](Exchange &ex) {
    const Bytes &d = ex.request.data;
    uint8_t id = d.empty() ? 0x00 : d[0];
    const bool lies = ex.state.unstoredItems.count(id) > 0;
    bool stored = !d.empty() && !isRefused(ex, id) && (lies || writeItem(ex.state, id, Bytes(d.begin() + 1, d.end())));
    ex.reply(Bytes{id, stored ? kStatusOk : kStatusFailed});
  };
}

}  // namespace sim
