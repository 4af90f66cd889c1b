#include "platform/GroupFrameStyle.h"

#include <QGroupBox>
#include <QLibraryInfo>
#include <QPainter>
#include <QRegion>
#include <QStyleOption>
#include <cmath>

namespace vorn {

namespace {

// The frame's image, drawn by the base style on nothing.
QImage DrawnFrame(const QStyle* style, const QStyleOption* option, const QWidget* widget, QPainter::RenderHints hints) {
  QImage frame(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
  frame.fill(Qt::transparent);
  QPainter painter(&frame);
  painter.setRenderHints(hints);
  painter.translate(-option->rect.topLeft());
  style->drawPrimitive(QStyle::PE_FrameGroupBox, option, &painter, widget);
  return frame;
}

bool IsUniform(const QImage& image, const QRect& rect, QRgb colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (line[x] != colour) return false;
  }
  return true;
}

// The largest rectangle of one colour around the image's centre, grown along
// the centre's row and column.
QRect MiddleOf(const QImage& image) {
  const int cx = image.width() / 2;
  const int cy = image.height() / 2;
  const QRgb colour = image.pixel(cx, cy);
  int left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && image.pixel(left - 1, cy) == colour) --left;
  while (right + 1 < image.width() && image.pixel(right + 1, cy) == colour) ++right;
  while (top > 0 && image.pixel(cx, top - 1) == colour) --top;
  while (bottom + 1 < image.height() && image.pixel(cx, bottom + 1) == colour) ++bottom;
  const QRect middle(QPoint(left, top), QPoint(right, bottom));
  return IsUniform(image, middle, colour) ? middle : QRect();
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

namespace {
std::set<TGroupFrameStyle*>& LiveStyles() {
  static std::set<TGroupFrameStyle*> styles;
  return styles;
}
}  // namespace

// Follows the application's style.
TGroupFrameStyle::TGroupFrameStyle() {
  LiveStyles().insert(this);
}

TGroupFrameStyle::~TGroupFrameStyle() {
  LiveStyles().erase(this);
}

void TGroupFrameStyle::ForgetFrames() {
  for (TGroupFrameStyle* style : LiveStyles()) {
    style->Seen.clear();
    style->Frames.clear();
  }
}

std::size_t TGroupFrameStyle::KeptFrameCount() {
  std::size_t count = 0;
  for (const TGroupFrameStyle* style : LiveStyles()) count += style->Frames.size();
  return count;
}

TGroupFrameStyle::TFrameInk TGroupFrameStyle::InkOf(const QImage& frame) {
  TFrameInk ink;
  QRect middle = frame.isNull() ? QRect() : MiddleOf(frame);
  const QRgb colour = middle.isEmpty() ? 0 : frame.pixel(middle.center());
  // A fill blends a colour given unpremultiplied: only a colour that comes
  // back unchanged can be filled in place of the image.
  if (qPremultiply(qUnpremultiply(colour)) != colour) middle = QRect();
  if (!middle.isEmpty()) {
    ink.Middle = middle;
    ink.MiddleColour = colour;
  }
  for (const QRect& piece : QRegion(frame.rect()) - QRegion(ink.Middle))
    ink.Pieces.emplace_back(piece.topLeft(), frame.copy(piece));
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
  found = Frames.emplace(key, InkOf(DrawnFrame(baseStyle(), option, widget, hints))).first;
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
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const QPoint origin = option->rect.topLeft();
  for (const auto& [place, piece] : ink->Pieces) painter->drawImage(origin + place, piece);
  if (!ink->Middle.isEmpty())
    painter->fillRect(ink->Middle.translated(origin), QColor::fromRgba(qUnpremultiply(ink->MiddleColour)));
}

}  // namespace vorn
