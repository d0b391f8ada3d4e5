// The camera's properties as people and scripts name them: the item ids of
// protocol.h with a name, a label, how the value is encoded, which values may
// be written and in what unit. Both front ends read this table; nothing else
// says which values a property takes. Qt-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera/operatortext.h"

namespace camera {

enum class PropertyEncoding {
  text,      // up to the first zero byte
  bytes,     // valueBytes bytes, each one number
  le32,      // an unsigned 32-bit number, little-endian
  opaque,    // not interpreted
};

struct CameraProperty {
  const char *name;   // "heater": what camera-cli's get and set take
  uint8_t id;
  TextId label;  // "加热丝占空比" (camera/operatortext.h)
  PropertyEncoding encoding;
  uint8_t valueBytes;  // bytes: how many; the others: 0
  // Written with the item write; false: read only, or written by its own
  // operation (the serial number: setSn, with its checks).
  bool writable;
  // Each byte's range, and, when not empty, the only values the camera takes.
  uint8_t min = 0, max = 255;
  std::vector<uint8_t> choices;
  const char *unit = "";  // "%", "°", or none
  // What the values mean, when they are codes ("1 顺时针，0 逆时针").
  std::optional<TextId> meaning = std::nullopt;
};

const std::vector<CameraProperty> &cameraProperties();
// By name or by id; null when the table has none.
const CameraProperty *propertyNamed(const std::string &name);
const CameraProperty *propertyWithId(uint8_t id);

// Why a byte cannot be written as the property's value (textLanguage()), empty when
// it can: "加热丝占空比只能是 30、40、50 或 60 (%)".
std::string propertyValueRefusal(const CameraProperty &property, uint8_t value);
// "0–255", "30、40、50、60", with the unit.
std::string propertyRangeText(const CameraProperty &property);

// The installation attitude reading: none when the camera has no value, or
// when the value is not four bytes.
std::optional<uint32_t> attitudeReading(const std::vector<uint8_t> &value);
// Whether the camera said it has no attitude value: bytes 1 to 3 are FF FF 7F
// (byte 0 is not examined then).
bool attitudeSaysNoValue(const std::vector<uint8_t> &value);

}  // namespace camera
