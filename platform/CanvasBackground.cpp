// The background and the solid areas: on a large image or window the canvas
// paints the background only where nothing else lands, remembers the colour
// of the last large fill, draws ink over a colour it knows as a ready-made
// opaque image, and writes its largest fills and copies into the painter's
// image itself, with stores that go past the caches. That these give the
// pixels the painter would rests on behaviour Qt does not document:
//  - during a widget's paint on the raster engine, paintEngine()->paintDevice()
//    is the backing store's QImage, the very memory the painter writes;
//  - paintEngine()->systemClip() is the part the window system asked to be
//    painted, in the image's pixels, and the painter writes nothing outside it;
//  - the canvas writes into that image through constBits() and a const_cast,
//    so as not to detach it from the painter, which goes on writing into the
//    same memory afterwards and keeps no copy of its own;
//  - the painter's fill of an opaque colour stores colour.rgba() in every
//    pixel of an RGB32 or ARGB32 image, and an opaque RGB32 image is copied
//    as it is;
//  - blending an ink image on an image of the device's format, filled with
//    the colour under it, gives what blending it on the device gives.
// Should paintDevice() no longer be an image, or the image not of these
// formats, the canvas leaves its fills to the painter: the pixels stay, only
// a paint of a large window takes longer (bench/GraphsBench.cpp).
// The deferred background and the streamed writes are used from images of
// StreamedImageBytes on (a 4K window); a change shows in ReferenceImageTest's
// PaintLimitedToPartOfTheView (the system clip, on a 4K view), its 4K pictures
// and DirectCanvasTest's 4K cases; the solid areas, used at every size, in
// every case of both. In the program the self-check's probes take these paths
// on a small image (CanvasSelfCheck.cpp); the system clip they cannot probe.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

#include "platform/CanvasInkStore.h"
#include "platform/QtCanvasInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

// Large fills on a large image are written past the caches: nothing reads
// them back soon, and the image does not fit the caches anyway, so that a
// paint is mostly writing memory. A smaller image is better kept in them, and
// so is a smaller fill, which text is often drawn on next. What remains of
// the background at the end is written past the caches whatever its parts' size.
constexpr qint64 StreamedBackgroundPixels = 1 << 10;
constexpr qint64 StreamedCopyPixels = 1 << 14;

// A fill this large is remembered as known pixels until this many things
// have been drawn over it.
constexpr qint64 SolidFromPixels = 1 << 14;
constexpr std::size_t SolidDrawnOverLimit = 64;
// Images from this size on take the deferred background and the streamed writes.
constexpr qsizetype StreamedImageBytes = 16 << 20;

// One row of `width` pixels of `value`, whole cache lines with streaming
// stores, which need not read the lines first.
void StreamRow(quint32* row, int width, quint32 value) {
  int x = 0;
#if defined(__SSE2__)
  for (; x < width && (reinterpret_cast<quintptr>(row + x) & 63) != 0; ++x) row[x] = value;
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (; x + 16 <= width; x += 16) {
    auto* line = reinterpret_cast<__m128i*>(row + x);
    _mm_stream_si128(line, v);
    _mm_stream_si128(line + 1, v);
    _mm_stream_si128(line + 2, v);
    _mm_stream_si128(line + 3, v);
  }
#endif
  std::fill(row + x, row + width, value);
}

// One row of `width` pixels copied from `from`, as StreamRow writes.
void StreamCopyRow(quint32* row, const quint32* from, int width) {
  int x = 0;
#if defined(__SSE2__)
  for (; x < width && (reinterpret_cast<quintptr>(row + x) & 63) != 0; ++x) row[x] = from[x];
  for (; x + 16 <= width; x += 16) {
    const auto* source = reinterpret_cast<const __m128i*>(from + x);
    auto* line = reinterpret_cast<__m128i*>(row + x);
    _mm_stream_si128(line, _mm_loadu_si128(source));
    _mm_stream_si128(line + 1, _mm_loadu_si128(source + 1));
    _mm_stream_si128(line + 2, _mm_loadu_si128(source + 2));
    _mm_stream_si128(line + 3, _mm_loadu_si128(source + 3));
  }
#endif
  std::copy(from + x, from + width, row + x);
}

// Streaming stores are ordered before anything the painter writes next.
void EndStreaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// The painter's own image is written where the painter writes, without detaching it.
quint32* StreamedLine(QImage& image, int y) {
  return reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()) + qsizetype(y) * image.bytesPerLine());
}

}  // namespace

void QtCanvas::PaintBackground(TColor color) {
  const QRect device(0, 0, Painter.device()->width(), Painter.device()->height());
  // The background's pixels are only known where the canvas knows where each
  // drawing lands on the device. On a device the caches hold, filling it
  // first costs less than working out where not to.
  if (!DrawsInkImages() || Painter.worldTransform().type() != QTransform::TxNone ||
      (Ink != TInk::StoredOnEveryPath && qint64(device.width()) * device.height() * 4 < StreamedImageBytes)) {
    Painter.fillRect(device, ToQColor(color));
    return;
  }
  Background = ToQColor(color);
  Unpainted = QRegion(device);
}

void QtCanvas::PaintBackgroundUnder(const QRect& area) {
  DrawnOverSolid(area);
  if (!Background || !Unpainted.intersects(area)) return;
  const QRegion under = Unpainted.intersected(area);
  for (const QRect& rect : under) Painter.fillRect(rect, *Background);
  Unpainted -= under;
}

void QtCanvas::FillOpaque(const QRect& rect, const QColor& color) {
  if (SolidColourOf(rect) == color) return;  // nothing to change
  FillOpaqueOnce(rect, color);
  // Pixels are only known on an image or a window; a printer keeps every fill.
  if (qint64(rect.width()) * rect.height() >= SolidFromPixels && !Painter.hasClipping() && DrawsInkImages()) {
    Solid = TSolidArea{rect, color, {}};
  } else {
    DrawnOverSolid(rect);
  }
}

std::optional<QColor> QtCanvas::SolidColourOf(const QRect& area) const {
  if (!Solid || !Solid->Rect.contains(area)) return std::nullopt;
  for (const QRect& drawn : Solid->DrawnOver) {
    if (drawn.intersects(area)) return std::nullopt;
  }
  return Solid->Color;
}

void QtCanvas::DrawnOverSolid(const QRect& area) {
  if (!Solid || !Solid->Rect.intersects(area)) return;
  if (Solid->DrawnOver.size() == SolidDrawnOverLimit) {
    Solid.reset();
    return;
  }
  Solid->DrawnOver.push_back(area);
}

void QtCanvas::FillOpaqueOnce(const QRect& rect, const QColor& color) {
  if (!Background || !Unpainted.intersects(rect)) {
    Fill(rect, color);
  } else if (color == *Background) {
    // What is still to be background becomes this colour anyway.
    for (const QRect& part : QRegion(rect).subtracted(Unpainted)) Fill(part, color);
  } else {
    Fill(rect, color);
    Unpainted -= rect;
  }
}

void QtCanvas::Fill(const QRect& rect, const QColor& color, qint64 streamedFrom) {
  if (Ink == TInk::StoredOnEveryPath) streamedFrom = 1;
  if (qint64(rect.width()) * rect.height() < streamedFrom || !Streamed(rect, color)) Painter.fillRect(rect, color);
}

// The image the painter paints on, for the canvas to write large fills and
// copies into itself (a window's is one); none where the painter's device,
// clip or format leave them to the painter.
QImage* QtCanvas::StreamedTarget() const {
  QPaintEngine* engine = Painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || Painter.hasClipping() || !DrawsInkImages()) return nullptr;
  QPaintDevice* target = engine->paintDevice();
  if (!target || target->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(target);
  const QImage::Format format = image->format();
  const bool opaquePixels = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
                            format == QImage::Format_ARGB32;
  const bool large = image->sizeInBytes() >= StreamedImageBytes || Ink == TInk::StoredOnEveryPath;
  return opaquePixels && large ? image : nullptr;
}

// Where the painter would write `rect` on its image: within the image and
// the clip the window system gives the paint, in the image's pixels.
QRegion QtCanvas::StreamedParts(const QImage& image, const QRect& rect) const {
  const QRect area = Painter.deviceTransform().mapRect(rect) & image.rect();
  const QRegion systemClip = Painter.paintEngine()->systemClip();  // empty when there is none
  return systemClip.isEmpty() ? QRegion(area) : systemClip.intersected(area);
}

// A large fill: the same pixels as the painter's fill of an opaque colour.
bool QtCanvas::Streamed(const QRect& rect, const QColor& color) {
  QImage* image = StreamedTarget();
  if (!image) return false;
  const quint32 value = color.rgba();
  for (const QRect& part : StreamedParts(*image, rect)) {
    for (int y = part.top(); y <= part.bottom(); ++y)
      StreamRow(StreamedLine(*image, y) + part.left(), part.width(), value);
    if (BrokenInk() == TInkKind::StreamedFill) StreamedLine(*image, part.top())[part.left()] ^= 0x808080u;
  }
  EndStreaming();
  return true;
}

// A large opaque image drawn at `at`: the same pixels as the painter's copy.
bool QtCanvas::StreamedCopy(QPoint at, const QImage& opaque) {
  QImage* image = StreamedTarget();
  const qint64 pixels = qint64(opaque.width()) * opaque.height();
  if (!image || (pixels < StreamedCopyPixels && Ink != TInk::StoredOnEveryPath)) return false;
  const QPoint origin = Painter.deviceTransform().map(at);
  for (const QRect& part : StreamedParts(*image, QRect(at, opaque.size()))) {
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const auto* from =
          reinterpret_cast<const quint32*>(opaque.constScanLine(y - origin.y())) + (part.left() - origin.x());
      StreamCopyRow(StreamedLine(*image, y) + part.left(), from, part.width());
    }
  }
  EndStreaming();
  return true;
}

void QtCanvas::PaintRemainingBackground() {
  if (!Background) return;
  if (Painter.isActive()) {
    for (const QRect& rect : Unpainted) Fill(rect, *Background, StreamedBackgroundPixels);
  }
  Background.reset();
  Unpainted = QRegion();
}

void QtCanvas::DrawInkImage(QPoint at, const QImage& ink, const TRedraw& redraw) {
  if (ink.isNull()) return;
  const QRect area(at, ink.size());
  if (const QImage* composed = InkOverKnownColour(area, ink, redraw)) {
    if (!StreamedCopy(at, *composed)) Painter.drawImage(at, *composed);
    if (Background) Unpainted -= area;
    DrawnOverSolid(area);
    return;
  }
  PaintBackgroundUnder(area);
  Painter.drawImage(at, ink);
}

// Where every pixel is known to be one colour (the background not painted
// yet, or the last large fill not drawn over there), an ink image over that
// colour as blending it there gives, made once by the same blending on an
// image of the device's format: copied, it writes each pixel once, without
// reading them, or filling them first. Text is drawn itself on that image,
// as the painter draws it glyph by glyph (see CanvasInkStore.cpp).
const QImage* QtCanvas::InkOverKnownColour(const QRect& area, const QImage& ink, const TRedraw& redraw) {
  std::optional<QColor> under = SolidColourOf(area);
  if (!under && Background && QRegion(area).subtracted(Unpainted).isEmpty()) under = Background;
  if (!under) return nullptr;
  const QPaintEngine* engine = Painter.paintEngine();
  const QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
  if (!target || target->devType() != QInternal::Image) return nullptr;
  const QImage::Format format = static_cast<const QImage*>(target)->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return nullptr;
  const TComposedKey key{ink.cacheKey(), under->rgba(), static_cast<int>(format)};
  if (const QImage* found = FoundComposedImage(key)) return found;
  QImage composed(ink.size(), format);
  composed.setDotsPerMeterX(qRound(Painter.device()->logicalDpiX() / 0.0254));
  composed.setDotsPerMeterY(qRound(Painter.device()->logicalDpiY() / 0.0254));
  composed.fill(*under);
  {
    QPainter painter(&composed);
    if (redraw) {
      painter.setRenderHints(Painter.renderHints());
      redraw(painter);
    } else {
      painter.drawImage(0, 0, ink);
    }
  }
  // Opaque throughout, so that the painter copies it.
  composed.reinterpretAsFormat(QImage::Format_RGB32);
  BreakInkIfAsked(TInkKind::OverKnownColour, composed);
  return &KeptComposedImage(key, std::move(composed));
}

}  // namespace vorn
