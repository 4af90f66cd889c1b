#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <algorithm>
#include <utility>

#include "platform/WorkArea.h"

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

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, TCanvasState state) : Canvas(std::move(state)), Painter(painter) {
  // Shapes are drawn pixel-exact, as the charts' geometry expects; text stays smooth.
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.setBackgroundMode(Qt::TransparentMode);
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
  if (Current < Fonts.size() && Fonts[Current].Font == font) return Fonts[Current];
  for (Current = 0; Current < Fonts.size(); ++Current) {
    if (Fonts[Current].Font == font) return Fonts[Current];
  }
  QFont qfont = ToQFont(font);
  Fonts.push_back(TMeasuredFont{font, qfont, QFontMetrics(qfont, Painter.device()), {}});
  return Fonts[Current];
}

int QtCanvas::Width(TMeasuredFont& font, std::string_view text) {
  if (auto found = font.Widths.find(text); found != font.Widths.end()) return found->second;
  const int width = font.Metrics.horizontalAdvance(ToQString(text));
  font.Widths.emplace(std::string(text), width);
  return width;
}

int QtCanvas::TextWidth(std::string_view text) {
  return Width(Measured(), text);
}

int QtCanvas::TextHeight(std::string_view) {
  return Measured().Metrics.height();
}

void QtCanvas::ApplyPen() {
  const TPen& pen = Pen();
  QPen qpen(ToQColor(pen.Color));
  qpen.setStyle(pen.Style == TPenStyle::psDot ? Qt::DotLine : Qt::SolidLine);
  if (pen.Width <= 1) {
    qpen.setWidth(1);
    // A flat cap leaves out the end point of a one-pixel line.
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
  } else {
    qpen.setWidth(pen.Width);
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
  }
  Painter.setPen(qpen);
}

void QtCanvas::ApplyBrush() {
  const TBrush& brush = Brush();
  if (brush.Style == TBrushStyle::bsSolid) {
    Painter.setBrush(ToQColor(brush.Color));
  } else {
    Painter.setBrush(Qt::NoBrush);
  }
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  ApplyPen();
  ApplyBrush();
  if (x2 - x1 == 1 || y2 - y1 == 1) {
    // Nothing inside: the outline alone covers the cells.
    Painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Pen().Color));
    return;
  }
  Painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void QtCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (Brush().Style != TBrushStyle::bsSolid || x2 <= x1 || y2 <= y1) return;
  Painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(Brush().Color));
}

void QtCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x2 - x1 < 2 || y2 - y1 < 2) {
    Rectangle(x1, y1, x2, y2);
    return;
  }
  ApplyPen();
  ApplyBrush();
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  // Qt takes radii and keeps them within the box, so a corner ellipse as
  // large as the box gives an ellipse.
  const double rx = std::min(std::max(w, 0) / 2.0, box.width() / 2);
  const double ry = std::min(std::max(h, 0) / 2.0, box.height() / 2);
  Painter.drawRoundedRect(box, rx, ry, Qt::AbsoluteSize);
}

void QtCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  ApplyPen();
  ApplyBrush();
  Painter.drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
}

void QtCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  ApplyPen();
  Painter.drawPolyline(ToQPolygon(points));
}

void QtCanvas::DrawLine(TPoint from, TPoint to) {
  if (from == to) return;
  ApplyPen();
  Painter.drawLine(from.X, from.Y, to.X, to.Y);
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
  const int width = Width(font, text);
  const int height = font.Metrics.height();
  const bool opaque = Brush().Style == TBrushStyle::bsSolid;
  UseFontOnPainter(font);
  if (font.Font.Turned) {
    // Turned text runs upward from its lower-left corner.
    Painter.save();
    Painter.translate(x, y);
    Painter.rotate(-90);
    if (opaque) Painter.fillRect(QRect(0, 0, width, height), ToQColor(Brush().Color));
    Painter.drawText(0, font.Metrics.ascent(), ToQString(text));
    Painter.restore();
    return;
  }
  if (opaque) Painter.fillRect(QRect(x, y, width, height), ToQColor(Brush().Color));
  Painter.drawText(x, y + font.Metrics.ascent(), ToQString(text));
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
