#include "camera/cameraproperties.h"

#include "camera/protocol.h"

namespace camera {

const std::vector<CameraProperty> &cameraProperties() {
  using E = PropertyEncoding;
  // name, id, label, encoding, value bytes, written by set, range, choices, unit, meaning
  static const std::vector<CameraProperty> table = {
      {"appversion", property::kAppVersion, "应用版本", E::text, 0, false, 0, 255, {}, "", ""},
      {"sn", property::kSerialNumber, "序列号", E::text, 0, false, 0, 255, {}, "", ""},
      {"picrate", property::kCompressionRate, "图片压缩率", E::bytes, 1, true, 0, 255, {}, "", ""},
      {"angles", property::kCaptureAngles, "陀螺仪拍照角度 A、B", E::bytes, 2, true, 0, 255, {}, "°", ""},
      {"direction", property::kCaptureDirection, "陀螺仪拍照方向", E::bytes, 1, true, 0, 1, {}, "", "1 顺时针，0 逆时针"},
      {"gyroreading", property::kGyroscopeReading, "陀螺仪读数", E::opaque, 0, false, 0, 255, {}, "", ""},
      {"gyro", property::kGyroscopeOn, "陀螺仪开关", E::bytes, 1, true, 0, 1, {}, "", "1 开，0 关"},
      {"heater", property::kHeaterDuty, "加热丝占空比", E::bytes, 1, true, 0, 255, {30, 40, 50, 60}, "%", ""},
      {"attitude", property::kAttitude, "安装姿态读数", E::le32, 0, false, 0, 255, {}, "", ""},
      {"sysversion", property::kSystemVersion, "系统版本", E::text, 0, false, 0, 255, {}, "", ""},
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
  std::string text;
  if (property.choices.empty()) {
    text = std::to_string(property.min) + "–" + std::to_string(property.max);
  } else {
    for (size_t i = 0; i < property.choices.size(); ++i)
      text += (i == 0 ? "" : i + 1 == property.choices.size() ? " 或 " : "、") + std::to_string(property.choices[i]);
  }
  if (*property.unit) text += std::string(" (") + property.unit + ")";
  return text;
}

std::string propertyValueRefusal(const CameraProperty &property, uint8_t value) {
  bool allowed = value >= property.min && value <= property.max;
  if (allowed && !property.choices.empty()) {
    allowed = false;
    for (uint8_t choice : property.choices) allowed = allowed || choice == value;
  }
  if (allowed) return {};
  return std::string(property.label) + "只能是 " + propertyRangeText(property);
}

bool attitudeSaysNoValue(const std::vector<uint8_t> &value) {
  return value.size() == 4 && value[1] == 0xFF && value[2] == 0xFF && value[3] == 0x7F;
}

std::optional<uint32_t> attitudeReading(const std::vector<uint8_t> &value) {
  if (value.size() != 4 || attitudeSaysNoValue(value)) return std::nullopt;
  return uint32_t(value[0]) | uint32_t(value[1]) << 8 | uint32_t(value[2]) << 16 | uint32_t(value[3]) << 24;
}

}  // namespace camera
