// Text that grows with the work area, at any device pixel ratio. A scale
// factor (QT_SCALE_FACTOR, QT_FONT_DPI) makes the work area smaller in the
// program's own pixels, and the pages' fixed parts (the 100 pixels of the
// window's bars, the graph page's button panel) larger on the screen, so
// text sized from the work area in its own pixels would come out smaller on
// the screen than without the factor. Sized instead from the work area in
// device pixels, as it is on the same screen at ratio 1, and turned back into
// points of the program's own, it keeps at least its device pixels of ratio 1.
// Free of Qt, for the charts; what it relies on of Qt is said where it does.
#pragma once

#include <algorithm>
#include <cmath>

namespace vorn {

// A length of the work area in device pixels.
inline int DevicePixels(int length, double ratio) {
  return static_cast<int>(std::lround(length * ratio));
}

// The points, at `ratio` device pixels to a pixel and `dpi` pixels to an
// inch, of text that is `points` points at ratio 1: as many device pixels or
// the fewest more. Qt gives a font whole pixels of its own (Qt 6.4 rounds
// them), so a ratio that does not divide them takes the next whole
// pixel. At ratio 1 the points are as they are.
inline double PointsAtRatio(int points, double ratio, double dpi) {
  if (ratio == 1) return points;
  const double pixels = points * dpi / 72;
  const double covered = std::max(pixels, std::round(pixels));  // at ratio 1, rounded or not
  // The small margin keeps a quotient that should be whole from rounding up.
  return std::ceil(covered / ratio - 1e-9) * 72 / dpi;
}

}  // namespace vorn
