// What every chart shares: its inputs, the series' colours and symbols, and
// the number format of the score table.
#pragma once

#include <cstdint>
#include <string>

#include "core/ClientRecord.h"
#include "graphs/Comparisons.h"
#include "platform/Canvas.h"

namespace vorn {

// What a chart reads. CostSettingMismatch is the flag of its surface (the
// graph page's on screen, the report's on paper), worked out by the caller
// with CostSettingMismatchOf before the charts draw.
struct TChartInputs {
  const TClientRecord& Record;
  const TComparisonStore& Store;
  std::string CurrentFileName;  // UTF-8; empty while the record has no file
  std::uint8_t CostSettingMismatch;
  // The charts' high-contrast look (a setting of the View menu).
  bool HighContrast = false;
};

// A chart's plot edges as fractions of its surface's W and H.
struct TPlotFractions {
  double Left, Right, Top, Bottom;
};

// The plot edges on a surface, each truncated from its fraction.
struct TPlotBox {
  int Left, Right, Top, Bottom;
};
TPlotBox PlotBoxOf(const TSurface& surface, const TPlotFractions& plot);

enum class TSymbol { Diamond, Hourglass, BowTie, TriangleDown, Square };

struct TSeries {
  TColor Color;
  TSymbol Symbol;
};

// The colour and symbol belong to the slot, not to the order of import.
inline constexpr TSeries SlotSeries[ComparisonSlots] = {
    {clGreen, TSymbol::Diamond}, {clFuchsia, TSymbol::Hourglass}, {clPurple, TSymbol::BowTie}};
inline constexpr TSeries CurrentSeries = {clBlue, TSymbol::TriangleDown};

// With high contrast the same symbols in dark colours: each at least 3:1
// from the silver norm bands and the plots' light fills, and all four apart
// from one another and from the black norm discs under protanopia,
// deuteranopia and tritanopia as in full colour vision.
inline constexpr TSeries HighContrastSlotSeries[ComparisonSlots] = {
    {0x006600, TSymbol::Diamond}, {0x6600BB, TSymbol::Hourglass}, {0xBB4488, TSymbol::BowTie}};
inline constexpr TSeries HighContrastCurrentSeries = {0xFF1144, TSymbol::TriangleDown};

inline TSeries CurrentSeriesFor(bool highContrast) {
  return highContrast ? HighContrastCurrentSeries : CurrentSeries;
}
inline TSeries SlotSeriesFor(int slot, bool highContrast) {
  return highContrast ? HighContrastSlotSeries[slot] : SlotSeries[slot];
}

// The pen and brush of a series' symbol. A score or item with missing answers
// is red; with high contrast it is hollow instead, its outline the series'
// colour, so that colour alone tells nothing.
void UseSymbolColours(Canvas& canvas, TSeries series, bool missing, bool highContrast);

// One filled polygon around (x, y) with half-size e, in the pen and brush in
// force; the hourglass and the bow tie fill as two triangles meeting at (x, y).
void DrawSymbol(Canvas& canvas, TSymbol symbol, int x, int y, int e);

// A text cut at a whole character so that it fits `width`, ending in "..."
// where it was cut; a text that fits stays as it is. Where the cut falls in
// right-to-left writing, the dots stay on that writing's side, at the cut.
std::string FitText(Canvas& c, const std::string& text, int width);

// A mean as "%3.1f" shows it: one decimal, halves rounded away from zero
// (4.25 gives "4.3"), at least three characters wide.
std::string FormatMean(float mean);

}  // namespace vorn
