#pragma once
// The figures a production test judges a camera's picture by, taken from the
// luma (8-bit grey) that TurboJPEG decodes. Pure: no camera, no file; the
// picture step holds them to its limits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace station {

struct PictureFigures {
  // False when the library could not decode the bytes (not a JPEG, cut
  // short, a colour space it cannot turn into grey, or larger than
  // kMaxPicturePixels); error then holds why, in the library's words where
  // it gave some, and every figure below is 0.
  bool decoded = false;
  std::string error;
  int width = 0;
  int height = 0;
  double meanBrightness = 0;  // mean of the luma, 0–255
  double contrast = 0;        // standard deviation of the luma
  // Variance of the 3×3 Laplacian (0 1 0 / 1 −4 1 / 0 1 0) of the luma over
  // the pixels that have all four neighbours; 0 when there are none (a
  // picture narrower or lower than 3 pixels).
  double sharpness = 0;
  bool oneColour = false;     // contrast below kOneColourContrast
};

// Below this contrast a picture is one colour: the sensor saw nothing (a cap
// on the lens, a dead sensor), whatever its brightness. JPEG noise on a flat
// picture stays far below it; any scene lies far above.
inline constexpr double kOneColourContrast = 2.0;

// The largest picture measured: 64 Mpx (64 × 2^20 pixels, 64 MiB of luma).
// The size comes from the picture's own header, so a picture claiming more
// is refused before any pixel buffer is allocated; the camera's largest
// pictures are a small fraction of it. Within the cap the library's own
// buffers grow with the claimed size too (a progressive picture keeps its
// coefficients, some 2 bytes a pixel per colour component).
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{64} << 20;

// data may be null when size is 0. A warning of the library (a picture cut
// short, bytes after its end of image …) counts as not decoded: the step
// judges the picture the camera stored, and a damaged one fails it.
PictureFigures measurePicture(const std::uint8_t* data, std::size_t size);

}  // namespace station
