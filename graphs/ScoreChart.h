// The score chart: the global score and the four subscale scores on the
// seven-point scale, each against its norm band (20th to 80th percentile) and
// norm mean, with the profile of each loaded comparison summary and of the
// current record. One drawing over a surface; the values that differ between
// screen and paper are in TScoreChartValues.
#pragma once

#include <cstdint>

#include "core/ClientRecord.h"
#include "core/Norms.h"
#include "graphs/ChartCommon.h"

namespace vorn {

struct TScoreChartValues {
  TPlotFractions Plot;
  TColor PlotFill;
  int AxisFontSize;
  bool AxisFontBold;
  int TitleFontSize;  // bold; the turned caption has this size too
  double TitleRaise;  // the title sits this many of its own heights above the plot
  int CaptionFontSize;
  double CaptionLine1, CaptionLine2;  // below the plot, in heights of "X"
  bool HalfSizeFromTitleJ;            // e: the width of "J" in the title font, else half the height of "X"
  int NormCorner;                     // corner of the norm disc; 0: a circle (2e)
  int ComparisonLineWidth;
  int CurrentLineWidth;
  int SymbolPenWidth;
};

extern const TScoreChartValues ScoreChartOnScreen;
extern const TScoreChartValues ScoreChartOnPaper;

// The two lines of each column's caption under the chart, in block order.
extern const char* const ScoreColumnCaptions[ScoreBlockCount][2];

// Centre of column n (1..5) and height of t tenths of a scale point (0..70).
int ScoreChartX(const TSurface& surface, int n);
int ScoreChartY(const TSurface& surface, int t);

// Tenths of a scale point of a score or norm, as the chart places it.
int Tenths(float value);

void DrawScoreChart(const TSurface& surface, const TChartInputs& inputs);
void PaintScoreChart(const TSurface& screen, const TChartInputs& inputs);
void PrintScoreChart(const TSurface& paper, const TChartInputs& inputs);

// The printed chart's legend box: a band sample and a disc sample with their texts.
void PrintNormLegend(const TSurface& paper);

}  // namespace vorn
