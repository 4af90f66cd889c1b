#include "graphs/ScoreTable.h"

#include <algorithm>

#include "core/TextFields.h"

namespace vorn {

const TScoreTableValues ScoreTableOnScreen = {
    .Left = 0.01,
    .Right = 0.99,
    .Top = 0.68,
    .FontSize = 8,
    .CellFill = 0xBFD0EF,
    .Rules = {{0.45, 0.52}, {0.59, 0.66}, {0.73, 0.80}, {0.80, 0.88}},
    .HeaderCentres = {0.145, 0.485, 0.555, 0.625, 0.695, 0.765, 0.84, 0.94},
    .ValueCentres = {0.495, 0.565, 0.635, 0.705, 0.775, 0.845, 0.935},
};

const TScoreTableValues ScoreTableOnPaper = {
    .Left = 0.03,
    .Right = 0.68,
    .Top = 0.51,
    .FontSize = 10,
    .CellFill = clWhite,
    .Rules = {{0.41, 0.48}, {0.55, 0.62}, {0.69, 0.76}, {0.76, 0.86}},
    .HeaderCentres = {0.145, 0.445, 0.515, 0.585, 0.655, 0.725, 0.81, 0.93},
    .ValueCentres = {0.445, 0.515, 0.585, 0.655, 0.725, 0.81, 0.925},
};

std::string CurrentRowLabel(const TClientRecord& record, const std::string& currentFileName) {
  if (record.LastName[0] == 0) return "Current file";
  return WithoutFirst(currentFileName + " - " + ReadTextFieldUtf8(record.TestDate), ".VRN");
}

void DrawScoreTable(const TSurface& surface, const TChartInputs& inputs) {
  const TScoreTableValues& v = surface.OnPaper() ? ScoreTableOnPaper : ScoreTableOnScreen;
  Canvas& c = surface.C;
  const TClientRecord& record = inputs.Record;
  const TComparisonStore& store = inputs.Store;
  const int loaded = std::min(std::max(store.ImportCount, 0), ComparisonSlots);

  const int lt = Trunc(surface.W * v.Left);
  const int rt = Trunc(surface.W * v.Right);
  const int tt = Trunc(surface.H * v.Top);
  const int tw = rt - lt;
  const auto at = [&](double fraction) { return lt + Trunc(tw * fraction); };
  const auto centred = [&](double fraction, std::string_view text) {
    return at(fraction) - Trunc(c.TextWidth(text) * 0.5);
  };

  c.SetFontName("Arial");
  c.SetFontSize(surface.FontSize(v.FontSize));
  const int rowH = Trunc(c.TextHeight("X") * 1.2);
  const int hN = c.TextHeight("N");
  const int s = Trunc(hN * 0.4);
  const int xs = at(0.035);

  // Frame and column rules: two header rows, the current row, one row per summary.
  c.SetBrushColor(v.CellFill);
  c.SetPen(clBlack, 1);
  const int bt = tt + (3 + loaded) * rowH;
  c.Rectangle(lt, tt, rt + 1, bt + 1);
  for (const auto& rule : v.Rules) c.Rectangle(at(rule[0]), tt, at(rule[1]) + 1, bt + 1);

  // Headers on the cell fill.
  const char* const headers[6] = {"Filename", "GBL", "PE", "SC", "NF", "PI"};
  for (int i = 0; i < 6; ++i) c.TextOut(centred(v.HeaderCentres[i], headers[i]), tt + Trunc(hN * 0.6), headers[i]);
  c.TextOut(centred(v.HeaderCentres[6], "Cost"), tt + Trunc(hN * 0.2), "Cost");
  c.TextOut(centred(v.HeaderCentres[7], "Hears Well"), tt + Trunc(hN * 0.2), "Hears Well");
  c.TextOut(centred(v.HeaderCentres[6], "Omitted"), tt + Trunc(hN * 1.2), "Omitted");
  c.TextOut(centred(v.HeaderCentres[7], "On Phone"), tt + Trunc(hN * 1.2), "On Phone");

  // The means, red where the block has missing answers, and the settings' marks.
  const auto rowValues = [&](int yr, const TScoreBlock(&scores)[ScoreBlockCount], std::int32_t omitCost,
                             std::int32_t hearsWell) {
    const int y = yr + Trunc(hN * 0.1);
    for (int j = 0; j < ScoreBlockCount; ++j) {
      c.SetFontColor(scores[j].Missing > 0 ? clRed : clBlack);
      const std::string mean = FormatMean(scores[j].Mean);
      c.TextOut(centred(v.ValueCentres[j], mean), y, mean);
    }
    c.SetFontColor(clBlack);
    if (omitCost == 1) c.TextOut(centred(v.ValueCentres[5], "X"), y, "X");
    if (hearsWell == 1) c.TextOut(centred(v.ValueCentres[6], "X"), y, "X");
  };

  int yr = tt + 2 * rowH;
  c.MoveTo(lt, yr);
  c.LineTo(rt, yr);
  c.SetPenColor(CurrentSeries.Color);
  c.SetBrushColor(CurrentSeries.Color);
  DrawSymbol(c, CurrentSeries.Symbol, xs, Trunc(tt + 2.5 * rowH), s);
  c.SetPenColor(clBlack);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.TextOut(at(0.07), yr + Trunc(hN * 0.1), CurrentRowLabel(record, inputs.CurrentFileName));
  rowValues(yr, record.Scores, record.OmitCostItem, record.HearsWell);

  for (int i = 0; i < loaded; ++i) {
    const TComparisonSummary& summary = store.Slots[i];
    yr = tt + (3 + i) * rowH;
    c.SetPenColor(clBlack);
    c.MoveTo(lt, yr);
    c.LineTo(rt, yr);
    c.SetPenColor(SlotSeries[i].Color);
    c.SetBrushColor(SlotSeries[i].Color);
    DrawSymbol(c, SlotSeries[i].Symbol, xs, Trunc(tt + (i + 3.5) * rowH), s);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.TextOut(at(0.07), yr + Trunc(hN * 0.1), summary.FileName + " - " + ReadTextFieldUtf8(summary.TestDate));
    rowValues(yr, summary.Scores, summary.OmitCostItem, summary.HearsWell);
  }

  c.SetBrushStyle(TBrushStyle::bsClear);

  bool missing = record.Scores[GlobalBlock].Missing > 0;
  for (int i = 0; i < loaded; ++i) missing = missing || store.Slots[i].Scores[GlobalBlock].Missing > 0;
  if (missing) {
    c.SetFontColor(clRed);
    c.TextOut(lt, tt - Trunc(c.TextHeight("X") * 1.2), "Red symbols indicate missing data.");
    c.SetFontColor(clBlack);
  }
}

void PaintScoreTable(const TSurface& screen, const TChartInputs& inputs) {
  DrawScoreTable(screen, inputs);
}
void PrintScoreTable(const TSurface& paper, const TChartInputs& inputs) {
  DrawScoreTable(paper, inputs);
}

}  // namespace vorn
