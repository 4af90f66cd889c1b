// ScoresAccessible: the graph page as a screen reader reads it. The charts
// are drawn, not made of controls, so the paint box speaks for them: a short
// description of each chart shown, and the values of the view shown as a
// table with a caption, column headers and each cell's place on the chart.
#pragma once

#include <string>
#include <vector>

#include "graphs/ChartCommon.h"

class QWidget;

namespace vorn {

// A chart's values as a table: what the view shows, cell by cell.
struct TChartTable {
  std::string Caption;
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;  // each as long as Columns
};

// The scores view: one row per series of the score table, then the norm
// range and the norm mean of each column of the score chart.
TChartTable ScoresText(const TChartInputs& inputs);
// The items view: one row per item in the chart's order, with every series'
// value and the item's norm range and mean.
TChartTable ItemsText(const TChartInputs& inputs);
// The table of the view shown (0: the scores view, 1: the items view).
TChartTable ChartTable(const TChartInputs& inputs, int showItems);
// Where cell (row, column) of that table is drawn on `screen`.
TRect ChartCellPlace(const TSurface& screen, const TChartInputs& inputs, int showItems, int row, int column);

// One sentence per chart of the view shown.
std::string ChartDescription(const TChartInputs& inputs, int showItems);

// What the paint box's accessible interface reads, each time it is asked.
struct TScoresSource {
  virtual ~TScoresSource() = default;
  virtual TChartInputs ScoresInputs() const = 0;
  virtual int ShownView() const = 0;
  // Where a cell of the view's table lies in the paint box.
  virtual TRect CellPlace(int row, int column) const = 0;
  // The cell the keyboard is on, as row * 64 + column.
  virtual int CurrentCell() const = 0;
};
void MakeScoresAccessible(QWidget* paintBox, const TScoresSource* source);
// Tells assistive technology that the keyboard moved to `cell` of the paint
// box's table (row * 64 + column).
void AnnounceCurrentCell(QWidget* paintBox, int cell);

}  // namespace vorn
