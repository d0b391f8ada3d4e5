// The picture measurement over arbitrary bytes (the seeds are the simulated
// camera's pictures, good, uniform and cut). Invariants: the bytes are
// decoded or come with the library's error text, never both; a decoded
// picture has a size within the cap and figures within their ranges; a
// picture not decoded has no figures.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "station/picturemeasure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const station::PictureFigures f = station::measurePicture(data, size);
  fuzz::require(f.decoded == f.error.empty(), "decoded, or the library's error text");
  if (!f.decoded) {
    fuzz::require(f.width == 0 && f.height == 0 && f.meanBrightness == 0 && f.contrast == 0 && f.sharpness == 0 &&
                      !f.oneColour,
                  "no figures for a picture not decoded");
    return 0;
  }
  fuzz::require(f.width > 0 && f.height > 0 &&
                    uint64_t(f.width) * uint64_t(f.height) <= station::kMaxPicturePixels,
                "a decoded picture's size is within the cap");
  fuzz::require(f.meanBrightness >= 0 && f.meanBrightness <= 255, "mean brightness within 0-255");
  // The deviation of values in 0-255 is at most half the range; the
  // Laplacian lies within ±1020.
  fuzz::require(f.contrast >= 0 && f.contrast <= 127.5 + 1e-9, "contrast within 0-127.5");
  fuzz::require(f.sharpness >= 0 && f.sharpness <= 1020.0 * 1020.0, "sharpness within 0-1020^2");
  fuzz::require(f.oneColour == (f.contrast < station::kOneColourContrast), "one colour exactly below the threshold");
  return 0;
}
