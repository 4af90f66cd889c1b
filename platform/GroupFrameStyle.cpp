#include "platform/GroupFrameStyle.h"

#include <QGroupBox>
#include <QLibraryInfo>
#include <QPainter>
#include <QRegion>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The raster engine hands blends of more than about a hundred rows to Qt's
// image thread pool, whose threads then stay for half a minute: a stretched
// frame drawn whole, as tall as a page's group, starts them. Drawn a band of
// rows at a time, the same pixels come out on the painting thread alone.
constexpr int DrawnRows = 64;

// The frame's rows `rows` (in the painter's coordinates), drawn by `style`.
void DrawFrameInBands(const QStyle* style, const QStyleOption* option, QPainter* painter, const QWidget* widget,
                      const QRect& rows) {
  for (int y = rows.top(); y <= rows.bottom(); y += DrawnRows) {
    painter->save();
    painter->setClipRect(QRect(rows.left(), y, rows.width(), std::min(DrawnRows, rows.bottom() + 1 - y)),
                         Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_FrameGroupBox, option, painter, widget);
    painter->restore();
  }
}

// A part of the frame's image (in the frame's own pixels), drawn by the base
// style on nothing: a frame as large as a page's is never drawn whole.
QImage DrawnFramePart(const QStyle* style, const QStyleOption* option, const QWidget* widget,
                      QPainter::RenderHints hints, const QRect& part) {
  QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(hints);
  painter.translate(-option->rect.topLeft() - part.topLeft());
  DrawFrameInBands(style, option, &painter, widget, part.translated(option->rect.topLeft()));
  return image;
}

bool IsUniform(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!std::all_of(line, line + image.width(), [colour](QRgb pixel) { return pixel == colour; })) return false;
  }
  return true;
}

// The middle is looked at this many rows at a time.
constexpr int BandRows = 32;

// The largest rectangle of one colour around the frame's centre, grown along
// the centre's row and column, and its colour.
std::pair<QRect, QRgb> MiddleOf(QSize size, const TGroupFrameStyle::TDrawnPart& drawn) {
  const int cx = size.width() / 2;
  const int cy = size.height() / 2;
  const QImage row = drawn(QRect(0, cy, size.width(), 1));
  const QImage column = drawn(QRect(cx, 0, 1, size.height()));
  const QRgb colour = row.pixel(cx, 0);
  int left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && row.pixel(left - 1, 0) == colour) --left;
  while (right + 1 < size.width() && row.pixel(right + 1, 0) == colour) ++right;
  while (top > 0 && column.pixel(0, top - 1) == colour) --top;
  while (bottom + 1 < size.height() && column.pixel(0, bottom + 1) == colour) ++bottom;
  const QRect middle(QPoint(left, top), QPoint(right, bottom));
  for (int y = top; y <= bottom; y += BandRows) {
    const QRect band(left, y, middle.width(), std::min(BandRows, bottom + 1 - y));
    if (!IsUniform(drawn(band), colour)) return {};
  }
  return {middle, colour};
}

// Where an image of the frame blends to the same pixels as the base style's
// drawing: at whole pixels, unscaled, blended over what is there.
bool DrawsAsImage(const QPainter* painter) {
  const QTransform& transform = painter->transform();
  return transform.type() <= QTransform::TxTranslate && transform.dx() == std::trunc(transform.dx()) &&
         transform.dy() == std::trunc(transform.dy()) && painter->device()->devicePixelRatio() == 1.0 &&
         painter->compositionMode() == QPainter::CompositionMode_SourceOver && painter->opacity() == 1.0;
}

// The Fusion style whose translucent frame picture the images repeat: that
// of Qt 6.4. Later Fusion styles draw the frame otherwise, and are left to
// draw it themselves.
bool FramedAsQt64Fusion(const QStyle* style) {
  static const bool qt64 = QLibraryInfo::version().majorVersion() == 6 && QLibraryInfo::version().minorVersion() == 4;
  return qt64 && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Follows the application's style.
TGroupFrameStyle::TGroupFrameStyle() = default;

TGroupFrameStyle::TFrameInk TGroupFrameStyle::InkOf(QSize size, const TDrawnPart& drawn) {
  TFrameInk ink;
  if (size.isEmpty()) return ink;
  auto [middle, colour] = MiddleOf(size, drawn);
  // A fill blends a colour given unpremultiplied: only a colour that comes
  // back unchanged can be filled in place of the image.
  if (qPremultiply(qUnpremultiply(colour)) != colour) middle = QRect();
  if (!middle.isEmpty()) {
    ink.Middle = middle;
    ink.MiddleColour = colour;
  }
  for (const QRect& piece : QRegion(QRect(QPoint(), size)) - QRegion(ink.Middle))
    ink.Pieces.emplace_back(piece.topLeft(), TPalettedImage(drawn(piece)));
  return ink;
}

TGroupFrameStyle::TFrameKey TGroupFrameStyle::KeyOf(const QStyleOption* option, const QWidget* widget,
                                                    QPainter::RenderHints hints) {
  const auto* group = qobject_cast<const QGroupBox*>(widget);
  return {hints.toInt(),
          option->rect.width(),
          option->rect.height(),
          option->fontMetrics.height(),
          group && group->title().isEmpty(),
          group && group->isCheckable(),
          option->palette.cacheKey()};
}

const TGroupFrameStyle::TFrameInk* TGroupFrameStyle::FrameFor(const QStyleOption* option, const QWidget* widget,
                                                              QPainter::RenderHints hints) const {
  const TFrameKey key = KeyOf(option, widget, hints);
  auto found = Frames.find(key);
  if (found != Frames.end()) return &found->second;
  // A page has a handful of group sizes; a store that fills up holds sizes
  // of work areas gone by.
  if (Seen.size() >= MaxFrames) Seen.clear();
  if (Seen.insert(key).second) return nullptr;
  if (Frames.size() >= MaxFrames) Frames.clear();
  const TFrameInk ink = InkOf(
      option->rect.size(), [&](const QRect& part) { return DrawnFramePart(baseStyle(), option, widget, hints, part); });
  found = Frames.emplace(key, ink).first;
  return &found->second;
}

void TGroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  // The picture and its blending are the Fusion style's own, which the
  // application uses on every desktop without a theme of its own.
  const bool asImage = element == PE_FrameGroupBox && !option->rect.isEmpty() && DrawsAsImage(painter) &&
                       FramedAsQt64Fusion(baseStyle());
  const TFrameInk* ink = asImage ? FrameFor(option, widget, painter->renderHints()) : nullptr;
  if (!ink) {
    if (asImage) {
      DrawFrameInBands(baseStyle(), option, painter, widget, option->rect);
    } else {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    return;
  }
  const QPoint origin = option->rect.topLeft();
  for (const auto& [place, piece] : ink->Pieces) {
    const QImage image = piece.Expanded();
    for (int y = 0; y < image.height(); y += DrawnRows)
      painter->drawImage(origin + place + QPoint(0, y), image,
                         QRect(0, y, image.width(), std::min(DrawnRows, image.height() - y)));
  }
  // Blended a band at a time, as the stretched frame is drawn.
  const QRect middle = ink->Middle.translated(origin);
  const QColor colour = QColor::fromRgba(qUnpremultiply(ink->MiddleColour));
  for (int y = middle.top(); y <= middle.bottom(); y += DrawnRows)
    painter->fillRect(QRect(middle.left(), y, middle.width(), std::min(DrawnRows, middle.bottom() + 1 - y)), colour);
}

}  // namespace vorn
