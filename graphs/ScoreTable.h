// The score table: one row for the current record and one per loaded
// comparison summary, with the five means, the two scoring settings and the
// series' symbol, which makes the table the key to the charts.
#pragma once

#include "graphs/ChartCommon.h"

namespace vorn {

struct TScoreTableValues {
  double Left, Right, Top;  // fractions of W and H
  int FontSize;
  TColor CellFill;
  double Rules[4][2];       // column rules as pairs of fractions of the table width
  double HeaderCentres[8];  // "Filename", "GBL", "PE", "SC", "NF", "PI", "Cost", "Hears Well"
  double ValueCentres[7];   // the five means, the cost mark, the hears-well mark
};

extern const TScoreTableValues ScoreTableOnScreen;
extern const TScoreTableValues ScoreTableOnPaper;

// The label of the current record's row.
std::string CurrentRowLabel(const TClientRecord& record, const std::string& currentFileName);

// Where a series' cell lies in the table on `surface`: row 0 is the current
// record's, 1.. the summaries'; column 0 the label, 1..5 the five means, 6
// and 7 the two settings' marks. Sets the table's font on the canvas.
TRect ScoreTableCell(const TSurface& surface, int row, int column);

// Drawn after the score chart, whose font weight and colour it keeps.
void DrawScoreTable(const TSurface& surface, const TChartInputs& inputs);
void PaintScoreTable(const TSurface& screen, const TChartInputs& inputs);
void PrintScoreTable(const TSurface& paper, const TChartInputs& inputs);

}  // namespace vorn
