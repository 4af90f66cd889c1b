// The response-pattern chart: the patient's fifteen raw answers as a line over
// the items, "R" marking the reversed items and "X" the others.
#pragma once

#include "graphs/ChartCommon.h"

namespace vorn {

struct TResponsePatternValues {
  TPlotFractions Plot;
  int FrameMargin;  // above and below the plot, in device units; 0: 0.6 of the height of "N"
  TColor FrameFill;
  int TitleFontSize;  // bold; the turned caption has this size too
  int AxisFontSize;
  int MarkerFontSize;     // bold
  bool MarkerBackground;  // a marker's cell hides the line under it
};

extern const TResponsePatternValues ResponsePatternOnScreen;
extern const TResponsePatternValues ResponsePatternOnPaper;

// Centre of the column of item n (1..15), and height of level k (0..7).
int PatternColumnX(const TSurface& surface, int n);
int PatternLevelY(const TSurface& surface, int k);
// 0 for no answer (blank or "N"), otherwise the letter's code minus 64 ("A" 1 .. "G" 7).
int AnswerLevel(char answer);

void DrawResponsePattern(const TSurface& surface, const TChartInputs& inputs);
void PaintResponsePattern(const TSurface& screen, const TChartInputs& inputs);
void PrintResponsePattern(const TSurface& paper, const TChartInputs& inputs);

}  // namespace vorn
