// A report page drawn ahead of its print job. The blocks draw onto it with the
// printer's own text metrics, and only a page that every block finished goes
// to the printer: the platform's print engines cannot take back a page once
// the job has started, so a failing block must fail before it begins.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <optional>

#include "platform/RecordingCanvas.h"

class QPaintDevice;

namespace vorn {

class TPageDrawing : public RecordingCanvas {
 public:
  // Texts are measured as on `device`, the printer that will print the page.
  explicit TPageDrawing(QPaintDevice& device);

  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  int WordBreakHeight(int width, std::string_view text) override;

  // Draws the page on `target`, the printer's canvas.
  void DrawOn(Canvas& target) const { ReplayOn(target); }

 private:
  const QFontMetrics& Metrics();

  QPaintDevice& Device;
  std::optional<TFont> MeasuredFont;
  std::optional<QFontMetrics> FontMetrics;
};

}  // namespace vorn
