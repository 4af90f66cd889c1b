// The canvas over a QPainter: a widget, a QImage or a QPrinter. Sizes in points
// become device units through the painter's device, so printed text has the
// same physical size on every printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <map>
#include <optional>
#include <string>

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

  // Paints switch among a few fonts many times and draw the same texts again
  // and again: each font is resolved and measured once per resolution, each
  // text measured once per font, and these last for the whole run.
  struct TMeasuredFont {
    TFont Font;
    int Dpi = 0;
    QFont Qt;
    QFontMetrics Metrics;
    std::map<std::string, int, std::less<>> Widths;
  };

  // A text as the painter draws it, kept as an image of its ink: drawing the
  // image blends exactly what drawing the text blends (coverage times colour
  // over the background), without laying the text out and rasterising its
  // glyphs again. Only on an image or a window, one device pixel per unit.
  struct TTextImage {
    QImage Ink;     // premultiplied; null when the text leaves no ink
    QPoint Offset;  // of the image's top-left from the text's drawing point
  };

 protected:
  void DrawText(int x, int y, std::string_view text) override;
  void DrawLine(TPoint from, TPoint to) override;

 private:
  void DrawTextInRect(const TRect& rect, std::string_view text, int flags);
  void ApplyPen();
  void ApplyBrush();
  void FillOutline(int x1, int y1, int x2, int y2);
  bool SolidHairline() const;

  TMeasuredFont& Measured();
  int Width(TMeasuredFont& font, std::string_view text);
  void UseFontOnPainter(const TMeasuredFont& font);

  bool DrawsTextAsImages() const;
  bool DrawnFromGlyphCache(const TMeasuredFont& font) const;
  const TTextImage& TextImage(TMeasuredFont& font, std::string_view text, QRgb color);
  TTextImage RenderTextImage(TMeasuredFont& font, std::string_view text, QRgb color);
  void DrawTextDirectly(TMeasuredFont& font, int x, int y, std::string_view text);

  QPainter& Painter;
  int Dpi = 0;                       // the device's resolution
  TMeasuredFont* Current = nullptr;  // valid while Current->Font == Font()
  std::optional<TFont> PainterFont;  // the font last set on the painter
};

// The screen surface of a widget of size w x h: font sizes follow the work area.
TSurface ScreenSurface(Canvas& canvas, int w, int h);

}  // namespace vorn
