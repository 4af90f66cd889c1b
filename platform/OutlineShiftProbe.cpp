// Large text: Qt draws text from its glyph cache only up to a size, and fills
// larger text from FreeType's outlines, whose edge pixels depend on what
// FreeType rendered before. The canvas keeps images of such text too, keyed
// by the shift its outlines have, which it reads with a probe. This rests on
// behaviour neither Qt nor FreeType documents:
//  - Qt's raster engine takes text from the glyph cache while its pixel size
//    is at most 64 (or QT_MAX_CACHED_GLYPH_SIZE); the canvas re-derives that
//    from the font's point size and the device's resolution;
//  - FreeType shifts the outlines of a font file by the sub-pixel offset of
//    the last glyph it rendered from that file, whatever drew it;
//  - an outline read through a QRawFont of the same file at one pixel per font
//    unit shows that shift undivided; building one leaves the shift as it is,
//    making the raw font resets it;
//  - the outlines' curves are divided where they lie on the device, so that
//    the same text at another place may differ by a pixel.
// A change shows in CanvasTest's LargeTextLooksAsQtDrawsItWhateverWasDrawnBefore
// (large text after small text of other sizes, in two places), in
// DirectCanvasTest's 4K cases and in ReferenceImageTest's 4K pictures; in the
// program, the self-check's probe of large text (CanvasSelfCheck.cpp).
#include "platform/OutlineShiftProbe.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <bit>
#include <map>
#include <utility>

#include "platform/CanvasInkStore.h"

namespace vorn {
namespace {

// How often Qt may have loaded glyphs from a font file (see NoteGlyphsMayLoad).
std::uint64_t GlyphLoads = 0;

}  // namespace

void NoteGlyphsMayLoad() {
  ++GlyphLoads;
}

// A font file's outlines at one pixel per font unit, where the shift FreeType
// gives them shows undivided; one per file, since making it resets the shift.
TOutlineProbe& OutlineProbe(const QFont& font) {
  static std::map<std::pair<QString, QString>, TOutlineProbe> probes;
  const QRawFont raw = QRawFont::fromFont(font);
  auto [found, made] = probes.try_emplace({raw.familyName(), raw.styleName()});
  if (made) {
    found->second.Font = raw;
    found->second.Font.setPixelSize(raw.unitsPerEm());
    found->second.Glyph = found->second.Font.glyphIndexesForString(QStringLiteral("H")).value(0);
  }
  return found->second;
}

// Read from an outline of the font's own: building one leaves the shift as it is.
std::optional<std::string> OutlineShift(TMeasuredFont& font, std::string_view text) {
  if (!font.Probe) font.Probe = &OutlineProbe(font.Qt);
  TOutlineProbe& probe = *font.Probe;
  const QString chars = ToQString(text);
  if (probe.Glyph == 0 ||
      !std::all_of(chars.begin(), chars.end(), [&](QChar c) { return probe.Font.supportsCharacter(c); })) {
    return std::nullopt;
  }
  if (probe.ShiftReadAt != GlyphLoads || probe.Shift.empty()) {
    const QPainterPath outline = probe.Font.pathForGlyph(probe.Glyph);
    if (outline.elementCount() == 0) return std::nullopt;
    const QPointF start = outline.elementAt(0);
    probe.Shift = "O" + std::to_string(std::bit_cast<std::uint64_t>(start.x())) + ',' +
                  std::to_string(std::bit_cast<std::uint64_t>(start.y())) + ':';
    probe.ShiftReadAt = GlyphLoads;
  }
  return probe.Shift;
}

// Text up to this many pixels high comes from the painter's glyph cache, whose
// blending the text images repeat exactly; larger text is filled as outlines,
// which the images would not match pixel for pixel. Qt documents neither the
// limit nor the variable; what Qt 6.4.2 does when it is set was seen, not read:
// it takes text up to that many pixels from the cache (with 100, text of 65 to
// 100 pixels lands on whole pixels as cached glyphs do, and 101 does not; with
// 32, 60-pixel text changes with what FreeType drew before, as outlines do).
// It takes a negative value as its size, where this takes 64: text between is
// then drawn in place for each shift, which still matches, only kept more
// often. With 0 or a value that is no number, 65-pixel text is outlined as
// without the variable. DirectCanvasTest passes with 32, 100, -100 and 200.
bool QtCanvas::DrawnFromGlyphCache(const TMeasuredFont& font) const {
  static const int limit = [] {
    const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
    return set > 0 ? set : 64;
  }();
  return std::max(1.0, font.Font.Size) * Painter.device()->logicalDpiY() <= limit * 72;
}

// Qt fills text too large for its glyph cache from outlines that FreeType
// shifts by the sub-pixel offset of the last glyph it rendered from the same
// font file, so such a text keeps an image for each shift it was drawn at.
void QtCanvas::DrawOutlinedText(TMeasuredFont& font, int x, int y, std::string_view text, std::string key) {
  // Measured first, as laying the text out would, so that nothing is loaded
  // between reading the shift and drawing.
  Width(font, text);
  const std::optional<std::string> shift = OutlineShift(font, text);
  if (!shift) {
    DrawTextDirectly(font, x, y, text);
    return;
  }
  // The outlines' curves are divided where they lie on the device, which may
  // round a pixel otherwise elsewhere: the image is made in place and kept for it.
  const QPoint at = Painter.deviceTransform().map(QPoint(x, y));
  const std::string place = '@' + std::to_string(at.x()) + ',' + std::to_string(at.y()) + ':';
  const TInkImage* image = FoundInkImage(*shift + place + key);
  if (!image) {
    TInkImage rendered = RenderTextImageInPlace(font, x, y, text, ToQColor(font.Font.Color).rgba());
    // The shift the outlines were really drawn at.
    const std::optional<std::string> drawnAt = OutlineShift(font, text);
    if (!drawnAt) return;
    image = &KeptInkImage(*drawnAt + place + key, std::move(rendered));
  }
  DrawInkImage(QPoint(x, y) + image->Offset, image->Ink);
}

// The text drawn as the painter would draw it, on a white image reaching from
// the device's origin to past the text, of which only the text's area is ever
// touched; the ink of that area as in RenderTextImage.
TInkImage QtCanvas::RenderTextImageInPlace(TMeasuredFont& font, int x, int y, std::string_view text, QRgb color) {
  const int width = Width(font, text);
  const int height = font.Metrics.height();
  NoteGlyphsMayLoad();
  const QRect cell = font.Font.Turned ? QRect(x, y - width, height, width) : QRect(x, y, width, height);
  const QTransform place = Painter.deviceTransform();
  // Glyphs may reach past their cell: a margin of a cell's height all round.
  const QRect area = place.mapRect(cell).adjusted(-height, -height, height, height) & QRect(0, 0, 1 << 16, 1 << 16);
  if (area.isEmpty()) return {};
  QImage canvas(area.right() + 1, area.bottom() + 1, QImage::Format_RGB32);
  canvas.setDotsPerMeterX(qRound(Painter.device()->logicalDpiX() / 0.0254));
  canvas.setDotsPerMeterY(qRound(Painter.device()->logicalDpiY() / 0.0254));
  {
    QPainter painter(&canvas);
    painter.fillRect(area, Qt::white);
    painter.setClipRect(area);
    painter.setRenderHints(Painter.renderHints());
    painter.setFont(font.Qt);
    painter.setPen(Qt::black);
    painter.setTransform(place);
    DrawTextOn(painter, font, x, y, text);
  }
  QImage ink = canvas.copy(area);
  InkFromCoverage(ink, color);
  const QRect inked = InkedRect(ink);
  if (inked.isNull()) return {};
  TInkImage image{ink.copy(inked), area.topLeft() + inked.topLeft() - place.map(QPoint(x, y)), {}};
  BreakInkIfAsked(TInkKind::LargeText, image.Ink);
  return image;
}

}  // namespace vorn
