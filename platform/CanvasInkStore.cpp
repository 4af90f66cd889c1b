// The ink images: every text and shape the canvas draws on an image or a
// window is rendered once, kept for the whole run in one store, and drawn
// again as an image of its ink. That the image gives the same pixels as
// drawing afresh rests on behaviour of Qt's raster engine that Qt does not
// document:
//  - it blends a glyph's grey coverage into the pixels as
//    colour * coverage + pixel * (255 - coverage), each product rounded as
//    ByteMul rounds (its BYTE_MUL), which is also how it blends premultiplied
//    images; and black on white leaves 255 less the coverage. It blends the
//    glyphs of a text one after the other, so where the edges of two glyphs
//    share a pixel, the image (made on white) holds their joint coverage,
//    whose one blend gives what the two give over white and black only: over
//    another colour it may round a level apart. Over a colour it knows, the
//    canvas therefore draws such text itself (CanvasBackground.cpp); over
//    pixels it does not know (not white, nor a known fill) it blends the
//    image, which no random state of the charts has shown to differ;
//  - text from its glyph cache lands on whole pixels, so that an image made at
//    the origin and drawn at (x, y) is the text drawn at (x, y);
//  - a shape drawn without smoothing covers the same pixels wherever it is
//    moved by whole pixels.
// A change in any of them moves pixels: DirectCanvasTest (the stored ink
// against drawing everything directly, both views, full HD and 4K),
// CanvasStatesTest (the same in random states, up to full HD) and
// ReferenceImageTest (the stored pictures in tests/report/reference/) fail;
// CanvasTest's AStoredTextImageServesOnlyItsOwnColourAndResolution holds the
// store's keys. In the program, the self-check (CanvasSelfCheck.cpp) probes
// text and shapes, over white and over a known colour, and draws directly
// should they differ.
#include "platform/CanvasInkStore.h"

#include <QPainter>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/OutlineShiftProbe.h"

namespace vorn {
namespace {

struct TInkImageStore {
  std::unordered_map<std::string, TInkImage> Images;
  qsizetype Bytes = 0;
};

TInkImageStore& InkImages() {
  static TInkImageStore store;
  return store;
}

struct TComposedImageStore {
  std::map<TComposedKey, QImage> Images;
  qsizetype Bytes = 0;
};

TComposedImageStore& ComposedImages() {
  static TComposedImageStore store;
  return store;
}

qsizetype BytesOf(const TInkImage& image) {
  qsizetype bytes = image.Ink.sizeInBytes();
  for (const auto& strip : image.Strips) bytes += strip.second.sizeInBytes();
  return bytes;
}

// Each channel of `pixel` times a / 255, rounded as the painter's blending rounds.
QRgb ByteMul(QRgb pixel, unsigned a) {
  quint64 t = ((quint64(pixel) | (quint64(pixel) << 24)) & 0x00ff00ff00ff00ffULL) * a;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
  t &= 0x00ff00ff00ff00ffULL;
  return static_cast<QRgb>(t | (t >> 24));
}

// Ink images this large are looked at for strips of this many rows.
constexpr qint64 StripsFromPixels = 1 << 16;
constexpr int StripRows = 16;

// The ink of `canvas`, its top-left at `offset`, as one image or, where that
// holds less than half as many pixels, as strips.
TInkImage InkOf(const QImage& canvas, QPoint offset) {
  const QRect ink = InkedRect(canvas);
  if (ink.isNull()) return {};
  TInkImage image{canvas.copy(ink), offset + ink.topLeft(), {}};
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
  return TInkImage{QImage(), image.Offset, std::move(strips)};
}

}  // namespace

const TInkImage* FoundInkImage(const std::string& key) {
  const auto found = InkImages().Images.find(key);
  return found == InkImages().Images.end() ? nullptr : &found->second;
}

const TInkImage& KeptInkImage(std::string key, TInkImage image) {
  TInkImageStore& store = InkImages();
  const qsizetype bytes = BytesOf(image);
  if (store.Bytes + bytes > InkImageBudget) {
    store.Images.clear();
    store.Bytes = 0;
  }
  store.Bytes += bytes;
  return store.Images.insert_or_assign(std::move(key), std::move(image)).first->second;
}

const QImage* FoundComposedImage(const TComposedKey& key) {
  const auto found = ComposedImages().Images.find(key);
  return found == ComposedImages().Images.end() ? nullptr : &found->second;
}

const QImage& KeptComposedImage(const TComposedKey& key, QImage image) {
  TComposedImageStore& store = ComposedImages();
  if (store.Bytes + image.sizeInBytes() > InkImageBudget) {
    store.Images.clear();
    store.Bytes = 0;
  }
  store.Bytes += image.sizeInBytes();
  return store.Images.insert_or_assign(key, std::move(image)).first->second;
}

void ForgetInkImages() {
  InkImages() = {};
  ComposedImages() = {};
}

std::size_t KeptInkImageCount() {
  return InkImages().Images.size() + ComposedImages().Images.size();
}

void BreakInkIfAsked(QtCanvas::TInkKind kind, QImage& image) {
  if (kind != QtCanvas::BrokenInk() || image.isNull()) return;
  if (!image.hasAlphaChannel()) {
    image.setPixel(0, 0, image.pixel(0, 0) ^ 0x808080u);
    return;
  }
  // Its most opaque pixel left out.
  QPoint most;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > qAlpha(image.pixel(most))) most = QPoint(x, y);
    }
  }
  image.setPixel(most, 0);
}

const TInkImage& StoredInkImage(std::string key, const std::function<TInkImage()>& render) {
  if (const TInkImage* found = FoundInkImage(key)) return *found;
  return KeptInkImage(std::move(key), render());
}

std::string TextImageKey(const TFont& font, int dpi, QRgb color, std::string_view text) {
  std::string key = "T" + font.Name;
  key += '\0';
  key += std::to_string(font.Size) + ',' + std::to_string(font.DrawnBold()) + ',' + std::to_string(font.Turned) + ',' +
         std::to_string(dpi) + ',' + std::to_string(color) + ',';
  key += text;
  return key;
}

void InkFromCoverage(QImage& image, QRgb color) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = ByteMul(color, 255 - qBlue(line[x]));
  }
  image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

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

// The text drawn on a transparent image of the device's resolution, as the
// painter would draw it at a whole-pixel offset, and cut to its ink.
TInkImage QtCanvas::RenderTextImage(TMeasuredFont& font, std::string_view text, QRgb color) {
  const int width = Width(font, text);
  NoteGlyphsMayLoad();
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
  TInkImage image{canvas.copy(ink), ink.topLeft() - origin, {}};
  BreakInkIfAsked(TInkKind::Text, image.Ink);
  return image;
}

std::string QtCanvas::PenAndBrushKey() const {
  const bool solid = Brush().Style == TBrushStyle::bsSolid;
  return std::to_string(ToQColor(Pen().Color).rgba()) + ',' + std::to_string(Pen().Width) + ',' +
         std::to_string(static_cast<int>(Pen().Style)) + ',' +
         (solid ? std::to_string(ToQColor(Brush().Color).rgba()) : std::string("clear")) + ':';
}

// The key of a shape made of points, relative to their bounding box, and the box.
std::pair<std::string, QRect> QtCanvas::PointsKey(char kind, std::span<const TPoint> points) const {
  QRect box(QPoint(points[0].X, points[0].Y), QSize(1, 1));
  for (const TPoint& p : points) box |= QRect(QPoint(p.X, p.Y), QSize(1, 1));
  std::string key = kind + PenAndBrushKey();
  for (const TPoint& p : points) key += std::to_string(p.X - box.left()) + ',' + std::to_string(p.Y - box.top()) + ';';
  return {key, box};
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
    BreakInkIfAsked(TInkKind::Shape, canvas);
    return InkOf(canvas, QPoint());
  });
  DrawInk(area.topLeft(), image);
  return true;
}

void QtCanvas::DrawInk(QPoint at, const TInkImage& image) {
  DrawInkImage(at + image.Offset, image.Ink);
  for (const auto& [offset, strip] : image.Strips) DrawInkImage(at + offset, strip);
}

}  // namespace vorn
