/*
 * Checks that group boxes drawn through TGroupFrameStyle match, pixel for pixel, those drawn by
 * the application's own style. Each box is rendered onto a coloured page, twice with the same
 * style object, so that both direct drawing and the kept frame image are compared. A separate test
 * gives InkOf an image that cannot be reduced to a plain middle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include "platform/GroupFrameStyle.h"

namespace vorn::test {
namespace {

// A group box drawn over a page of `ground`, at an odd place on the device.
QImage Drawn(QGroupBox& group, QImage::Format format, const QColor& ground) {
  // The box stands at (13, 7) with page left over on all four sides, so ink outside its bounds
  // shows too. DrawChildren alone leaves out the window background, which would hide the ground.
  QImage page(group.width() + 31, group.height() + 17, format);
  page.fill(ground);
  QPainter painter(&page);
  group.render(&painter, QPoint(13, 7), QRegion(), QWidget::DrawChildren);
  return page;
}

TEST(GroupFrameStyleTest, DrawsEveryGroupAsTheApplicationsStyleDoes) {
  // One style serves every combination, so a frame kept over one ground is used over the next and
  // must not carry the old colour. It must also outlive the boxes, since setStyle does not take
  // ownership.
  TGroupFrameStyle style;
  const QColor grounds[] = {QColor(166, 202, 240), QColor(223, 255, 240), QColor(0, 0, 128), Qt::white};
  const QSize sizes[] = {{433, 291}, {345, 257}, {40, 30}, {826, 413}};
  for (const QString& title : {QStringLiteral("Current H. Aid Experience"), QString()})
    for (const QSize& size : sizes)
      for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QColor& ground : grounds) {
          QGroupBox plain(title), dressed(title);
          dressed.setStyle(&style);
          plain.resize(size);
          dressed.resize(size);
          const QImage expected = Drawn(plain, format, ground);
          // The first paint draws directly, the second from the frame's image.
          EXPECT_EQ(Drawn(dressed, format, ground), expected) << title.toStdString() << " " << size.width();
          EXPECT_EQ(Drawn(dressed, format, ground), expected) << title.toStdString() << " " << size.width();
        }
}

TEST(GroupFrameStyleTest, KeepsTheWholeImageWhereItsMiddleIsNotOneColour) {
  // One colour along the centre's row and column only.
  QImage shaded(20, 10, QImage::Format_ARGB32_Premultiplied);
  // The cross has alpha 3 and the rest 10 to 38, so a test of the centre lines alone would wrongly
  // find a single colour.
  for (int y = 0; y < shaded.height(); ++y)
    for (int x = 0; x < shaded.width(); ++x)
      shaded.setPixel(x, y, x == 10 || y == 5 ? qRgba(0, 0, 0, 3) : qRgba(0, 0, 0, x + y + 10));
  const TGroupFrameStyle::TFrameInk ink = TGroupFrameStyle::InkOf(shaded);
  EXPECT_TRUE(ink.Middle.isEmpty());
  ASSERT_EQ(ink.Pieces.size(), 1u);
  EXPECT_EQ(ink.Pieces[0].second, shaded);
}

}  // namespace
}  // namespace vorn::test
