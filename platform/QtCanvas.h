// The canvas over a QPainter: a widget, a QImage or a QPrinter. Sizes in points
// become device units through the painter's device, so printed text has the
// same physical size on every printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Canvas.h"

class QPainter;

namespace vorn {

// Kept by the canvas's own files (platform/QtCanvasInternal.h).
struct TMeasuredFont;
struct TInkImage;

class QtCanvas : public Canvas {
 public:
  // Fills of at least this many pixels on a large image are written past the caches.
  static constexpr qint64 StreamedFillPixels = 1 << 16;

  // How a canvas draws: as VORN_CANVAS and the self-check have chosen
  // (platform/CanvasSelfCheck.h), or, for the self-check's probes, one way:
  // with the stored ink on every path whatever the device's size, or directly.
  enum class TInk { AsChosen, StoredOnEveryPath, Direct };

  explicit QtCanvas(QPainter& painter, TCanvasState state = {}, TInk ink = TInk::AsChosen);
  // Paints what remains of the background (see PaintBackground).
  ~QtCanvas() override;

  // For a device that holds nothing yet, as an opaque widget's paint finds
  // it: the canvas paints `color` under whatever is drawn, only where the
  // drawing does not cover the pixel with a fill of its own, and in the rest
  // when it is done. The same pixels as filling the device first, each
  // written about once: at large sizes a paint is mostly writing memory.
  void PaintBackground(TColor color);

  // For a page shown scaled down (a print preview): pens one unit wide are
  // drawn one screen pixel wide, so that the thin lines of the page stay in
  // sight at every zoom instead of thinning away to nothing.
  void DrawHairlinesCosmetic() { CosmeticHairlines = true; }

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
  int WordBreakHeight(int width, std::string_view text) override;
  void TextRectCentredLine(const TRect& rect, std::string_view text) override;

  // VORN_CANVAS=direct: every text and shape drawn straight with the painter,
  // without ink images, deferred background, streaming stores or outline
  // shifts; what the stored ink must match pixel for pixel, and a way out
  // should it ever not.
  static bool DrawsDirectly();
  // For tests: both ways of drawing in one run; nullopt goes back to
  // VORN_CANVAS alone, as before any self-check.
  static void SetDrawsDirectlyForTesting(std::optional<bool> direct);
  // Every canvas made from now on draws directly, as with VORN_CANVAS=direct.
  static void DrawDirectlyFromNowOn();
  // Until then: `check` runs before the first canvas that would draw stored
  // ink, unless it has run by then (the self-check, queued after the first paint).
  static void CheckBeforeStoredInk(std::function<void()> check);

  // For tests of the self-check: ink of this kind comes out wrong from now
  // on, as it would should Qt or FreeType change under it; the stored inks
  // are made again. None mends them.
  enum class TInkKind { None, Text, LargeText, Shape, OverKnownColour, StreamedFill };
  static void BreakStoredInkForTesting(TInkKind kind);
  static TInkKind BrokenInk();

  // What a colour value draws as (the system colour resolved).
  static QColor ToQColor(TColor color);
  // The Qt font of a canvas font; "Arial" is matched by Liberation Sans.
  static QFont ToQFont(const TFont& font);

 protected:
  void DrawText(int x, int y, std::string_view text) override;
  void DrawLine(TPoint from, TPoint to) override;

 private:
  // The plain canvas (QtCanvas.cpp).
  void DrawTextInRect(const TRect& rect, std::string_view text, int flags);
  QPen PenInForce() const;
  bool CosmeticHairlines = false;
  QBrush BrushInForce() const;
  void ApplyPen();
  void ApplyBrush();
  void FillOutline(int x1, int y1, int x2, int y2);
  bool SolidHairline() const;
  TMeasuredFont& Measured();
  int Width(TMeasuredFont& font, std::string_view text);
  void UseFontOnPainter(const TMeasuredFont& font);
  bool DrawsInkImages() const;
  void DrawTextDirectly(TMeasuredFont& font, int x, int y, std::string_view text);
  static void DrawTextOn(QPainter& painter, const TMeasuredFont& font, int x, int y, std::string_view text);
  QRect PenReach(const QRect& box) const;
  QRect TextReach(TMeasuredFont& font, int x, int y, std::string_view text);

  // The ink images (CanvasInkStore.cpp).
  TInkImage RenderTextImage(TMeasuredFont& font, std::string_view text, QRgb color);
  // Draws a shape within `box` through its stored image when the painter
  // allows; `draw` draws it on a painter, shifted by the point it is given.
  // `key` names the shape relative to the box, with the pen and the brush.
  bool DrawnAsInkImage(std::string key, QRect box, const std::function<void(QPainter&, QPoint)>& draw);
  void DrawInk(QPoint at, const TInkImage& image);
  std::string PenAndBrushKey() const;
  std::pair<std::string, QRect> PointsKey(char kind, std::span<const TPoint> points) const;

  // The background, the solid areas and the streamed writes (CanvasBackground.cpp).
  // Before drawing what blends with the pixels under it, within `area`.
  void PaintBackgroundUnder(const QRect& area);
  // A fill of an opaque colour, leaving what is to be background to the background.
  void FillOpaque(const QRect& rect, const QColor& color);
  void PaintRemainingBackground();
  void Fill(const QRect& rect, const QColor& color, qint64 streamedFrom = StreamedFillPixels);
  QImage* StreamedTarget() const;
  QRegion StreamedParts(const QImage& image, const QRect& rect) const;
  bool Streamed(const QRect& rect, const QColor& color);
  bool StreamedCopy(QPoint at, const QImage& opaque);
  // `redraw`, when given, draws what the ink is of on a painter whose origin
  // is the ink's top-left, for an image of the ink over a known colour.
  using TRedraw = std::function<void(QPainter&)>;
  void DrawInkImage(QPoint at, const QImage& ink, const TRedraw& redraw = {});
  const QImage* InkOverKnownColour(const QRect& area, const QImage& ink, const TRedraw& redraw);
  void FillOpaqueOnce(const QRect& rect, const QColor& color);
  // The colour every pixel of `area` is known to have from the last large fill.
  std::optional<QColor> SolidColourOf(const QRect& area) const;
  void DrawnOverSolid(const QRect& area);

  // Large text, filled from outlines (OutlineShiftProbe.cpp).
  bool DrawnFromGlyphCache(const TMeasuredFont& font) const;
  void DrawOutlinedText(TMeasuredFont& font, int x, int y, std::string_view text, std::string key);
  TInkImage RenderTextImageInPlace(TMeasuredFont& font, int x, int y, std::string_view text, QRgb color);

  friend TSurface ScreenSurface(QtCanvas& canvas, int w, int h);
  QPainter& Painter;
  TInk Ink = TInk::AsChosen;
  int Dpi = 0;                       // the device's resolution
  TMeasuredFont* Current = nullptr;  // valid while Current->Font == Font()
  std::optional<TFont> PainterFont;  // the font last set on the painter
  std::optional<QColor> Background;  // while some of it is still to be painted
  QRegion Unpainted;                 // where nothing has been drawn yet
  // The last large fill and what has been drawn over it since: within it and
  // clear of those, every pixel is its colour.
  struct TSolidArea {
    QRect Rect;
    QColor Color;
    std::vector<QRect> DrawnOver;
  };
  std::optional<TSolidArea> Solid;
};

// The screen surface of a widget of size w x h: font sizes follow the work
// area, at the resolution of the canvas's device.
TSurface ScreenSurface(QtCanvas& canvas, int w, int h);

}  // namespace vorn
