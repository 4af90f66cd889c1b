/*
 * Draws the program's icons and pictures with QPainter instead of loading image files. The tool
 * and window pictures are made as QImages, so a worker thread can prepare them while the program
 * starts. TStartPicturesAhead launches that job and waits for it when destroyed; ToolIcon and
 * ApplicationIcon take its results if it was launched, and otherwise draw the same pictures on the
 * spot. Both turn the images into pixmaps themselves, in the caller's thread. The arrows, the
 * splash and the about picture are drawn at each call.
 */
#include "app/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <future>
#include <iterator>

namespace vorn {
namespace {

const QColor Ink(0x20, 0x30, 0x60);
const QColor Accent(0x2a, 0x7a, 0xd0);
const QColor Paper(0xff, 0xff, 0xf4);

// Like the other tool shapes, drawn in whole pixels for a 16 by 16 image; another size would need
// new coordinates.
void DrawPage(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
  p.drawLine(10, 1, 10, 4);
  p.drawLine(10, 4, 13, 4);
}

void DrawFolder(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(QColor(0xf0, 0xc8, 0x50));
  p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {14, 5}, {14, 13}, {1, 13}}));
}

void DrawDisk(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Accent);
  p.drawRect(2, 2, 12, 12);
  p.setBrush(Qt::white);
  p.drawRect(4, 2, 8, 4);
  p.drawRect(4, 9, 8, 5);
}

void DrawPerson(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Accent);
  p.drawEllipse(5, 1, 6, 6);
  // Angles are in sixteenths of a degree: 180 * 16 is the upper half of the ellipse, closed by a
  // flat line at y 14.
  p.drawChord(2, 8, 12, 12, 0, 180 * 16);
}

void DrawGrid(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  p.drawRect(1, 2, 14, 12);
  for (int x = 4; x < 15; x += 3) p.drawLine(x, 2, x, 14);
  for (int y = 6; y < 14; y += 4) p.drawLine(1, y, 15, y);
  // Fills the inside of one cell, between the lines at x 4 and 7 and at y 6 and 10, without
  // covering them.
  p.fillRect(5, 7, 2, 3, Accent);
}

void DrawPencil(QPainter& p) {
  DrawPage(p);
  p.setPen(QPen(QColor(0xc0, 0x40, 0x30), 2));
  p.drawLine(6, 12, 13, 5);
}

void DrawBars(QPainter& p) {
  p.setPen(Ink);
  p.drawLine(1, 14, 15, 14);
  p.drawLine(1, 1, 1, 14);
  // Top plus height is 14 for each bar (8 + 6, 4 + 10, 6 + 8), so they stand on the axis.
  p.fillRect(3, 8, 3, 6, Accent);
  p.fillRect(7, 4, 3, 10, QColor(0x30, 0x90, 0x40));
  p.fillRect(11, 6, 3, 8, QColor(0xc0, 0x40, 0x30));
}

void DrawPrinter(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  p.drawRect(4, 1, 8, 5);
  p.setBrush(QColor(0xa0, 0xa8, 0xb0));
  p.drawRect(1, 6, 14, 6);
  // Drawn after the body, so that the sheet coming out lies over it.
  p.setBrush(Paper);
  p.drawRect(4, 10, 8, 5);
}

// On an image, not a pixmap, so that it can be drawn on any thread: the same
// pixels, as the window system's pixmaps here are images of this format.
QImage TransparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it must be cleared before anything is drawn.
  image.fill(Qt::transparent);
  return image;
}

QImage DrawToolPicture(TToolPicture picture) {
  QImage image = TransparentImage(QSize(16, 16));
  QPainter p(&image);
  switch (picture) {
    case TToolPicture::NewFile:
      DrawPage(p);
      break;
    case TToolPicture::LoadFile:
      DrawFolder(p);
      break;
    case TToolPicture::SaveFile:
      DrawDisk(p);
      break;
    case TToolPicture::ClientInfo:
      DrawPerson(p);
      break;
    case TToolPicture::DataEntry:
      DrawGrid(p);
      break;
    case TToolPicture::ClientEdit:
      DrawPencil(p);
      break;
    case TToolPicture::GraphData:
      DrawBars(p);
      break;
    case TToolPicture::PrintReport:
      DrawPrinter(p);
      break;
  }
  p.end();
  return image;
}

// The disabled image: the same shapes in flat grey, as a disabled button shows them.
QImage Greyed(const QImage& normal) {
  QImage image = normal.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      // Squeezes brightness into 128 to 191: white gives 128 + 63, Ink (grey 50) gives 128 + 12 =
      // 140. Alpha is kept, so the transparent surround stays transparent.
      int grey = 128 + qGray(c.rgb()) / 4;
      image.setPixelColor(x, y, QColor(grey, grey, grey, c.alpha()));
    }
  return image;
}

// An ear with sound waves: the picture of the splash and the about box.
void DrawEar(QPainter& p, const QRectF& area) {
  p.setRenderHint(QPainter::Antialiasing);
  // All measures below are fractions of the shorter side, so the ear keeps its shape in any area.
  qreal s = std::min(area.width(), area.height());
  // Moved left to leave room for the waves.
  QPointF c = area.center() - QPointF(s * 0.15, 0);
  QPainterPath ear;
  ear.moveTo(c + QPointF(-s * 0.05, s * 0.38));
  ear.cubicTo(c + QPointF(-s * 0.35, s * 0.30), c + QPointF(-s * 0.32, -s * 0.40), c + QPointF(0, -s * 0.40));
  ear.cubicTo(c + QPointF(s * 0.30, -s * 0.40), c + QPointF(s * 0.30, -s * 0.05), c + QPointF(s * 0.10, s * 0.08));
  ear.cubicTo(c + QPointF(-s * 0.02, s * 0.18), c + QPointF(s * 0.05, s * 0.36), c + QPointF(-s * 0.05, s * 0.38));
  p.setPen(QPen(Ink, s * 0.04));
  p.setBrush(QColor(0xf2, 0xc9, 0xa8));
  p.drawPath(ear);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Accent, s * 0.035, Qt::SolidLine, Qt::RoundCap));
  for (int wave = 1; wave <= 3; ++wave) {
    // Radii are 0.24, 0.34 and 0.44 of s. The last arc ends 0.49 s right of the area's centre
    // (-0.15 + 0.2 + 0.44), so a fourth would be cut off in a square.
    qreal r = s * (0.14 + 0.1 * wave);
    QRectF arc(c.x() + s * 0.2 - r, c.y() - r, 2 * r, 2 * r);
    // Starts 40 degrees below the horizontal and spans 80, so the waves open to the right.
    p.drawArc(arc, -40 * 16, 80 * 16);
  }
}

QImage DrawPicture(QSize size) {
  QImage image = TransparentImage(size);
  QPainter p(&image);
  DrawEar(p, QRectF(QPointF(0, 0), QSizeF(size)));
  p.end();
  return image;
}

// Must match the cases of DrawToolPicture: the numbers 0 to 7 are cast to TToolPicture, and
// ToolIcon indexes the arrays by the same cast.
constexpr int ToolPictureCount = 8;
constexpr int WindowIconSizes[] = {16, 32, 48, 64};

struct TStartPictures {
  std::array<QImage, ToolPictureCount> Tools, GreyedTools;
  std::array<QImage, std::size(WindowIconSizes)> Window;
};

// Runs on the worker thread, so it must keep to images and leave pixmaps alone.
TStartPictures DrawStartPictures() {
  TStartPictures pictures;
  for (int i = 0; i < ToolPictureCount; ++i) {
    pictures.Tools[i] = DrawToolPicture(static_cast<TToolPicture>(i));
    pictures.GreyedTools[i] = Greyed(pictures.Tools[i]);
  }
  for (std::size_t i = 0; i < std::size(WindowIconSizes); ++i)
    pictures.Window[i] = DrawPicture(QSize(WindowIconSizes[i], WindowIconSizes[i]));
  return pictures;
}

// The future is invalid until a TStartPicturesAhead sets it, and valid() is how the icon functions
// tell whether the job was launched.
std::shared_future<TStartPictures>& StartPictures() {
  static std::shared_future<TStartPictures> pictures;
  return pictures;
}

}  // namespace

TStartPicturesAhead::TStartPicturesAhead() {
  // launch::async makes the drawing start at once on another thread rather than at the first
  // get(). A second object finds the future valid and starts nothing.
  if (!StartPictures().valid()) StartPictures() = std::async(std::launch::async, DrawStartPictures).share();
}

TStartPicturesAhead::~TStartPicturesAhead() {
  // The drawing does not outlast this object, but its results stay in the static future for later
  // icons.
  StartPictures().wait();
}

QIcon ToolIcon(TToolPicture picture) {
  const int index = static_cast<int>(picture);
  const bool ahead = StartPictures().valid();
  // get() blocks until the whole set is drawn, not just this picture. It may be called repeatedly
  // because the future is shared.
  const QImage normal = ahead ? StartPictures().get().Tools[index] : DrawToolPicture(picture);
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(ahead ? StartPictures().get().GreyedTools[index] : Greyed(normal)),
                 QIcon::Disabled);
  return icon;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (std::size_t i = 0; i < std::size(WindowIconSizes); ++i)
    icon.addPixmap(QPixmap::fromImage(StartPictures().valid()
                                          ? StartPictures().get().Window[i]
                                          : DrawPicture(QSize(WindowIconSizes[i], WindowIconSizes[i]))));
  return icon;
}

QIcon ArrowIcon(bool pointsRight) {
  QPixmap normal(16, 16);
  normal.fill(Qt::transparent);
  QPainter p(&normal);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x20, 0x60, 0x20), 1));
  p.setBrush(QColor(0x40, 0xa0, 0x40));
  QPolygonF arrow({{1, 8}, {8, 1}, {8, 5}, {15, 5}, {15, 11}, {8, 11}, {8, 15}});
  if (pointsRight)
    for (QPointF& point : arrow) point.setX(16 - point.x());
  // Mirrored about x 8: the tip goes from 1 to 15, the tail from 15 to 1. Reversing the point
  // order does not matter to the fill.
  p.drawPolygon(arrow);
  p.end();
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(Greyed(normal.toImage())), QIcon::Disabled);
  return icon;
}

QPixmap SplashPicture(QSize size) {
  return QPixmap::fromImage(DrawPicture(size));
}

// The about box's picture: the ear beside a small chart of scores.
QPixmap AboutPicture(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(QColor(0xe8, 0xf0, 0xfa));
  QPainter p(&pixmap);
  DrawEar(p, QRectF(0, 0, size.width() * 0.55, size.height()));
  // The fourth bar ends at 0.6 + (3 * 1.4 + 1) * 0.06 = 0.912 of the width, short of the axis end
  // at 0.95.
  qreal left = size.width() * 0.6, bottom = size.height() * 0.85, bar = size.width() * 0.06;
  const QColor colours[] = {Accent, QColor(0x30, 0x90, 0x40), QColor(0xc0, 0x40, 0x30), QColor(0x80, 0x30, 0x90)};
  const qreal heights[] = {0.55, 0.35, 0.65, 0.45};
  p.setPen(QPen(Ink, 1));
  p.drawLine(QPointF(left - 2, bottom), QPointF(size.width() * 0.95, bottom));
  for (int i = 0; i < 4; ++i)
    p.fillRect(QRectF(left + i * bar * 1.4, bottom - heights[i] * size.height(), bar, heights[i] * size.height()),
               colours[i]);
  return pixmap;
}

}  // namespace vorn
