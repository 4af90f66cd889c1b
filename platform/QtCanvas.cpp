#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/WorkArea.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPolygon ToQPolygon(std::span<const TPoint> points) {
  QPolygon polygon(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].X, points[i].Y);
  return polygon;
}

// Fonts of the whole run; the canvas of each paint finds them here.
std::deque<QtCanvas::TMeasuredFont>& MeasuredFonts() {
  static std::deque<QtCanvas::TMeasuredFont> fonts;
  return fonts;
}

// The few dozen texts and shapes of the charts in their sizes take a few
// megabytes; the store starts again once it holds more than this.
constexpr qsizetype InkImageBudget = 24 << 20;

struct TInkImageStore {
  std::unordered_map<std::string, QtCanvas::TInkImage> Images;
  qsizetype Bytes = 0;
};

TInkImageStore& InkImages() {
  static TInkImageStore store;
  return store;
}

const QtCanvas::TInkImage* FoundInkImage(const std::string& key) {
  const auto found = InkImages().Images.find(key);
  return found == InkImages().Images.end() ? nullptr : &found->second;
}

qsizetype BytesOf(const QtCanvas::TInkImage& image) {
  qsizetype bytes = image.Ink.sizeInBytes();
  for (const auto& strip : image.Strips) bytes += strip.second.sizeInBytes();
  return bytes;
}

const QtCanvas::TInkImage& KeptInkImage(std::string key, QtCanvas::TInkImage image) {
  TInkImageStore& store = InkImages();
  const qsizetype bytes = BytesOf(image);
  if (store.Bytes + bytes > InkImageBudget) {
    store.Images.clear();
    store.Bytes = 0;
  }
  store.Bytes += bytes;
  return store.Images.insert_or_assign(std::move(key), std::move(image)).first->second;
}

const QtCanvas::TInkImage& StoredInkImage(std::string key, const std::function<QtCanvas::TInkImage()>& render) {
  if (const QtCanvas::TInkImage* found = FoundInkImage(key)) return *found;
  return KeptInkImage(std::move(key), render());
}

// A font file's outlines at one pixel per font unit, where the shift FreeType
// gives them shows undivided; one per file, since making it resets the shift.
QtCanvas::TOutlineProbe& OutlineProbe(const QFont& font) {
  static std::map<std::pair<QString, QString>, QtCanvas::TOutlineProbe> probes;
  const QRawFont raw = QRawFont::fromFont(font);
  auto [found, made] = probes.try_emplace({raw.familyName(), raw.styleName()});
  if (made) {
    found->second.Font = raw;
    found->second.Font.setPixelSize(raw.unitsPerEm());
    found->second.Glyph = found->second.Font.glyphIndexesForString(QStringLiteral("H")).value(0);
  }
  return found->second;
}

// Counts what may have made Qt load glyphs from a font file: every paint
// (anything may have drawn in between), every text measured for the first
// time, every text Qt lays out and draws.
std::uint64_t GlyphLoads = 0;

std::string TextImageKey(const TFont& font, int dpi, QRgb color, std::string_view text) {
  std::string key = "T" + font.Name;
  key += '\0';
  key += std::to_string(font.Size) + ',' + std::to_string(font.DrawnBold()) + ',' + std::to_string(font.Turned) + ',' +
         std::to_string(dpi) + ',' + std::to_string(color) + ',';
  key += text;
  return key;
}

int DpiOf(const QPaintDevice& device) {
  return device.logicalDpiX() * 65536 + device.logicalDpiY();
}

// Each channel of `pixel` times a / 255, rounded as the painter's blending rounds.
QRgb ByteMul(QRgb pixel, unsigned a) {
  quint64 t = ((quint64(pixel) | (quint64(pixel) << 24)) & 0x00ff00ff00ff00ffULL) * a;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
  t &= 0x00ff00ff00ff00ffULL;
  return static_cast<QRgb>(t | (t >> 24));
}

// Black text drawn on white, turned into `color`'s premultiplied ink: each
// pixel's darkness is the text's coverage there.
void InkFromCoverage(QImage& image, QRgb color) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = ByteMul(color, 255 - qBlue(line[x]));
  }
  image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect InkedRect(const QImage& image) {
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Ink images this large are looked at for strips of this many rows.
constexpr qint64 StripsFromPixels = 1 << 16;
constexpr int StripRows = 16;

// The ink of `canvas`, its top-left at `offset`, as one image or, where that
// holds less than half as many pixels, as strips.
QtCanvas::TInkImage InkOf(const QImage& canvas, QPoint offset) {
  const QRect ink = InkedRect(canvas);
  if (ink.isNull()) return {};
  QtCanvas::TInkImage image{canvas.copy(ink), offset + ink.topLeft(), {}};
  const qint64 pixels = qint64(ink.width()) * ink.height();
  if (pixels < StripsFromPixels) return image;
  std::vector<std::pair<QPoint, QImage>> strips;
  qint64 stripPixels = 0;
  for (int top = ink.top(); top <= ink.bottom(); top += StripRows) {
    const QRect rows(ink.left(), top, ink.width(), std::min(StripRows, ink.bottom() + 1 - top));
    const QImage strip = canvas.copy(rows);
    const QRect inked = InkedRect(strip);
    if (inked.isNull()) continue;
    stripPixels += qint64(inked.width()) * inked.height();
    strips.emplace_back(offset + rows.topLeft() + inked.topLeft(), strip.copy(inked));
  }
  if (stripPixels * 2 > pixels) return image;
  return QtCanvas::TInkImage{QImage(), image.Offset, std::move(strips)};
}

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

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, TCanvasState state)
    : Canvas(std::move(state)), Painter(painter), Dpi(DpiOf(*painter.device())) {
  ++GlyphLoads;
  // Shapes are drawn pixel-exact, as the charts' geometry expects; text stays smooth.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.setBackgroundMode(Qt::TransparentMode);
}

QtCanvas::~QtCanvas() {
  PaintRemainingBackground();
}

void QtCanvas::PaintBackground(TColor color) {
  const QRect device(0, 0, Painter.device()->width(), Painter.device()->height());
  // The background's pixels are only known where the canvas knows where each
  // drawing lands on the device. On a device the caches hold, filling it
  // first costs less than working out where not to.
  if (!DrawsInkImages() || Painter.worldTransform().type() != QTransform::TxNone ||
      qint64(device.width()) * device.height() * 4 < StreamedImageBytes) {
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
  return opaquePixels && image->sizeInBytes() >= StreamedImageBytes ? image : nullptr;
}

// Where the painter would write `rect` on its image: within the image and
// the clip the window system gives the paint, in the image's pixels.
QRegion QtCanvas::StreamedParts(const QImage& image, const QRect& rect) const {
  const QRect area = Painter.deviceTransform().mapRect(rect) & image.rect();
  const QRegion systemClip = Painter.paintEngine()->systemClip();  // empty when there is none
  return systemClip.isEmpty() ? QRegion(area) : systemClip.intersected(area);
}

namespace {

// The painter's own image is written where the painter writes, without detaching it.
quint32* StreamedLine(QImage& image, int y) {
  return reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits()) + qsizetype(y) * image.bytesPerLine());
}

}  // namespace

// A large fill: the same pixels as the painter's fill of an opaque colour.
bool QtCanvas::Streamed(const QRect& rect, const QColor& color) {
  QImage* image = StreamedTarget();
  if (!image) return false;
  const quint32 value = color.rgba();
  for (const QRect& part : StreamedParts(*image, rect)) {
    for (int y = part.top(); y <= part.bottom(); ++y)
      StreamRow(StreamedLine(*image, y) + part.left(), part.width(), value);
  }
  EndStreaming();
  return true;
}

// A large opaque image drawn at `at`: the same pixels as the painter's copy.
bool QtCanvas::StreamedCopy(QPoint at, const QImage& opaque) {
  QImage* image = StreamedTarget();
  if (!image || qint64(opaque.width()) * opaque.height() < StreamedCopyPixels) return false;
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

void QtCanvas::DrawInkImage(QPoint at, const QImage& ink) {
  if (ink.isNull()) return;
  const QRect area(at, ink.size());
  if (const QImage* composed = InkOverKnownColour(area, ink)) {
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
// reading them, or filling them first.
const QImage* QtCanvas::InkOverKnownColour(const QRect& area, const QImage& ink) {
  std::optional<QColor> under = SolidColourOf(area);
  if (!under && Background && QRegion(area).subtracted(Unpainted).isEmpty()) under = Background;
  if (!under) return nullptr;
  const QPaintEngine* engine = Painter.paintEngine();
  const QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
  if (!target || target->devType() != QInternal::Image) return nullptr;
  const QImage::Format format = static_cast<const QImage*>(target)->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return nullptr;
  static std::map<std::tuple<qint64, QRgb, int>, QImage> composedImages;
  static qsizetype composedBytes = 0;
  const auto key = std::make_tuple(ink.cacheKey(), under->rgba(), static_cast<int>(format));
  if (const auto found = composedImages.find(key); found != composedImages.end()) return &found->second;
  QImage composed(ink.size(), format);
  composed.fill(*under);
  {
    QPainter painter(&composed);
    painter.drawImage(0, 0, ink);
  }
  // Opaque throughout, so that the painter copies it.
  composed.reinterpretAsFormat(QImage::Format_RGB32);
  if (composedBytes + composed.sizeInBytes() > InkImageBudget) {
    composedImages.clear();
    composedBytes = 0;
  }
  composedBytes += composed.sizeInBytes();
  return &composedImages.emplace(key, std::move(composed)).first->second;
}

QColor QtCanvas::ToQColor(TColor color) {
  if (color == clWindowText) {
    return qGuiApp ? QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText) : QColor(Qt::black);
  }
  if (color & 0xFF000000u) return QColor(Qt::black);  // other system colours do not occur
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QFont QtCanvas::ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(font.Name));
  // A size below one point would be refused; such a size only comes from a
  // work area narrower than the button panel.
  result.setPointSize(std::max(1, font.Size));
  result.setBold(font.DrawnBold());
  result.setItalic(false);
  // Widths add up letter by letter, as the charts' centring assumes.
  result.setKerning(false);
  return result;
}

QtCanvas::TMeasuredFont& QtCanvas::Measured() {
  const TFont& font = Font();
  if (Current && Current->Font == font) return *Current;
  std::deque<TMeasuredFont>& fonts = MeasuredFonts();
  const auto found =
      std::find_if(fonts.begin(), fonts.end(), [&](const TMeasuredFont& f) { return f.Dpi == Dpi && f.Font == font; });
  if (found != fonts.end()) return *(Current = &*found);
  QFont qfont = ToQFont(font);
  Current = &fonts.emplace_back(TMeasuredFont{font, Dpi, qfont, QFontMetrics(qfont, Painter.device()), {}, nullptr});
  // Made before the font is first measured, which resets the shift anyway.
  if (DrawsInkImages() && !DrawnFromGlyphCache(*Current)) Current->Probe = &OutlineProbe(qfont);
  return *Current;
}

int QtCanvas::Width(TMeasuredFont& font, std::string_view text) {
  if (auto found = font.Widths.find(text); found != font.Widths.end()) return found->second;
  const int width = font.Metrics.horizontalAdvance(ToQString(text));
  ++GlyphLoads;
  font.Widths.emplace(std::string(text), width);
  return width;
}

int QtCanvas::TextWidth(std::string_view text) {
  return Width(Measured(), text);
}

int QtCanvas::TextHeight(std::string_view) {
  return Measured().Metrics.height();
}

QPen QtCanvas::PenInForce() const {
  const TPen& pen = Pen();
  QPen qpen(ToQColor(pen.Color));
  qpen.setStyle(pen.Style == TPenStyle::psDot ? Qt::DotLine : Qt::SolidLine);
  if (pen.Width <= 1) {
    qpen.setWidth(CosmeticHairlines ? 0 : 1);
    // A flat cap leaves out the end point of a one-pixel line.
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
  } else {
    qpen.setWidth(pen.Width);
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
  }
  return qpen;
}

QBrush QtCanvas::BrushInForce() const {
  if (Brush().Style == TBrushStyle::bsSolid) return QBrush(ToQColor(Brush().Color));
  return QBrush(Qt::NoBrush);
}

void QtCanvas::ApplyPen() {
  Painter.setPen(PenInForce());
}

void QtCanvas::ApplyBrush() {
  Painter.setBrush(BrushInForce());
}

std::string QtCanvas::PenAndBrushKey() const {
  const bool solid = Brush().Style == TBrushStyle::bsSolid;
  return std::to_string(ToQColor(Pen().Color).rgba()) + ',' + std::to_string(Pen().Width) + ',' +
         std::to_string(static_cast<int>(Pen().Style)) + ',' +
         (solid ? std::to_string(ToQColor(Brush().Color).rgba()) : std::string("clear")) + ':';
}

// A shape within `box` with room for the pen's width and its caps all round.
QRect QtCanvas::PenReach(const QRect& box) const {
  const int margin = std::max(1, Pen().Width) + 2;
  return box.adjusted(-margin, -margin, margin, margin);
}

bool QtCanvas::DrawnAsInkImage(std::string key, QRect box, const std::function<void(QPainter&, QPoint)>& draw) {
  if (!DrawsInkImages() || Painter.testRenderHint(QPainter::Antialiasing)) return false;
  const QRect area = PenReach(box);
  // Shapes reaching off the device, or larger than a tenth of it, are drawn
  // directly: their images would be large and seldom used again.
  const QRect device(0, 0, Painter.device()->width(), Painter.device()->height());
  const qint64 pixels = qint64(area.width()) * area.height();
  if (!device.contains(box) || pixels * 10 > qint64(device.width()) * device.height()) return false;
  const TInkImage& image = StoredInkImage(std::move(key), [&] {
    QImage canvas(area.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
      QPainter painter(&canvas);
      painter.setRenderHints(Painter.renderHints());
      painter.setPen(PenInForce());
      painter.setBrush(BrushInForce());
      draw(painter, -area.topLeft());
    }
    return InkOf(canvas, QPoint());
  });
  DrawInk(area.topLeft(), image);
  return true;
}

void QtCanvas::DrawInk(QPoint at, const TInkImage& image) {
  DrawInkImage(at + image.Offset, image.Ink);
  for (const auto& [offset, strip] : image.Strips) DrawInkImage(at + offset, strip);
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  ApplyPen();
  ApplyBrush();
  if (x2 - x1 == 1 || y2 - y1 == 1) {
    // Nothing inside: the outline alone covers the cells.
    FillOpaque(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Pen().Color));
    return;
  }
  if (SolidHairline()) {
    FillOutline(x1, y1, x2, y2);
    return;
  }
  PaintBackgroundUnder(PenReach(QRect(x1, y1, x2 - x1, y2 - y1)));
  Painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// A solid pen one pixel wide on an image or a window, one device pixel per
// unit (a printer keeps its outlines as outlines).
bool QtCanvas::SolidHairline() const {
  return Pen().Width <= 1 && Pen().Style == TPenStyle::psSolid && DrawsInkImages();
}

// The inside with the brush, then the outline's four edges, covering the
// pixels the rasteriser covers for a one-pixel outline of x1..x2-1, y1..y2-1.
void QtCanvas::FillOutline(int x1, int y1, int x2, int y2) {
  if (Brush().Style == TBrushStyle::bsSolid && x2 - x1 > 2 && y2 - y1 > 2) {
    FillOpaque(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(Brush().Color));
  }
  const QColor pen = ToQColor(Pen().Color);
  FillOpaque(QRect(x1, y1, x2 - x1, 1), pen);
  FillOpaque(QRect(x1, y2 - 1, x2 - x1, 1), pen);
  FillOpaque(QRect(x1, y1 + 1, 1, y2 - y1 - 2), pen);
  FillOpaque(QRect(x2 - 1, y1 + 1, 1, y2 - y1 - 2), pen);
}

void QtCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (Brush().Style != TBrushStyle::bsSolid || x2 <= x1 || y2 <= y1) return;
  FillOpaque(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Brush().Color));
}

void QtCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 2 || y2 - y1 < 2) {
    Rectangle(x1, y1, x2, y2);
    return;
  }
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  // Qt takes radii and keeps them within the box, so a corner ellipse as
  // large as the box gives an ellipse.
  const double rx = std::min(std::max(w, 0) / 2.0, box.width() / 2);
  const double ry = std::min(std::max(h, 0) / 2.0, box.height() / 2);
  const auto draw = [&](QPainter& painter, QPoint shift) {
    painter.drawRoundedRect(box.translated(shift), rx, ry, Qt::AbsoluteSize);
  };
  const std::string key = "R" + PenAndBrushKey() + std::to_string(x2 - x1) + ',' + std::to_string(y2 - y1) + ',' +
                          std::to_string(w) + ',' + std::to_string(h);
  if (DrawnAsInkImage(key, QRect(QPoint(x1, y1), QPoint(x2, y2)), draw)) return;
  PaintBackgroundUnder(PenReach(QRect(QPoint(x1, y1), QPoint(x2, y2))));
  ApplyPen();
  ApplyBrush();
  draw(Painter, QPoint());
}

// The key of a shape made of points, relative to their bounding box, and the box.
std::pair<std::string, QRect> QtCanvas::PointsKey(char kind, std::span<const TPoint> points) const {
  QRect box(QPoint(points[0].X, points[0].Y), QSize(1, 1));
  for (const TPoint& p : points) box |= QRect(QPoint(p.X, p.Y), QSize(1, 1));
  std::string key = kind + PenAndBrushKey();
  for (const TPoint& p : points) key += std::to_string(p.X - box.left()) + ',' + std::to_string(p.Y - box.top()) + ';';
  return {key, box};
}

void QtCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  const QPolygon polygon = ToQPolygon(points);
  const auto draw = [&](QPainter& painter, QPoint shift) {
    painter.drawPolygon(polygon.translated(shift), Qt::OddEvenFill);
  };
  auto [key, box] = PointsKey('P', points);
  if (DrawnAsInkImage(std::move(key), box, draw)) return;
  PaintBackgroundUnder(PenReach(box));
  ApplyPen();
  ApplyBrush();
  draw(Painter, QPoint());
}

void QtCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  const QPolygon polyline = ToQPolygon(points);
  const auto draw = [&](QPainter& painter, QPoint shift) {
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polyline.translated(shift));
  };
  auto [key, box] = PointsKey('L', points);
  if (DrawnAsInkImage(std::move(key), box, draw)) return;
  PaintBackgroundUnder(PenReach(box));
  ApplyPen();
  Painter.drawPolyline(polyline);
}

void QtCanvas::DrawLine(TPoint from, TPoint to) {
  if (from == to) return;
  const TPoint ends[2] = {from, to};
  const auto draw = [&](QPainter& painter, QPoint shift) {
    painter.drawLine(QPoint(from.X, from.Y) + shift, QPoint(to.X, to.Y) + shift);
  };
  auto [key, box] = PointsKey('l', ends);
  if (DrawnAsInkImage(std::move(key), box, draw)) return;
  PaintBackgroundUnder(PenReach(box));
  ApplyPen();
  draw(Painter, QPoint());
}

void QtCanvas::UseFontOnPainter(const TMeasuredFont& font) {
  if (!PainterFont || !(*PainterFont == font.Font)) {
    Painter.setFont(font.Qt);
    PainterFont = font.Font;
  }
  Painter.setPen(ToQColor(font.Font.Color));
}

void QtCanvas::DrawText(int x, int y, std::string_view text) {
  TMeasuredFont& font = Measured();
  if (Brush().Style == TBrushStyle::bsSolid) {
    // The text cell: x..x+width, y..y+height, or upward from (x, y) when turned.
    const int width = Width(font, text);
    const int height = font.Metrics.height();
    const QRect cell = font.Font.Turned ? QRect(x, y - width, height, width) : QRect(x, y, width, height);
    FillOpaque(cell, ToQColor(Brush().Color));
  }
  if (!DrawsInkImages()) {
    DrawTextDirectly(font, x, y, text);
    return;
  }
  const QRgb color = ToQColor(font.Font.Color).rgba();
  std::string key = TextImageKey(font.Font, Dpi, color, text);
  if (!DrawnFromGlyphCache(font)) {
    DrawOutlinedText(font, x, y, text, std::move(key));
    return;
  }
  const TInkImage& image = StoredInkImage(std::move(key), [&] { return RenderTextImage(font, text, color); });
  DrawInkImage(QPoint(x, y) + image.Offset, image.Ink);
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

// The shift FreeType gives outlines of the font's file now, read from an
// outline of the font's own (building one leaves the shift as it is); none
// when a character of the text comes from another font.
std::optional<std::string> QtCanvas::OutlineShift(TMeasuredFont& font, std::string_view text) {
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

// The text's cell, and a margin of a cell's height all round for glyphs
// reaching past it.
QRect QtCanvas::TextReach(TMeasuredFont& font, int x, int y, std::string_view text) {
  const int width = Width(font, text);
  const int height = font.Metrics.height();
  const QRect cell = font.Font.Turned ? QRect(x, y - width, height, width) : QRect(x, y, width, height);
  return cell.adjusted(-height, -height, height, height);
}

void QtCanvas::DrawTextDirectly(TMeasuredFont& font, int x, int y, std::string_view text) {
  PaintBackgroundUnder(TextReach(font, x, y, text));
  ++GlyphLoads;
  UseFontOnPainter(font);
  DrawTextOn(Painter, font, x, y, text);
}

void QtCanvas::DrawTextOn(QPainter& painter, const TMeasuredFont& font, int x, int y, std::string_view text) {
  if (font.Font.Turned) {
    // Turned text runs upward from its lower-left corner.
    painter.save();
    painter.translate(x, y);
    painter.rotate(-90);
    painter.drawText(0, font.Metrics.ascent(), ToQString(text));
    painter.restore();
    return;
  }
  painter.drawText(x, y + font.Metrics.ascent(), ToQString(text));
}

namespace {
std::optional<bool> DirectForTesting;
}

bool QtCanvas::DrawsDirectly() {
  static const bool asked = qEnvironmentVariable("VORN_CANVAS") == QLatin1String("direct");
  return DirectForTesting.value_or(asked);
}

void QtCanvas::SetDrawsDirectlyForTesting(std::optional<bool> direct) {
  DirectForTesting = direct;
}

// On a printer or a preview the text stays text; a scaled painter (a high
// resolution screen) draws its glyphs at another size.
bool QtCanvas::DrawsInkImages() const {
  const QPaintEngine* engine = Painter.paintEngine();
  return !DrawsDirectly() && engine && engine->type() == QPaintEngine::Raster &&
         Painter.deviceTransform().type() <= QTransform::TxTranslate &&
         Painter.compositionMode() == QPainter::CompositionMode_SourceOver && Painter.opacity() == 1.0;
}

// Text up to this many pixels high comes from the painter's glyph cache, whose
// blending the text images repeat exactly; larger text is filled as outlines,
// which the images would not match pixel for pixel.
bool QtCanvas::DrawnFromGlyphCache(const TMeasuredFont& font) const {
  static const int limit = [] {
    const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
    return set > 0 ? set : 64;
  }();
  return std::max(1, font.Font.Size) * Painter.device()->logicalDpiY() <= limit * 72;
}

// The text drawn on a transparent image of the device's resolution, as the
// painter would draw it at a whole-pixel offset, and cut to its ink.
QtCanvas::TInkImage QtCanvas::RenderTextImage(TMeasuredFont& font, std::string_view text, QRgb color) {
  const int width = Width(font, text);
  ++GlyphLoads;
  const int height = font.Metrics.height();
  // Glyphs may reach past their cell: a margin of a cell's height all round.
  const int margin = height;
  const QSize cell = font.Font.Turned ? QSize(height, width) : QSize(width, height);
  // Black on white gives the coverage of every pixel as 255 less its value.
  QImage canvas(cell + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
  canvas.setDotsPerMeterX(qRound(Painter.device()->logicalDpiX() / 0.0254));
  canvas.setDotsPerMeterY(qRound(Painter.device()->logicalDpiY() / 0.0254));
  canvas.fill(Qt::white);
  const QPoint origin(margin, font.Font.Turned ? margin + width : margin);
  {
    QPainter painter(&canvas);
    painter.setRenderHints(Painter.renderHints());
    painter.setFont(font.Qt);
    painter.setPen(Qt::black);
    painter.translate(origin);
    if (font.Font.Turned) painter.rotate(-90);
    painter.drawText(0, font.Metrics.ascent(), ToQString(text));
  }
  InkFromCoverage(canvas, color);
  const QRect ink = InkedRect(canvas);
  if (ink.isNull()) return {};
  return TInkImage{canvas.copy(ink), ink.topLeft() - origin, {}};
}

// The text drawn as the painter would draw it, on a white image reaching from
// the device's origin to past the text, of which only the text's area is ever
// touched; the ink of that area as in RenderTextImage.
QtCanvas::TInkImage QtCanvas::RenderTextImageInPlace(TMeasuredFont& font, int x, int y, std::string_view text,
                                                     QRgb color) {
  const int width = Width(font, text);
  const int height = font.Metrics.height();
  ++GlyphLoads;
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
  return TInkImage{ink.copy(inked), area.topLeft() + inked.topLeft() - place.map(QPoint(x, y)), {}};
}

void QtCanvas::TextRectWordBreak(const TRect& rect, std::string_view text) {
  DrawTextInRect(rect, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

void QtCanvas::TextRectCentredLine(const TRect& rect, std::string_view text) {
  DrawTextInRect(rect, text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
}

// Text laid out by Qt within the rectangle and clipped to it.
void QtCanvas::DrawTextInRect(const TRect& rect, std::string_view text, int flags) {
  TMeasuredFont& font = Measured();
  const QRect box(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  if (box.isEmpty()) return;
  ++GlyphLoads;
  PaintBackgroundUnder(box);
  Painter.save();
  Painter.setClipRect(box, Qt::IntersectClip);
  Painter.setFont(font.Qt);
  Painter.setPen(ToQColor(font.Font.Color));
  Painter.drawText(box, flags, ToQString(text));
  Painter.restore();
  PainterFont.reset();
}

TSurface ScreenSurface(Canvas& canvas, int w, int h) {
  return ScreenSurface(canvas, w, h, WorkArea().width());
}

}  // namespace vorn
