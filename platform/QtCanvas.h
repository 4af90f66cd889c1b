// The canvas over a QPainter: a widget, a QImage or a QPrinter. Sizes in points
// become device units through the painter's device, so printed text has the
// same physical size on every printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

class QPainter;

namespace vorn {

class QtCanvas : public Canvas {
 public:
  explicit QtCanvas(QPainter& painter, TCanvasState state = {});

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
  void TextRectCentredLine(const TRect& rect, std::string_view text) override;

  // What a colour value draws as (the system colour resolved).
  static QColor ToQColor(TColor color);
  // The Qt font of a canvas font; "Arial" is matched by Liberation Sans.
  static QFont ToQFont(const TFont& font);

 protected:
  void DrawText(int x, int y, std::string_view text) override;
  void DrawLine(TPoint from, TPoint to) override;

 private:
  void DrawTextInRect(const TRect& rect, std::string_view text, int flags);
  void ApplyPen();
  void ApplyBrush();

  // A paint switches among a few fonts many times: each is resolved and
  // measured once, and each text measured once per font.
  struct TMeasuredFont {
    TFont Font;
    QFont Qt;
    QFontMetrics Metrics;
    std::map<std::string, int, std::less<>> Widths;
  };
  TMeasuredFont& Measured();
  int Width(TMeasuredFont& font, std::string_view text);
  void UseFontOnPainter(const TMeasuredFont& font);

  QPainter& Painter;
  std::vector<TMeasuredFont> Fonts;
  std::size_t Current = 0;           // index into Fonts, valid while Fonts[Current].Font == Font()
  std::optional<TFont> PainterFont;  // the font last set on the painter
};

// The screen surface of a widget of size w x h: font sizes follow the work area.
TSurface ScreenSurface(Canvas& canvas, int w, int h);

}  // namespace vorn
