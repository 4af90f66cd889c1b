// The item chart: each of the fifteen items on its own row under the four
// subscale headings, its norm range and mean, the value of each loaded
// comparison summary and the current patient's value.
#pragma once

#include "graphs/ChartCommon.h"

namespace vorn {

struct TItemChartValues {
  TPlotFractions Plot;
  double TextX;  // the row texts and footnotes
  int RowFontSize;
  int FootnoteFontSize;
  int NumeralFontSize;
  bool HalfSizeFromL;  // h: 0.4 of the height of "L" in 9-point Arial, else half the height of "X" in the numeral font
  int ComparisonHalfSize;  // 0: h
  int MeanCorner;          // 0: a circle (2h)
  bool ColouredBands;      // filled in colour without visible outline, else white outlined in black
  bool FrameFilled;        // white inside the outer frame
  TColor TextColor;
  const char* Footnotes[2];
};

extern const TItemChartValues ItemChartOnScreen;
extern const TItemChartValues ItemChartOnPaper;

// The item drawn at each display position (0-based item indices), and its row.
inline constexpr int ItemDisplayOrder[ItemCount] = {0, 2, 4, 5, 8, 9, 11, 13, 14, 1, 6, 10, 3, 7, 12};
inline constexpr int ItemDisplayRow[ItemCount] = {17, 16, 15, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0};
// The display position of item 14, whose norm depends on the omit-cost setting.
inline constexpr int CostItemDisplayPosition = 7;

struct TItemNorm {
  float Lower;
  float Upper;
  float Mean;
};
extern const TItemNorm ItemNorms[ItemCount];

// The text of row n (0..18) on the screen: an item's short wording or a
// subscale's heading.
const char* ItemChartRowText(int row);

// x of a scale value in hundredths (0..800 spans the plot); centre of row n (0..18).
int ItemChartX(const TSurface& surface, int hundredths);
int ItemChartRowY(const TSurface& surface, int row);
// Hundredths of a scale point of a value, as the chart places it.
int Hundredths(float value);

void DrawItemChart(const TSurface& surface, const TChartInputs& inputs);
void PaintItemChart(const TSurface& screen, const TChartInputs& inputs);
void PrintItemChart(const TSurface& paper, const TChartInputs& inputs);

}  // namespace vorn
