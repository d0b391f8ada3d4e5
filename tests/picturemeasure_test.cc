// The picture measurement on the good and faulty pictures the simulated
// camera takes (fetched through the real serial layer), on pictures whose
// figures are known from their pixels, and on bytes that are no picture the
// library can decode.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/testcard.h"
#include "station/picturemeasure.h"
#include "support/simcamera.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

station::PictureFigures measure(const Bytes& jpeg) { return station::measurePicture(jpeg.data(), jpeg.size()); }

Bytes encode(const QImage& image, int quality = 95) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPG", quality));
  return Bytes(jpeg.begin(), jpeg.end());
}

void expectNotDecoded(const station::PictureFigures& f) {
  EXPECT_FALSE(f.decoded);
  EXPECT_FALSE(f.error.empty());
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.height, 0);
  EXPECT_EQ(f.meanBrightness, 0);
  EXPECT_EQ(f.contrast, 0);
  EXPECT_EQ(f.sharpness, 0);
}

// The bounds a picture step would hold the figures to, wide enough for any
// JPEG encoder's rounding, each far from where the faulty pictures land.
struct CardCase {
  sim::PictureFault fault;
  bool decoded;
  double brightnessLow, brightnessHigh;
  double contrastLow, contrastHigh;
  double sharpnessLow, sharpnessHigh;
  bool oneColour;
};

class SimulatorPictures : public testsupport::SimCameraTest, public testing::WithParamInterface<CardCase> {
 protected:
  // A picture the camera takes now, fetched as the picture step fetches it.
  Bytes takePicture() {
    EXPECT_TRUE(cam->originCapture());
    const auto listed = cam->getOriginPicInfos();
    EXPECT_TRUE(listed.ok());
    if (!listed.ok() || listed.value().size() != 1) return {};
    const auto& record = *listed.value().front();
    const auto picture = cam->getOriginTargetPic(record[0], testsupport::readLe(Bytes(record.begin(), record.end()), 7, 4));
    EXPECT_TRUE(picture.ok());
    return picture.ok() ? picture.value() : Bytes{};
  }
};

TEST_P(SimulatorPictures, FiguresWithinTheirBounds) {
  const CardCase& c = GetParam();
  sim->withState([&](sim::CameraState& s) { s.captureFault = c.fault; });
  const Bytes jpeg = takePicture();
  ASSERT_FALSE(jpeg.empty());
  const station::PictureFigures f = measure(jpeg);
  if (!c.decoded) {
    expectNotDecoded(f);
    return;
  }
  ASSERT_TRUE(f.decoded) << f.error;
  EXPECT_TRUE(f.error.empty());
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
  EXPECT_GE(f.meanBrightness, c.brightnessLow);
  EXPECT_LE(f.meanBrightness, c.brightnessHigh);
  EXPECT_GE(f.contrast, c.contrastLow);
  EXPECT_LE(f.contrast, c.contrastHigh);
  EXPECT_GE(f.sharpness, c.sharpnessLow);
  EXPECT_LE(f.sharpness, c.sharpnessHigh);
  EXPECT_EQ(f.oneColour, c.oneColour);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SimulatorPictures,
    testing::Values(
        // The good card: colour bars around a dark panel with digits.
        CardCase{sim::PictureFault::none, true, 60, 160, 50, 120, 500, 1e9, false},
        // A tenth of the light: dark, little contrast, but not one colour.
        CardCase{sim::PictureFault::dark, true, 0, 20, 4, 15, 0, 1e9, false},
        // Out of focus: the bars' contrast stays, the edges are gone.
        CardCase{sim::PictureFault::blurred, true, 60, 160, 40, 120, 0, 20, false},
        // One flat grey.
        CardCase{sim::PictureFault::uniform, true, 125, 131, 0, 1, 0, 1, true},
        // Cut off halfway: the library reports the picture short.
        CardCase{sim::PictureFault::cut, false, 0, 0, 0, 0, 0, 0, false}),
    [](const testing::TestParamInfo<CardCase>& info) { return std::string(sim::pictureFaultName(info.param.fault)); });

// Figures known from the pixels: the measurement reads the luma (not one
// channel, not the mean of the three), over the whole picture.
TEST(PictureMeasure, FiguresOfKnownPixels) {
  {
    // Left half black, right half white: mean 127.5, deviation 127.5; the
    // Laplacian is ±255 on the two columns at the edge and 0 elsewhere.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter(&image).fillRect(32, 0, 32, 32, Qt::white);
    const station::PictureFigures f = measure(encode(image, 100));
    ASSERT_TRUE(f.decoded) << f.error;
    EXPECT_NEAR(f.meanBrightness, 127.5, 2);
    EXPECT_NEAR(f.contrast, 127.5, 2);
    // Two columns of 62 with 255², over 62 × 30 interior pixels.
    const double expected = 2.0 * 255 * 255 / 62;
    EXPECT_NEAR(f.sharpness, expected, expected * 0.25);
    EXPECT_FALSE(f.oneColour);
  }
  {
    // Pure red has the luma 0.299 × 255 ≈ 76, not 255 and not 85.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    const station::PictureFigures f = measure(encode(image, 100));
    ASSERT_TRUE(f.decoded) << f.error;
    EXPECT_NEAR(f.meanBrightness, 76, 3);
    EXPECT_TRUE(f.oneColour);
  }
  {
    // Too small for a Laplacian: no sharpness, yet a picture.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    const station::PictureFigures f = measure(encode(image));
    ASSERT_TRUE(f.decoded) << f.error;
    EXPECT_EQ(f.width, 2);
    EXPECT_EQ(f.sharpness, 0);
    EXPECT_NEAR(f.meanBrightness, 255, 2);
  }
}

TEST(PictureMeasure, BytesThatAreNoPictureAreNotDecoded) {
  expectNotDecoded(station::measurePicture(nullptr, 0));
  expectNotDecoded(measure(Bytes{}));
  expectNotDecoded(measure(Bytes{0xFF, 0xD8}));
  const std::string text = "camera-sim: not a picture";
  expectNotDecoded(measure(Bytes(text.begin(), text.end())));
  // A picture with one byte of its entropy-coded data flipped still decodes
  // or fails cleanly; either way the call returns.
  Bytes card = sim::makeTestCard(1, 1);
  card[card.size() / 2] ^= 0xFF;
  const station::PictureFigures flipped = measure(card);
  EXPECT_EQ(flipped.decoded, flipped.error.empty());
}

// Offset of the width and height (big-endian, height first) in the
// baseline frame header of a JPEG.
std::size_t frameSizeOffset(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return 0;
    const std::uint8_t marker = jpeg[i + 1];
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (marker == 0xC0) return i + 5;
    i += 2 + length;
  }
  return 0;
}

// A header that claims a huge picture is refused before its pixels are
// allocated: 65000 × 65000 is some 4 Gpx, far over the cap (and under the
// library's own limit of 65500 a side).
TEST(PictureMeasure, AHugeClaimedSizeIsRefused) {
  Bytes card = sim::makeTestCard(3, 4, 64, 48);
  const std::size_t at = frameSizeOffset(card);
  ASSERT_NE(at, 0u);
  for (std::size_t i : {at, at + 2}) {
    card[i] = 65000 >> 8;
    card[i + 1] = 65000 & 0xFF;
  }
  const station::PictureFigures f = measure(card);
  expectNotDecoded(f);
  EXPECT_NE(f.error.find("65000x65000"), std::string::npos) << f.error;
}

}  // namespace
