// A report page drawn ahead of its print job. The blocks draw onto it with the
// printer's own text metrics, and only a page that every block finished goes
// to the printer: the platform's print engines cannot take back a page once
// the job has started, so a failing block must fail before it begins.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <optional>
#include <vector>

#include "platform/Canvas.h"

class QPaintDevice;

namespace vorn {

class TPageDrawing : public Canvas {
 public:
  // Texts are measured as on `device`, the printer that will print the page.
  explicit TPageDrawing(QPaintDevice& device);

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

  // Draws everything, in order and with the state each primitive had, on `target`.
  void DrawOn(Canvas& target) const;

 protected:
  void DrawText(int x, int y, std::string_view text) override;
  void DrawLine(TPoint from, TPoint to) override;

 private:
  enum class TKind { Text, Line, Rectangle, FillRect, RoundRect, Polygon, Polyline, WordBreak, CentredLine };
  struct TPrimitive {
    TKind Kind;
    TCanvasState State;
    std::vector<TPoint> Points;
    TRect Rect;
    std::string Text;
  };

  TPrimitive& Add(TKind kind);
  const QFontMetrics& Metrics();

  QPaintDevice& Device;
  std::vector<TPrimitive> Primitives;
  std::optional<TFont> MeasuredFont;
  std::optional<QFontMetrics> FontMetrics;
};

}  // namespace vorn
