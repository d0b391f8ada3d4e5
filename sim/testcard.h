// Real JPEG pictures for the simulated camera: a test card showing the
// picture id and the capture time, so a viewer shows which picture it got.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/simframe.h"

namespace sim {

// How a capture comes out: the test card as a sound camera takes it, or as a
// camera with a fault stores it.
enum class PictureFault {
  none,
  dark,     // the card at a tenth of its brightness (a lens cap, no light)
  blurred,  // the card out of focus: no sharp edge left
  uniform,  // one flat grey (a dead sensor)
  cut,      // the card's JPEG cut off after half its bytes (no end of image)
};

const char *pictureFaultName(PictureFault fault);
std::optional<PictureFault> pictureFaultByName(const std::string &name);

// The size of a test card unless a test asks for another.
constexpr int kTestCardWidth = 640;
constexpr int kTestCardHeight = 480;

// Encodes a width x height test card as JPEG. Needs no QGuiApplication: the
// digits are drawn as segments, not with fonts.
Bytes makeTestCard(uint32_t id, uint32_t unixTime, int width = kTestCardWidth, int height = kTestCardHeight,
                   PictureFault fault = PictureFault::none);

}  // namespace sim
