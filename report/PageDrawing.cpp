#include "report/PageDrawing.h"

#include <QString>

#include "platform/QtCanvas.h"

namespace vorn {

TPageDrawing::TPageDrawing(QPaintDevice& device) : Device(device) {}

const QFontMetrics& TPageDrawing::Metrics() {
  // The same font and device as the printer's canvas measures with, so that
  // every centred text lands where it will be printed.
  if (!MeasuredFont || !(*MeasuredFont == Font())) {
    FontMetrics.emplace(QtCanvas::ToQFont(Font()), &Device);
    MeasuredFont = Font();
  }
  return *FontMetrics;
}

int TPageDrawing::TextWidth(std::string_view text) {
  return Metrics().horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int TPageDrawing::TextHeight(std::string_view) {
  return Metrics().height();
}

TPageDrawing::TPrimitive& TPageDrawing::Add(TKind kind) {
  return Primitives.emplace_back(TPrimitive{kind, State(), {}, {}, {}});
}

void TPageDrawing::DrawText(int x, int y, std::string_view text) {
  TPrimitive& p = Add(TKind::Text);
  p.Points = {TPoint{x, y}};
  p.Text = std::string(text);
}

void TPageDrawing::DrawLine(TPoint from, TPoint to) {
  Add(TKind::Line).Points = {from, to};
}

void TPageDrawing::Rectangle(int x1, int y1, int x2, int y2) {
  Add(TKind::Rectangle).Rect = TRect{x1, y1, x2, y2};
}

void TPageDrawing::FillRect(int x1, int y1, int x2, int y2) {
  Add(TKind::FillRect).Rect = TRect{x1, y1, x2, y2};
}

void TPageDrawing::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  TPrimitive& p = Add(TKind::RoundRect);
  p.Rect = TRect{x1, y1, x2, y2};
  p.Points = {TPoint{w, h}};
}

void TPageDrawing::Polygon(std::span<const TPoint> points) {
  Add(TKind::Polygon).Points.assign(points.begin(), points.end());
}

void TPageDrawing::Polyline(std::span<const TPoint> points) {
  Add(TKind::Polyline).Points.assign(points.begin(), points.end());
}

void TPageDrawing::TextRectWordBreak(const TRect& rect, std::string_view text) {
  TPrimitive& p = Add(TKind::WordBreak);
  p.Rect = rect;
  p.Text = std::string(text);
}

void TPageDrawing::TextRectCentredLine(const TRect& rect, std::string_view text) {
  TPrimitive& p = Add(TKind::CentredLine);
  p.Rect = rect;
  p.Text = std::string(text);
}

void TPageDrawing::DrawOn(Canvas& target) const {
  for (const TPrimitive& p : Primitives) {
    const TCanvasState& s = p.State;
    target.SetPen(s.Pen.Color, s.Pen.Width, s.Pen.Style);
    if (s.Brush.Style == TBrushStyle::bsClear) {
      target.SetBrushStyle(TBrushStyle::bsClear);
    } else {
      target.SetBrushColor(s.Brush.Color);
    }
    target.AssignFont(s.Font);
    const TRect& r = p.Rect;
    switch (p.Kind) {
      case TKind::Text:
        target.TextOut(p.Points[0].X, p.Points[0].Y, p.Text);
        break;
      case TKind::Line:
        target.MoveTo(p.Points[0].X, p.Points[0].Y);
        target.LineTo(p.Points[1].X, p.Points[1].Y);
        break;
      case TKind::Rectangle:
        target.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        break;
      case TKind::FillRect:
        target.FillRect(r.Left, r.Top, r.Right, r.Bottom);
        break;
      case TKind::RoundRect:
        target.RoundRect(r.Left, r.Top, r.Right, r.Bottom, p.Points[0].X, p.Points[0].Y);
        break;
      case TKind::Polygon:
        target.Polygon(std::span<const TPoint>(p.Points));
        break;
      case TKind::Polyline:
        target.Polyline(std::span<const TPoint>(p.Points));
        break;
      case TKind::WordBreak:
        target.TextRectWordBreak(r, p.Text);
        break;
      case TKind::CentredLine:
        target.TextRectCentredLine(r, p.Text);
        break;
    }
  }
}

}  // namespace vorn
