// Answers shared by the camera's item commands: the read item (0x02), the
// write item (0x03) and the device information (0xC2). Their replies carry
// the item id in data byte 0 and the status in data byte 1 (0x00 success,
// 0x01 refused).
#pragma once

#include <optional>
#include <string>

#include "sim/camerasim.h"

namespace sim {

constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusFailed = 0x01;

// The bytes a text value travels as: the text and its terminating zero.
Bytes textValue(const std::string &text);

// The request's command or the item is switched to refusal.
bool isRefused(const Exchange &ex, uint8_t item);

// Looks up the value of an item; nothing when the camera has no such item.
using ItemLookup = std::optional<Bytes> (*)(CameraState &state, uint8_t id);

// Answers a read of the request's item: id, status 0x00 and the value; id and
// status 0x01 when the item is refused or has no value (lookup is then not
// asked, so a refused read changes nothing).
void answerItemRead(Exchange &ex, ItemLookup lookup);

}  // namespace sim
