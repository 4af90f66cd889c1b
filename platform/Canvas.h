// The drawing vocabulary of the charts and the printed report. It keeps the
// semantics of the canvas the charts were designed on, because every chart's
// geometry relies on them:
//  - Rectangle(x1, y1, x2, y2) outlines x1..x2-1 and y1..y2-1 and fills inside;
//    FillRect covers x1..x2-1, y1..y2-1 with the brush and has no outline;
//  - LineTo leaves out its end point; TextOut places the top-left corner of the
//    text cell and moves the pen position to the end of the text;
//  - a clear brush has the colour white, and giving a clear brush a colour
//    makes it solid; text written with a solid brush fills its cell with it;
//  - MakeVerticalFont turns the font by 90 degrees (normal weight) until the
//    font's name, size or weight is set again.
// The state rules live here; an implementation only draws with the state in
// force. This header is free of Qt so that charts depend on nothing else.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/DevicePixels.h"

namespace vorn {

// Colour values as 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clPaleYellow = 0xB0FFF0;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clBlue = 0xFF0000;
// The system's window-text colour, resolved by the implementation when drawing.
inline constexpr TColor clWindowText = 0x80000008;

constexpr int RedOf(TColor c) {
  return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

enum class TPenStyle { psSolid, psDot };
enum class TBrushStyle { bsSolid, bsClear };

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // device units
  TPenStyle Style = TPenStyle::psSolid;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

struct TFont {
  std::string Name = "MS Sans Serif";
  double Size = 8;  // points; whole, but on a screen with a scale factor
  bool Bold = false;
  TColor Color = clWindowText;
  bool Turned = false;  // set by MakeVerticalFont
  // Turned text is always of normal weight, whatever Bold says.
  bool DrawnBold() const { return Bold && !Turned; }
  friend bool operator==(const TFont&, const TFont&) = default;
};

// Everything a drawing finds on the canvas and leaves for the next one.
struct TCanvasState {
  TPen Pen;
  TBrush Brush;
  TFont Font;
  TPoint PenPos;
  friend bool operator==(const TCanvasState&, const TCanvasState&) = default;
};

class Canvas {
 public:
  explicit Canvas(TCanvasState state = {}) : State_(std::move(state)) {}
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  const TCanvasState& State() const { return State_; }
  const TPen& Pen() const { return State_.Pen; }
  const TBrush& Brush() const { return State_.Brush; }
  const TFont& Font() const { return State_.Font; }
  TPoint PenPos() const { return State_.PenPos; }

  void SetPenColor(TColor color) { State_.Pen.Color = color; }
  void SetPenWidth(int width) { State_.Pen.Width = width; }
  void SetPenStyle(TPenStyle style) { State_.Pen.Style = style; }
  void SetPen(TColor color, int width, TPenStyle style = TPenStyle::psSolid) { State_.Pen = TPen{color, width, style}; }

  // A colour makes a clear brush solid.
  void SetBrushColor(TColor color) {
    State_.Brush.Color = color;
    State_.Brush.Style = TBrushStyle::bsSolid;
  }
  // Clear makes the colour white.
  void SetBrushStyle(TBrushStyle style) {
    State_.Brush.Style = style;
    if (style == TBrushStyle::bsClear) State_.Brush.Color = clWhite;
  }

  // Name, size and weight each build an upright font again; the colour does not.
  void SetFontName(std::string name) {
    State_.Font.Name = std::move(name);
    State_.Font.Turned = false;
  }
  void SetFontSize(double points) {
    State_.Font.Size = points;
    State_.Font.Turned = false;
  }
  void SetFontBold(bool bold) {
    State_.Font.Bold = bold;
    State_.Font.Turned = false;
  }
  void SetFontColor(TColor color) { State_.Font.Color = color; }
  // Name, size and weight at once; the colour stays.
  void SetFont(std::string name, double points, bool bold) {
    SetFontName(std::move(name));
    SetFontSize(points);
    SetFontBold(bold);
  }
  // Replaces the whole font, colour included (what a paint box does before a paint).
  void AssignFont(TFont font) { State_.Font = std::move(font); }
  // The same font turned by 90 degrees, of normal weight: text then runs
  // upward from the TextOut point, which becomes its lower-left corner.
  void MakeVerticalFont() { State_.Font.Turned = true; }

  // Measured in the font in force (turned text measures along its run).
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;

  // Text in UTF-8 with its cell's top-left corner at (x, y); for turned text
  // (x, y) is the lower-left corner and the cell runs x..x+height, y-width..y.
  void TextOut(int x, int y, std::string_view text) {
    DrawText(x, y, text);
    State_.PenPos = TPoint{x + TextWidth(text), y};
  }

  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  // A rectangle like Rectangle with corners rounded by ellipses w x h.
  virtual void RoundRect(int x1, int y1, int x2, int y2, int w, int h) = 0;
  // Outlined and filled under the alternate (even-odd) rule.
  virtual void Polygon(std::span<const TPoint> points) = 0;
  void Polygon(std::initializer_list<TPoint> points) { Polygon(std::span(points.begin(), points.size())); }
  // Joined lines; like LineTo, the last point is left out.
  virtual void Polyline(std::span<const TPoint> points) = 0;
  void Polyline(std::initializer_list<TPoint> points) { Polyline(std::span(points.begin(), points.size())); }

  void MoveTo(int x, int y) { State_.PenPos = TPoint{x, y}; }
  void LineTo(int x, int y) {
    DrawLine(State_.PenPos, TPoint{x, y});
    State_.PenPos = TPoint{x, y};
  }

  // Text broken at word boundaries (and at typed line breaks) into lines that
  // fit the rectangle's width, from its top-left, lines spaced by the font's
  // line spacing, "&" shown as itself, whatever falls outside the rectangle cut off.
  virtual void TextRectWordBreak(const TRect& rect, std::string_view text) = 0;
  // The height that TextRectWordBreak's lines take in a rectangle `width`
  // wide, however low the rectangle is.
  virtual int WordBreakHeight(int width, std::string_view text) = 0;
  // One line centred horizontally from the rectangle's top, cut off on both
  // sides where it is wider than the rectangle.
  virtual void TextRectCentredLine(const TRect& rect, std::string_view text) = 0;

 protected:
  virtual void DrawText(int x, int y, std::string_view text) = 0;
  // From `from` to `to`, `to` itself left out.
  virtual void DrawLine(TPoint from, TPoint to) = 0;

 private:
  TCanvasState State_;
};

// ---- Drawing conventions shared by every chart and the report ----

// Coordinates are kept this far inside the int range, far outside any surface,
// so that sums of a few of them never overflow.
inline constexpr int CoordinateLimit = 1 << 24;

// Truncation toward zero of a computed real into a coordinate, a length or a
// font size. Reals from files may be anything: NaN counts as 0 and the value
// saturates at +-CoordinateLimit, so a wild value is clipped, never undefined.
inline int Trunc(double value) {
  if (std::isnan(value)) return 0;
  if (value >= CoordinateLimit) return CoordinateLimit;
  if (value <= -CoordinateLimit) return -CoordinateLimit;
  return static_cast<int>(value);
}

// A step of a mapping function: the span times the fraction, held in single
// precision as the charts' geometry was designed.
inline float SingleStep(int span, double fraction) {
  return static_cast<float>(span * fraction);
}

// The screen's font size for a design size n (6, 8 or 9): the texts grow with
// the work area and have their design size on one 630 wide (paint box 516 plus
// the 114 of the button panel).
inline int ScaledFontSize(int workAreaWidth, int n) {
  return Trunc((workAreaWidth - 114) * static_cast<double>(n) / 516);
}

// A canvas with its size and its font-size rule: on screen a chart's sizes are
// design sizes scaled with the work area, on paper they are points.
struct TSurface {
  enum class TKind { Screen, Paper };

  Canvas& C;
  int W = 0;
  int H = 0;
  TKind Kind = TKind::Screen;
  // Screen only: the work area's width in device pixels, and the screen's
  // device pixels to a pixel and pixels to an inch, so that the texts are
  // as large on the screen as they are without a scale factor.
  int WorkAreaWidth = 630;
  double PixelRatio = 1;
  double Dpi = 96;

  bool OnPaper() const { return Kind == TKind::Paper; }
  // The size in points for a chart's size value of this surface.
  double FontSize(int size) const {
    return OnPaper() ? size : PointsAtRatio(ScaledFontSize(WorkAreaWidth, size), PixelRatio, Dpi);
  }
};

inline TSurface ScreenSurface(Canvas& canvas, int w, int h, int workAreaWidth, double pixelRatio = 1, double dpi = 96) {
  return TSurface{canvas, w, h, TSurface::TKind::Screen, workAreaWidth, pixelRatio, dpi};
}
inline TSurface PaperSurface(Canvas& canvas, int w, int h) {
  return TSurface{canvas, w, h, TSurface::TKind::Paper, 0};
}

}  // namespace vorn
