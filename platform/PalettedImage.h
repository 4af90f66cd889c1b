// An image kept for a long time and drawn again now and then, in a quarter
// of its memory where it can be: the edges of a group frame hold a few
// hundred pixel values at most. Drawing gets back the very pixels it was
// made from, so that blending them stays exact. (The canvas's inks are drawn
// at every paint of the graph page, where expanding them cost a tenth of the
// paint: they stay whole.)
#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <vector>

namespace vorn {

class TPalettedImage {
 public:
  TPalettedImage() = default;
  // `image` is of a 32-bit format; kept as one byte a pixel where it holds
  // at most 256 values, else as it is.
  explicit TPalettedImage(const QImage& image);

  bool isNull() const { return Pixels.isNull() && Whole.isNull(); }
  QSize size() const { return Whole.isNull() ? Pixels.size() : Whole.size(); }
  // Stays the same for as long as the image lives, for stores keyed by it.
  qint64 cacheKey() const { return Whole.isNull() ? Pixels.cacheKey() : Whole.cacheKey(); }
  qsizetype sizeInBytes() const;
  bool IsPaletted() const { return !Pixels.isNull(); }
  // The image it was made from, pixel for pixel, in its format.
  QImage Expanded() const;

 private:
  QImage Pixels;  // an index into Palette a pixel (its format only holds bytes)
  std::vector<QRgb> Palette;
  QImage::Format Format = QImage::Format_Invalid;
  int DotsPerMeterX = 0;
  int DotsPerMeterY = 0;
  QImage Whole;  // where there are more values than a byte tells apart
};

}  // namespace vorn
