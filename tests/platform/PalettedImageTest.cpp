/*
 * Checks that TPalettedImage gives back the exact image it was made from, whether or not it could
 * store it with a palette. WithValues builds images with a chosen number of different pixel
 * values, which puts the cases on both sides of the 256-colour limit.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/PalettedImage.h"

namespace vorn::test {
namespace {

// An image of `values` premultiplied pixel values, each once or more.
QImage WithValues(int values, QImage::Format format, QSize size = {37, 23}) {
  QImage image(size, format);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Counts through the values in reading order and starts over, so each occurs as long as the
      // image has at least that many pixels. The default size has 851.
      const int i = (y * image.width() + x) % values;
      // The colour channels are the base-7 digits of i, so different i give different pixels: 256
      // gives 4, 1, 5 and alpha 140. Channels stay at 6 or below and alpha at 20 or above, as
      // premultiplied values require.
      reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(i % 7, i / 7 % 7, i / 49, i % 7 * 30 + 20);
    }
  // The two resolutions differ, so that swapping them would show.
  image.setDotsPerMeterX(4724);
  image.setDotsPerMeterY(3780);
  return image;
}

TEST(PalettedImageTest, GivesBackEveryPixelItWasMadeFrom) {
  const struct {
    int Values;
    QImage::Format Format;
    QSize Size;
    bool Paletted;
  } cases[] = {{1, QImage::Format_ARGB32_Premultiplied, {37, 23}, true},
               {256, QImage::Format_ARGB32_Premultiplied, {37, 23}, true},
               {256, QImage::Format_RGB32, {37, 23}, true},
               {257, QImage::Format_ARGB32_Premultiplied, {37, 23}, false},
               // Where the palette would take more than it saves.
               {256, QImage::Format_ARGB32_Premultiplied, {16, 16}, false}};
  for (const auto& c : cases) {
    const QImage image = WithValues(c.Values, c.Format, c.Size);
    const TPalettedImage kept(image);
    const QImage back = kept.Expanded();
    EXPECT_EQ(kept.IsPaletted(), c.Paletted) << c.Values;
    EXPECT_EQ(back.format(), image.format()) << c.Values;
    EXPECT_EQ(back.dotsPerMeterX(), image.dotsPerMeterX()) << c.Values;
    EXPECT_EQ(back.dotsPerMeterY(), image.dotsPerMeterY()) << c.Values;
    EXPECT_EQ(back, image) << c.Values;
    EXPECT_EQ(kept.size(), image.size());
    // Holds for the unpaletted cases too. With one byte per pixel and four per colour, 16 by 16
    // pixels would take 256 + 1024 bytes against 1024 plain.
    EXPECT_LE(kept.sizeInBytes(), image.sizeInBytes()) << c.Values;
  }
}

TEST(PalettedImageTest, KeepsOneKeyForItsLifeAndNoneWhenNull) {
  const TPalettedImage kept(WithValues(3, QImage::Format_ARGB32_Premultiplied));
  // A copy shares its source's key, while a second image made from equal pixels gets its own: the
  // key follows the object's origin, not its contents.
  EXPECT_EQ(kept.cacheKey(), TPalettedImage(kept).cacheKey());
  EXPECT_NE(kept.cacheKey(), TPalettedImage(WithValues(3, QImage::Format_ARGB32_Premultiplied)).cacheKey());
  EXPECT_TRUE(TPalettedImage().isNull());
  EXPECT_TRUE(TPalettedImage(QImage()).Expanded().isNull());
}

}  // namespace
}  // namespace vorn::test
