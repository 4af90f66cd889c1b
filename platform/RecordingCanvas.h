// A canvas that draws nothing and keeps every primitive with the pen, brush
// and font in force, to be looked at by tests or drawn later on another
// canvas. Its own text metrics are simple and exact, so that a test can work
// out positions by hand: at a resolution of Dpi, a font of s points has an em
// of s * Dpi / 72 device units; every text is trunc(em * 1.15) high, and every
// character trunc(em * 0.5) wide (trunc(em * 0.6) when drawn bold). A canvas
// that records for a real device measures as that device instead.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace vorn {

struct TDrawnPrimitive {
  enum class TKind {
    Text,
    Rectangle,
    FillRect,
    RoundRect,
    Polygon,
    Polyline,
    Line,
    TextRectWordBreak,
    TextRectCentredLine
  };

  TKind Kind = TKind::Text;
  // Text: the TextOut point. Rectangle, FillRect, RoundRect: (x1, y1), (x2, y2).
  // Polygon, Polyline: the points. Line: from, to.
  std::vector<TPoint> Points;
  TRect Rect;        // the text rectangles
  TPoint Corner;     // RoundRect: corner ellipse w x h
  std::string Text;  // the texts
  TPen Pen;
  TBrush Brush;
  TFont Font;
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(int dpi = 96, TCanvasState state = {});

  std::vector<TDrawnPrimitive> Drawn;

  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void FillRect(int x1, int y1, int x2, int y2) override;
  void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override;
  using Canvas::Polygon;
  using Canvas::Polyline;
  void Polygon(std::span<const TPoint> points) override;
  void Polyline(std::span<const TPoint> points) override;
  void TextRectWordBreak(const TRect& rect, std::string_view text) override;
  // Breaks at blanks and typed line breaks, a word wider than a line standing
  // on a line of its own.
  int WordBreakHeight(int width, std::string_view text) override;
  void TextRectCentredLine(const TRect& rect, std::string_view text) override;

  // The primitives of one kind, in drawing order.
  std::vector<TDrawnPrimitive> OfKind(TDrawnPrimitive::TKind kind) const;
  // The texts written with TextOut, in drawing order.
  std::vector<std::string> Texts() const;
  // The first TextOut of exactly this text, or nullptr.
  const TDrawnPrimitive* FindText(std::string_view text) const;

  // Draws every primitive, in order and with the state it had, on `target`.
  void ReplayOn(Canvas& target) const;

  const int Dpi;

 protected:
  void DrawText(int x, int y, std::string_view text) override;
  void DrawLine(TPoint from, TPoint to) override;

 private:
  TDrawnPrimitive& Record(TDrawnPrimitive::TKind kind);
  double Em() const;
};

}  // namespace vorn
