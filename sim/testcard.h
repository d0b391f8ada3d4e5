// Real JPEG pictures for the simulated camera: a test card showing the
// picture id and the capture time, so a viewer shows which picture it got.
#pragma once

#include <cstdint>

#include "sim/simframe.h"

namespace sim {

// Encodes a width x height test card as JPEG. Needs no QGuiApplication: the
// digits are drawn as segments, not with fonts.
Bytes makeTestCard(uint32_t id, uint32_t unixTime, int width = 640, int height = 480);

}  // namespace sim
