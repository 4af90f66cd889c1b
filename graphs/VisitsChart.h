// The visits chart: one patient's global score and four subscale scores
// across the visits found in a folder, time running to the right and spaced
// by the visits' dates, each score against its norm band as the score chart
// draws it. Visits whose date cannot be read stand apart at the right. One
// drawing over a surface, for the window's visits page and its printed page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Visits.h"
#include "graphs/ChartCommon.h"
#include "graphs/ScoresAccessible.h"

namespace vorn {

struct TVisitsChartInputs {
  const std::vector<TVisit>& Visits;  // in the order of OrderVisits
  // The norms follow the setting of the patient's record (the one on screen).
  std::int32_t OmitCostItem = 0;
  bool HighContrast = false;
};

void DrawVisitsChart(const TSurface& surface, const TRect& area, const TVisitsChartInputs& inputs);

// The visits as a table: one row per visit in order, with its test date,
// its file (or "now" for the record on screen), its five scores and the
// change of each from the first visit.
TChartTable VisitsTable(const std::vector<TVisit>& visits);

// The line the page shows when there is nothing to follow over time; empty
// when there are two visits or more.
std::string VisitsNote(const std::vector<TVisit>& visits);

}  // namespace vorn
