// ScoresAccessible: the graph page as a screen reader reads it. The charts
// are drawn, not made of controls, so the paint box speaks for them: a short
// description of each chart shown, and the scores as a table (one row per
// series of the score table, then the norm range and the norm mean of each
// column of the score chart).
#pragma once

#include <string>
#include <vector>

#include "graphs/ChartCommon.h"

class QWidget;

namespace vorn {

struct TScoresText {
  std::vector<std::string> Columns;            // "Series", "GBL", ..., "Hears Well On Phone"
  std::vector<std::vector<std::string>> Rows;  // each as long as Columns
};

TScoresText ScoresText(const TChartInputs& inputs);
// One sentence per chart of the view shown (0: the scores view, 1: the items view).
std::string ChartDescription(const TChartInputs& inputs, int showItems);

// The paint box's accessible interface reads its inputs from `inputs` each
// time it is asked.
struct TScoresSource {
  virtual ~TScoresSource() = default;
  virtual TChartInputs ScoresInputs() const = 0;
  virtual int ShownView() const = 0;
};
void MakeScoresAccessible(QWidget* paintBox, const TScoresSource* source);

}  // namespace vorn
