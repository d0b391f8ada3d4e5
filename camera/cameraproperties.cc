/*
 * Keeps one table of properties and answers questions about it: lookup by name or id, the range as
 * text, and why a value is refused. The refusal reuses the range text, so the two cannot disagree.
 * The attitude functions work on raw reply bytes and do not consult the table.
 */
#include "camera/cameraproperties.h"

#include "camera/protocol.h"

namespace camera {

// Built on the first call and constant afterwards, so the pointers the lookups return stay valid.
const std::vector<CameraProperty> &cameraProperties() {
  using E = PropertyEncoding;
  // name, id, label, encoding, value bytes, written by set, range, choices, unit, meaning
  static const std::vector<CameraProperty> table = {
      {"appversion", property::kAppVersion, TextId::propertyAppVersion, E::text, 0, false, 0, 255, {}, "", std::nullopt},
      {"sn", property::kSerialNumber, TextId::propertySerialNumber, E::text, 0, false, 0, 255, {}, "", std::nullopt},
      {"picrate", property::kCompressionRate, TextId::propertyCompressionRate, E::bytes, 1, true, 0, 255, {}, "", std::nullopt},
      {"angles", property::kCaptureAngles, TextId::propertyCaptureAngles, E::bytes, 2, true, 0, 255, {}, "°", std::nullopt},
      {"direction", property::kCaptureDirection, TextId::propertyCaptureDirection, E::bytes, 1, true, 0, 1, {}, "", TextId::propertyDirectionCodes},
      {"gyroreading", property::kGyroscopeReading, TextId::propertyGyroscopeReading, E::opaque, 0, false, 0, 255, {}, "", std::nullopt},
      {"gyro", property::kGyroscopeOn, TextId::propertyGyroscope, E::bytes, 1, true, 0, 1, {}, "", TextId::propertyOnOffCodes},
      {"heater", property::kHeaterDuty, TextId::propertyHeaterDuty, E::bytes, 1, true, 0, 255, {30, 40, 50, 60}, "%", std::nullopt},
      {"attitude", property::kAttitude, TextId::propertyAttitude, E::le32, 0, false, 0, 255, {}, "", std::nullopt},
      {"sysversion", property::kSystemVersion, TextId::propertySystemVersion, E::text, 0, false, 0, 255, {}, "", std::nullopt},
  };
  return table;
}

const CameraProperty *propertyNamed(const std::string &name) {
  for (const CameraProperty &p : cameraProperties())
    if (name == p.name) return &p;
  return nullptr;
}

const CameraProperty *propertyWithId(uint8_t id) {
  for (const CameraProperty &p : cameraProperties())
    if (p.id == id) return &p;
  return nullptr;
}

std::string propertyRangeText(const CameraProperty &property) {
  std::string range;
  if (property.choices.empty()) {
    range = std::to_string(property.min) + "–" + std::to_string(property.max);
  } else {
    // Four choices are joined by listAnd, listAnd and listOr; a single choice gets no separator.
    for (size_t i = 0; i < property.choices.size(); ++i)
      range += (i == 0 ? "" : text(i + 1 == property.choices.size() ? TextId::listOr : TextId::listAnd)) +
              std::to_string(property.choices[i]);
  }
  // The unit must point to a string: an empty one adds nothing, a null pointer would be
  // dereferenced.
  if (*property.unit) range += std::string(" (") + property.unit + ")";
  return range;
}

// Does not look at writable, so an empty result alone does not mean that the property can be
// written.
std::string propertyValueRefusal(const CameraProperty &property, uint8_t value) {
  bool allowed = value >= property.min && value <= property.max;
  // Choices narrow the range: for the heater 45 lies within 0 to 255 but matches no choice and is
  // refused, while 40 passes.
  if (allowed && !property.choices.empty()) {
    allowed = false;
    for (uint8_t choice : property.choices) allowed = allowed || choice == value;
  }
  if (allowed) return {};
  return text(TextId::propertyValueOnly, {text(property.label), propertyRangeText(property)});
}

// False also for a value of another length, so false does not promise a reading; attitudeReading
// tests the size itself.
bool attitudeSaysNoValue(const std::vector<uint8_t> &value) {
  return value.size() == 4 && value[1] == 0xFF && value[2] == 0xFF && value[3] == 0x7F;
}

std::optional<uint32_t> attitudeReading(const std::vector<uint8_t> &value) {
  if (value.size() != 4 || attitudeSaysNoValue(value)) return std::nullopt;
  // Each byte is widened before its shift, as a high byte moved 24 places would not fit a signed
  // int. 2C 01 00 00 reads as 300.
  return uint32_t(value[0]) | uint32_t(value[1]) << 8 | uint32_t(value[2]) << 16 | uint32_t(value[3]) << 24;
}

}  // namespace camera
