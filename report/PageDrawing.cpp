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

int TPageDrawing::WordBreakHeight(int width, std::string_view text) {
  const QRect box(0, 0, width, CoordinateLimit);
  const QString wrapped = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return Metrics().boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, wrapped).height();
}

}  // namespace vorn
