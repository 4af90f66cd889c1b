// What the parts of QtCanvas share and nothing else includes: the fonts it
// measures, the images of ink it keeps, and the outline probes they point
// to. The parts are QtCanvas.cpp (the plain canvas), CanvasInkStore.cpp (the
// ink images), CanvasBackground.cpp (the deferred background, the known
// solid areas and the writes past the caches) and OutlineShiftProbe.cpp
// (large text and the shift FreeType gives its outlines).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/QtCanvas.h"

namespace vorn {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A font file's outlines, read for the shift FreeType gives them, the
// glyph they are read from, and the shift they had when last read: the
// shift is the file's, whichever of its fonts a text is in.
struct TOutlineProbe {
  QRawFont Font;
  quint32 Glyph = 0;
  std::string Shift;
  std::uint64_t ShiftReadAt = 0;
};

// Paints switch among a few fonts many times and draw the same texts again
// and again: each font is resolved and measured once per resolution, each
// text measured once per font, and these last for the whole run.
struct TMeasuredFont {
  TFont Font;
  int Dpi = 0;
  QFont Qt;
  QFontMetrics Metrics;
  std::map<std::string, int, std::less<>> Widths;
  // For text filled as outlines: its font file's probe.
  TOutlineProbe* Probe = nullptr;
};

// A text or a shape as the painter draws it, kept as an image of its ink:
// drawing the image blends exactly what drawing the text blends (coverage
// times colour over the background), and a shape, drawn without smoothing
// in opaque colours, covers exactly its own pixels, without laying out or
// rasterising anything again. Only on an image or a window, one device
// pixel per unit.
struct TInkImage {
  QImage Ink;     // premultiplied; null when nothing is drawn
  QPoint Offset;  // of the image's top-left from the point it is drawn for
  // A thin shape across a large box, a profile line, mostly empty: kept
  // instead as strips of rows, each cut to its own ink (offsets as Offset).
  std::vector<std::pair<QPoint, QImage>> Strips;
};

// The few dozen texts and shapes of the charts in their sizes take a few
// megabytes; a store of images starts again once it holds more than this.
constexpr qsizetype InkImageBudget = 24 << 20;

}  // namespace vorn
