// The plain canvas: the drawing vocabulary over a QPainter, with the fonts
// measured once per run. What it relies on of Qt is documented or checked by
// its own tests, except one thing: FillOutline covers the pixels the raster
// engine covers for a one-pixel outline drawn without smoothing, which
// CanvasTest's RectangleOutlinesX1ToX2MinusOneAndFillsInside and
// DirectCanvasTest (which draws rectangles with the painter) catch, and the
// program's self-check probes (CanvasSelfCheck.cpp). The ink
// images, the background and the outlines of large text, which rest on more,
// are in CanvasInkStore.cpp, CanvasBackground.cpp and OutlineShiftProbe.cpp.
#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <algorithm>
#include <deque>
#include <utility>

#include "platform/CanvasInkStore.h"
#include "platform/OutlineShiftProbe.h"
#include "platform/QtCanvasInternal.h"
#include "platform/WorkArea.h"

namespace vorn {
namespace {

QPolygon ToQPolygon(std::span<const TPoint> points) {
  QPolygon polygon(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].X, points[i].Y);
  return polygon;
}

// Fonts of the whole run; the canvas of each paint finds them here.
std::deque<TMeasuredFont>& MeasuredFonts() {
  static std::deque<TMeasuredFont> fonts;
  return fonts;
}

int DpiOf(const QPaintDevice& device) {
  return device.logicalDpiX() * 65536 + device.logicalDpiY();
}

}  // namespace

namespace {
std::optional<bool> DirectForTesting;
bool DirectFromNowOn = false;
std::function<void()> PendingCheck;
QtCanvas::TInkKind Broken = QtCanvas::TInkKind::None;
}  // namespace

QtCanvas::QtCanvas(QPainter& painter, TCanvasState state, TInk ink)
    : Canvas(std::move(state)), Painter(painter), Ink(ink), Dpi(DpiOf(*painter.device())) {
  if (PendingCheck && Ink == TInk::AsChosen && DrawsInkImages()) std::exchange(PendingCheck, nullptr)();
  NoteGlyphsMayLoad();
  // Shapes are drawn pixel-exact, as the charts' geometry expects; text stays smooth.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.setBackgroundMode(Qt::TransparentMode);
}

QtCanvas::~QtCanvas() {
  PaintRemainingBackground();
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
  result.setPointSizeF(std::max(1.0, font.Size));
  result.setBold(font.DrawnBold());
  result.setItalic(false);
  // Widths add up letter by letter, as the charts' centring assumes.
  result.setKerning(false);
  return result;
}

TMeasuredFont& QtCanvas::Measured() {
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
  NoteGlyphsMayLoad();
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

// A shape within `box` with room for the pen's width and its caps all round.
QRect QtCanvas::PenReach(const QRect& box) const {
  const int margin = std::max(1, Pen().Width) + 2;
  return box.adjusted(-margin, -margin, margin, margin);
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
  // Captured through one reference, which std::function keeps without allocating.
  const struct {
    const TMeasuredFont& Font;
    std::string_view Text;
    QRgb Color;
    QPoint Origin;  // of the text on the ink's image
  } what{font, text, color, -image.Offset};
  DrawInkImage(QPoint(x, y) + image.Offset, image.Ink, [&what](QPainter& painter) {
    painter.setFont(what.Font.Qt);
    painter.setPen(QColor::fromRgba(what.Color));
    DrawTextOn(painter, what.Font, what.Origin.x(), what.Origin.y(), what.Text);
  });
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
  NoteGlyphsMayLoad();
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

bool QtCanvas::DrawsDirectly() {
  static const bool asked = qEnvironmentVariable("VORN_CANVAS") == QLatin1String("direct");
  return DirectForTesting.value_or(asked || DirectFromNowOn);
}

void QtCanvas::SetDrawsDirectlyForTesting(std::optional<bool> direct) {
  DirectForTesting = direct;
  if (!direct) DirectFromNowOn = false;
}

void QtCanvas::DrawDirectlyFromNowOn() {
  DirectFromNowOn = true;
  PendingCheck = nullptr;
}

void QtCanvas::CheckBeforeStoredInk(std::function<void()> check) {
  PendingCheck = std::move(check);
}

void QtCanvas::BreakStoredInkForTesting(TInkKind kind) {
  Broken = kind;
  ForgetInkImages();
}

QtCanvas::TInkKind QtCanvas::BrokenInk() {
  return Broken;
}

// On a printer or a preview the text stays text; a scaled painter (a high
// resolution screen) draws its glyphs at another size.
bool QtCanvas::DrawsInkImages() const {
  const QPaintEngine* engine = Painter.paintEngine();
  const bool stored = Ink == TInk::AsChosen ? !DrawsDirectly() : Ink == TInk::StoredOnEveryPath;
  return stored && engine && engine->type() == QPaintEngine::Raster &&
         Painter.deviceTransform().type() <= QTransform::TxTranslate &&
         Painter.compositionMode() == QPainter::CompositionMode_SourceOver && Painter.opacity() == 1.0;
}

void QtCanvas::TextRectWordBreak(const TRect& rect, std::string_view text) {
  DrawTextInRect(rect, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
}

int QtCanvas::WordBreakHeight(int width, std::string_view text) {
  const QRect box(0, 0, width, CoordinateLimit);
  return Measured()
      .Metrics.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(text))
      .height();
}

void QtCanvas::TextRectCentredLine(const TRect& rect, std::string_view text) {
  DrawTextInRect(rect, text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
}

// Text laid out by Qt within the rectangle and clipped to it.
void QtCanvas::DrawTextInRect(const TRect& rect, std::string_view text, int flags) {
  TMeasuredFont& font = Measured();
  const QRect box(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  if (box.isEmpty()) return;
  NoteGlyphsMayLoad();
  PaintBackgroundUnder(box);
  Painter.save();
  Painter.setClipRect(box, Qt::IntersectClip);
  Painter.setFont(font.Qt);
  Painter.setPen(ToQColor(font.Font.Color));
  Painter.drawText(box, flags, ToQString(text));
  Painter.restore();
  PainterFont.reset();
}

TSurface ScreenSurface(QtCanvas& canvas, int w, int h) {
  const QPaintDevice& device = *canvas.Painter.device();
  const double ratio = device.devicePixelRatio();
  return ScreenSurface(canvas, w, h, DevicePixels(WorkArea().width(), ratio), ratio, device.logicalDpiY());
}

}  // namespace vorn
