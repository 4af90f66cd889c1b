#include "graphs/ChartCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/TextFields.h"

namespace vorn {

namespace {

enum class TWriting { Neutral, LeftToRight, RightToLeft };

// Hebrew, Arabic and the scripts between them, with their presentation forms,
// write right to left; other letters left to right; digits, blanks and
// punctuation take the direction of what stands around them.
TWriting WritingOf(char32_t c) {
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
    return TWriting::RightToLeft;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TWriting::LeftToRight;
  if (c >= 0x00C0 && !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x303F)) return TWriting::LeftToRight;
  return TWriting::Neutral;
}

// The dots that end a cut text. A right-to-left mark after them makes them
// part of a right-to-left run the cut falls in, so that they stand at its
// cut end, on its left.
std::string CutMark(TWriting lastStrong) {
  return lastStrong == TWriting::RightToLeft ? "...\u200F" : "...";
}

}  // namespace

std::string FitText(Canvas& c, const std::string& text, int width) {
  if (c.TextWidth(text) <= width) return text;
  std::string fitted;
  TWriting lastStrong = TWriting::Neutral;
  for (std::size_t at = 0; at < text.size();) {
    // A byte that is no UTF-8 is a character of its own, of no direction.
    std::size_t next = at;
    const std::optional<char32_t> codePoint = NextCodePoint(text, next);
    const std::size_t length = codePoint ? next - at : 1;
    std::string longer = fitted + text.substr(at, length);
    const TWriting writing = codePoint ? WritingOf(*codePoint) : TWriting::Neutral;
    const TWriting longerStrong = writing == TWriting::Neutral ? lastStrong : writing;
    if (c.TextWidth(longer + CutMark(longerStrong)) > width) break;
    fitted = std::move(longer);
    lastStrong = longerStrong;
    at += length;
  }
  return fitted + CutMark(lastStrong);
}

TPlotBox PlotBoxOf(const TSurface& surface, const TPlotFractions& plot) {
  return {Trunc(surface.W * plot.Left), Trunc(surface.W * plot.Right), Trunc(surface.H * plot.Top),
          Trunc(surface.H * plot.Bottom)};
}

void UseSymbolColours(Canvas& canvas, TSeries series, bool missing, bool highContrast) {
  if (!highContrast) {
    const TColor colour = missing ? clRed : series.Color;
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    return;
  }
  canvas.SetPenColor(series.Color);
  canvas.SetBrushColor(missing ? clWhite : series.Color);
  if (missing) canvas.SetPenWidth(std::max(2, canvas.Pen().Width));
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
    case TSymbol::Square:
      canvas.Polygon({{x - e, y - e}, {x + e, y - e}, {x + e, y + e}, {x - e, y + e}});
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
