#include "platform/PalettedImage.h"

#include <algorithm>
#include <unordered_map>

namespace vorn {
namespace {

// The palette of `image` and the index of each pixel in it, or false where
// it holds more than 256 values.
bool Indexed(const QImage& image, QImage& pixels, std::vector<QRgb>& palette) {
  std::unordered_map<QRgb, uchar> index;
  pixels = QImage(image.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < image.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* to = pixels.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      auto [found, added] = index.try_emplace(from[x], static_cast<uchar>(palette.size()));
      if (added) {
        if (palette.size() == 256) return false;
        palette.push_back(from[x]);
      }
      to[x] = found->second;
    }
  }
  return true;
}

}  // namespace

TPalettedImage::TPalettedImage(const QImage& image) {
  if (image.isNull()) return;
  // A palette of many values takes more than it saves on a small image.
  if (image.depth() != 32 || !Indexed(image, Pixels, Palette) ||
      Pixels.sizeInBytes() + qsizetype(Palette.size() * sizeof(QRgb)) >= image.sizeInBytes()) {
    Pixels = QImage();
    Palette = {};
    Whole = image;
    return;
  }
  Palette.shrink_to_fit();
  Format = image.format();
  DotsPerMeterX = image.dotsPerMeterX();
  DotsPerMeterY = image.dotsPerMeterY();
}

qsizetype TPalettedImage::sizeInBytes() const {
  return Whole.isNull() ? Pixels.sizeInBytes() + qsizetype(Palette.size() * sizeof(QRgb)) : Whole.sizeInBytes();
}

QImage TPalettedImage::Expanded() const {
  if (!Whole.isNull() || Pixels.isNull()) return Whole;
  QImage image(Pixels.size(), Format);
  image.setDotsPerMeterX(DotsPerMeterX);
  image.setDotsPerMeterY(DotsPerMeterY);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* from = Pixels.constScanLine(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::transform(from, from + image.width(), to, [this](uchar i) { return Palette[i]; });
  }
  return image;
}

}  // namespace vorn
