#include "station/picturemeasure.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace station {

namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, HandleCloser>;

PictureFigures refused(std::string error) {
  PictureFigures figures;
  figures.error = std::move(error);
  return figures;
}

// Mean and standard deviation (over the count, not count − 1) of integer
// samples, from their exact sums.
struct Spread {
  std::int64_t sum = 0;
  std::int64_t squares = 0;
  std::int64_t count = 0;
  void add(std::int64_t v) {
    sum += v;
    squares += v * v;
    ++count;
  }
  double mean() const { return count ? double(sum) / double(count) : 0; }
  double variance() const {
    if (!count) return 0;
    const double m = mean();
    return std::max(0.0, double(squares) / double(count) - m * m);
  }
};

}  // namespace

PictureFigures measurePicture(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data == nullptr) return refused("no picture bytes");
  // The library takes the size as unsigned long, 32 bits on Windows.
  if (size > std::numeric_limits<unsigned long>::max()) return refused("picture too large to decode");

  Decompressor handle(tjInitDecompress());
  if (!handle) return refused(tjGetErrorStr2(nullptr));
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                          &colourspace) != 0)
    return refused(tjGetErrorStr2(handle.get()));
  if (width <= 0 || height <= 0) return refused("picture has no pixels");
  if (std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels)
    return refused("picture of " + std::to_string(width) + "x" + std::to_string(height) +
                   " pixels is larger than the largest measured");

  std::vector<std::uint8_t> luma(std::size_t(width) * std::size_t(height));
  // Progressive pictures are held to the library's limit of scans, so that a
  // picture of endless scans cannot keep the decoder busy.
  if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), luma.data(), width, width, height,
                    TJPF_GRAY, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    return refused(tjGetErrorStr2(handle.get()));

  PictureFigures figures;
  figures.decoded = true;
  figures.width = width;
  figures.height = height;

  Spread brightness;
  for (std::uint8_t v : luma) brightness.add(v);
  figures.meanBrightness = brightness.mean();
  figures.contrast = std::sqrt(brightness.variance());
  figures.oneColour = figures.contrast < kOneColourContrast;

  Spread laplacian;
  const auto at = [&](int x, int y) { return std::int64_t(luma[std::size_t(y) * std::size_t(width) + std::size_t(x)]); };
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x)
      laplacian.add(at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) - 4 * at(x, y));
  figures.sharpness = laplacian.variance();
  return figures;
}

}  // namespace station
