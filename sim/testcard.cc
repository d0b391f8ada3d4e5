/*
 * Paints a picture in memory with QPainter, spoils it if a fault is asked for, and returns it as
 * JPEG bytes. Numbers go from text through drawNumber to drawDigit, which fills rectangles chosen
 * by a bit mask. A fault acts at one of three stages: on the painted card, on the finished pixels,
 * or on the encoded bytes. One name table serves both directions of the fault name lookup.
 */
#include "sim/testcard.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <utility>

namespace sim {

namespace {

// Seven-segment digit: segments a..g as bits 0..6.
const std::pair<PictureFault, const char *> kPictureFaultNames[] = {
    {PictureFault::none, "none"},       {PictureFault::dark, "dark"}, {PictureFault::blurred, "blurred"},
    {PictureFault::uniform, "uniform"}, {PictureFault::cut, "cut"},
};

// Indexed by the digit's value; bit s switches on seg[s] in drawDigit, so the two orders must stay
// in step.
const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Strokes are a sixth of the digit's width but at least 2 pixels, so narrow digits stay visible.
void drawDigit(QPainter &p, int x, int y, int w, int h, int digit, const QColor &color) {
  const int t = std::max(2, w / 6);
  const int half = h / 2;
  const QRect seg[7] = {
      {x + t, y, w - 2 * t, t},                 // a
      {x + w - t, y + t, t, half - t},          // b
      {x + w - t, y + half, t, half - t},       // c
      {x + t, y + h - t, w - 2 * t, t},         // d
      {x, y + half, t, half - t},               // e
      {x, y + t, t, half - t},                  // f
      {x + t, y + half - t / 2, w - 2 * t, t},  // g
  };
  for (int s = 0; s < 7; ++s)
    if (kSegments[digit] & (1 << s)) p.fillRect(seg[s], color);
}

// Takes decimal digits only: any other character, even a minus sign, would index outside
// kSegments.
void drawNumber(QPainter &p, const std::string &digits, int x, int y, int w, int h, const QColor &color) {
  for (char c : digits) {
    drawDigit(p, x, y, w, h, c - '0', color);
    x += w + w / 3;
  }
}

}  // namespace

const char *pictureFaultName(PictureFault fault) {
  for (const auto &f : kPictureFaultNames)
    if (f.first == fault) return f.second;
  return "?";
}

// The match is exact and case-sensitive; an unknown name gives nullopt, not PictureFault::none.
std::optional<PictureFault> pictureFaultByName(const std::string &name) {
  for (const auto &f : kPictureFaultNames)
    if (name == f.second) return f.first;
  return std::nullopt;
}

Bytes makeTestCard(uint32_t id, uint32_t unixTime, int width, int height, PictureFault fault) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  // Colour bars, then the id large and the time small.
  const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
  // The extra pixel closes rounding gaps: at width 100 the second bar starts at 12 and the third
  // at 25, so 12 pixels would leave column 24 unpainted.
  for (int i = 0; i < 8; ++i) p.fillRect(i * width / 8, 0, width / 8 + 1, height, bars[i]);
  p.fillRect(width / 10, height / 5, width * 8 / 10, height * 3 / 5, QColor(20, 20, 20));
  std::string idText = std::to_string(id);
  // Long ids get narrower digits to stay on the panel: at width 640, five digits are 64 wide, ten
  // are 448 / 14 = 32.
  int digitW = std::min(width / 10, static_cast<int>(width * 7 / 10 / (idText.size() * 4 / 3 + 1)));
  drawNumber(p, idText, width / 8, height / 4, digitW, height / 4, Qt::white);
  drawNumber(p, std::to_string(unixTime), width / 8, height * 6 / 10, width / 24, height / 10, Qt::yellow);
  switch (fault) {
    case PictureFault::dark:
      p.setOpacity(0.9);
      p.fillRect(image.rect(), Qt::black);
      break;
    case PictureFault::uniform: p.fillRect(image.rect(), QColor(128, 128, 128)); break;
    case PictureFault::none:
    case PictureFault::blurred:
    case PictureFault::cut: break;
  }
  // The painter must let go of the image before it is replaced or encoded.
  p.end();
  // Out of focus: every edge spread over some sixteen pixels.
  if (fault == PictureFault::blurred)
    image = image.scaled(std::max(1, width / 16), std::max(1, height / 16), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 80);
  if (fault == PictureFault::cut) jpeg.truncate(jpeg.size() / 2);
  return Bytes(jpeg.begin(), jpeg.end());
}

}  // namespace sim
