#include "graphs/ChartCommon.h"

#include <cmath>
#include <cstdio>

namespace vorn {

TPlotBox PlotBoxOf(const TSurface& surface, const TPlotFractions& plot) {
  return {Trunc(surface.W * plot.Left), Trunc(surface.W * plot.Right), Trunc(surface.H * plot.Top),
          Trunc(surface.H * plot.Bottom)};
}

void DrawSymbol(Canvas& canvas, TSymbol symbol, int x, int y, int e) {
  switch (symbol) {
    case TSymbol::Diamond:
      canvas.Polygon({{x - e, y}, {x, y - e}, {x + e, y}, {x, y + e}});
      break;
    case TSymbol::Hourglass:
      canvas.Polygon({{x - e, y - e}, {x + e, y - e}, {x - e, y + e}, {x + e, y + e}});
      break;
    case TSymbol::BowTie:
      canvas.Polygon({{x - e, y + e}, {x - e, y - e}, {x + e, y + e}, {x + e, y - e}});
      break;
    case TSymbol::TriangleDown:
      canvas.Polygon({{x - e, y - e}, {x + e, y - e}, {x, y + e}});
      break;
  }
}

std::string FormatMean(float mean) {
  const double value = mean;
  std::string text;
  if (std::isnan(value)) {
    text = "NAN";
  } else if (std::isinf(value)) {
    text = value > 0 ? "INF" : "-INF";
  } else {
    // A single-precision value times ten is exact in double, so a half is
    // seen as a half and goes away from zero.
    const double tenths = std::floor(std::fabs(value) * 10 + 0.5);
    char buffer[64];
    if (tenths < 1e15) {
      const auto whole = static_cast<long long>(tenths);
      std::snprintf(buffer, sizeof buffer, "%s%lld.%lld", value < 0 && whole != 0 ? "-" : "", whole / 10, whole % 10);
    } else {
      // So large that a float holds no fraction: nothing to round.
      std::snprintf(buffer, sizeof buffer, "%.1f", value);
    }
    text = buffer;
  }
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

}  // namespace vorn
