#include "graphs/ItemChart.h"

namespace vorn {
namespace {

const char* const ScreenRowTexts[19] = {
    "13. Does h'aid make you seem less capable",
    "8. Content with appearance of h'aid",
    "4. Do people notice loss more when wearing h'aid",
    "Personal Image",
    "**11. How helpful is h'aid on telephone",
    "7. Bothered by feedback when turn h'aid up",
    "2. Frustrated hearing sounds you don't want",
    "Negative Features",
    "15. How dependable is h'aid",
    "*14. Does h'aid cost seem reasonable",
    "12. Competence of dispenser",
    "Service and Cost",
    "10. How natural sounding is h'aid",
    "9. Does h'aid improve your self confidence",
    "6. Is h'aid worth the trouble",
    "5. Reduce how often you ask people to repeat",
    "3. Was getting h'aid in your best interests",
    "1. Understand people you speak with most",
    "Positive Effect",
};

// The printed page words two rows its own way.
const char* const PaperRowTexts[19] = {
    "13. Does h'aid make you seem less capable",
    "8. Content with appearance of h'aid",
    "4. Do people notice loss more when wearing h''aid",
    "Personal Image",
    "**11. How helpful is h'aid on telephone",
    "7. Bothered by feedback when turn h'aid up",
    "2. Frustrated hearing sounds you don't want",
    "Negative Features",
    "15. How dependable is h'aid",
    "*14. Does h'aid cost seem reasonable",
    "12. Competence of dispenser",
    "Service and Cost",
    "10. How natural sounding is h'aid",
    "9. Does h'aid improve your self confidence",
    "6. Is haid worth the trouble",
    "5. Reduce how often you ask people to repeat",
    "3. Was getting h'aid in your best interests",
    "1. Understand people you speak with most",
    "Positive Effect",
};

const char* const FirstFootnote = "  * Item 14 is not displayed if \"omit cost item\" selected.";

bool IsHeadingRow(int row) {
  return row == 18 || row == 11 || row == 7 || row == 3;
}

}  // namespace

const TItemChartValues ItemChartOnScreen = {
    .Left = 0.5,
    .Right = 0.98,
    .Top = 0.04,
    .Bottom = 0.92,
    .TextX = 0.02,
    .RowFontSize = 8,
    .FootnoteFontSize = 6,
    .NumeralFontSize = 8,
    .HalfSizeFromL = false,
    .ComparisonHalfSize = 5,
    .MeanCorner = 10,
    .ColouredBands = true,
    .FrameFilled = true,
    .TextColor = clWindowText,
    .RowTexts = ScreenRowTexts,
    .Footnotes = {FirstFootnote, "  * Item 11 is not scored if patient hears well on telephone w/out aids."},
};

const TItemChartValues ItemChartOnPaper = {
    .Left = 0.45,
    .Right = 0.75,
    .Top = 0.65,
    .Bottom = 0.95,
    .TextX = 0.08,
    .RowFontSize = 9,
    .FootnoteFontSize = 7,
    .NumeralFontSize = 8,
    .HalfSizeFromL = true,
    .ComparisonHalfSize = 0,
    .MeanCorner = 0,
    .ColouredBands = false,
    .FrameFilled = false,
    .TextColor = clBlack,
    .RowTexts = PaperRowTexts,
    .Footnotes = {FirstFootnote, "  ** Item 11 is not scored if patient hears well on telephone w/out aids."},
};

const TItemNorm ItemNorms[ItemCount] = {
    {4.0f, 6.0f, 4.96f}, {2.0f, 5.0f, 3.53f}, {5.0f, 7.0f, 5.68f}, {4.0f, 7.0f, 5.5f},  {3.0f, 6.0f, 4.64f},
    {4.0f, 7.0f, 5.56f}, {2.0f, 6.0f, 4.17f}, {4.0f, 6.0f, 4.91f}, {2.0f, 6.0f, 4.18f}, {3.0f, 6.0f, 4.36f},
    {1.0f, 5.0f, 3.05f}, {5.0f, 7.0f, 6.04f}, {6.0f, 7.0f, 6.4f},  {2.0f, 5.0f, 3.37f}, {3.0f, 6.0f, 4.78f},
};

namespace {
const TItemChartValues& ValuesFor(const TSurface& surface) {
  return surface.OnPaper() ? ItemChartOnPaper : ItemChartOnScreen;
}
}  // namespace

int ItemChartX(const TSurface& surface, int hundredths) {
  const TItemChartValues& v = ValuesFor(surface);
  const int left = Trunc(surface.W * v.Left);
  const int right = Trunc(surface.W * v.Right);
  const float step = SingleStep(right - left, 0.00125);
  return Trunc(left + hundredths * static_cast<double>(step));
}

int ItemChartRowY(const TSurface& surface, int row) {
  const TItemChartValues& v = ValuesFor(surface);
  const int top = Trunc(surface.H * v.Top);
  const int bottom = Trunc(surface.H * v.Bottom);
  const float step = SingleStep(bottom - top, 1.0 / 19);
  return Trunc(bottom - row * static_cast<double>(step)) - Trunc(step * 0.5);
}

int Hundredths(float value) {
  return Trunc(static_cast<double>(value) * 100);
}

void DrawItemChart(const TSurface& surface, const TChartInputs& inputs) {
  const TItemChartValues& v = ValuesFor(surface);
  Canvas& c = surface.C;
  const TClientRecord& record = inputs.Record;
  const TComparisonStore& store = inputs.Store;

  inputs.CostSettingMismatch = CostSettingMismatchOf(store, record);

  const int left = Trunc(surface.W * v.Left);
  const int right = Trunc(surface.W * v.Right);
  const int top = Trunc(surface.H * v.Top);
  const int bottom = Trunc(surface.H * v.Bottom);
  const int textX = Trunc(surface.W * v.TextX);

  int h;
  if (v.HalfSizeFromL) {
    c.SetFont("Arial", 9, false);
    h = Trunc(c.TextHeight("L") * 0.4);
  } else {
    c.SetFont("Arial", surface.FontSize(v.NumeralFontSize), false);
    h = Trunc(c.TextHeight("X") * 0.5);
  }
  const int e = v.ComparisonHalfSize ? v.ComparisonHalfSize : h;

  c.SetPen(clBlack, 1);
  if (v.FrameFilled) {
    c.SetBrushColor(clWhite);
  } else {
    c.SetBrushStyle(TBrushStyle::bsClear);
  }
  c.Rectangle(left, top, right + 1, bottom + 1);

  // The group bands' borders pass through the centres of the heading rows.
  const int bandEdges[5] = {top + 1, ItemChartRowY(surface, 11), ItemChartRowY(surface, 7), ItemChartRowY(surface, 3),
                            bottom};
  const TColor bandColours[4] = {clPaleYellow, clSkyBlue, clPaleYellow, clSkyBlue};
  for (int band = 0; band < 4; ++band) {
    const TColor colour = v.ColouredBands ? bandColours[band] : clWhite;
    c.SetPen(v.ColouredBands ? colour : clBlack, 1);
    c.SetBrushColor(colour);
    c.Rectangle(left + 1, bandEdges[band], right, bandEdges[band + 1]);
  }

  c.SetPenColor(clBlack);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFontColor(v.TextColor);
  for (int row = 18; row >= 0; --row) {
    c.SetFont("Arial", surface.FontSize(v.RowFontSize), IsHeadingRow(row));
    c.TextOut(textX, ItemChartRowY(surface, row) - Trunc(c.TextHeight("X") * 0.5), v.RowTexts[row]);
  }

  c.SetFont("Arial", surface.FontSize(v.FootnoteFontSize), false);
  c.TextOut(textX, bottom + Trunc(c.TextHeight("X") * 0.3), v.Footnotes[0]);
  c.TextOut(textX, bottom + Trunc(c.TextHeight("X") * 1.3), v.Footnotes[1]);
  c.SetFont("Arial", surface.FontSize(v.NumeralFontSize), false);

  c.SetPen(clSilver, 1, TPenStyle::psDot);
  for (int k = 1; k <= 7; ++k) {
    const int x = ItemChartX(surface, 100 * k);
    c.MoveTo(x, top);
    c.LineTo(x, bottom);
    const std::string numeral = std::to_string(k);
    c.TextOut(x - Trunc(c.TextWidth(numeral) * 0.3), bottom + Trunc(c.TextHeight("X") * 0.2), numeral);
  }
  for (int row = 0; row <= 18; ++row) {
    if (IsHeadingRow(row)) continue;
    c.MoveTo(left, ItemChartRowY(surface, row));
    c.LineTo(right, ItemChartRowY(surface, row));
  }
  c.SetPen(clBlack, 1);

  // Item 14 is not scored when the cost item is omitted, so its row stays
  // empty for every series. Its norm depends on that setting, so when a
  // summary was scored under the other setting its norm marks are left out.
  const bool costRowEmpty = record.OmitCostItem == 1;
  const auto normShown = [&](int d) {
    return d != CostItemDisplayPosition || (!costRowEmpty && inputs.CostSettingMismatch == 0);
  };
  const auto seriesShown = [&](int d) { return d != CostItemDisplayPosition || !costRowEmpty; };

  c.SetBrushColor(clSilver);
  for (int d = 0; d < ItemCount; ++d) {
    if (!normShown(d)) continue;
    const TItemNorm& norm = ItemNorms[ItemDisplayOrder[d]];
    const int y = ItemChartRowY(surface, ItemDisplayRow[d]);
    c.FillRect(ItemChartX(surface, Hundredths(norm.Lower)), y - h, ItemChartX(surface, Hundredths(norm.Upper)), y + h);
  }
  c.SetBrushColor(clBlack);
  const int corner = v.MeanCorner ? v.MeanCorner : 2 * h;
  for (int d = 0; d < ItemCount; ++d) {
    if (!normShown(d)) continue;
    const int x = ItemChartX(surface, Hundredths(ItemNorms[ItemDisplayOrder[d]].Mean));
    const int y = ItemChartRowY(surface, ItemDisplayRow[d]);
    c.RoundRect(x - h, y - h, x + h, y + h, corner, corner);
  }

  const auto drawSeries = [&](const float(&values)[ItemCount], TSeries series, int halfSize) {
    for (int d = 0; d < ItemCount; ++d) {
      if (!seriesShown(d)) continue;
      const float value = values[ItemDisplayOrder[d]];
      const TColor colour = value > 0 ? series.Color : clRed;  // missing or unscored
      c.SetPenColor(colour);
      c.SetBrushColor(colour);
      DrawSymbol(c, series.Symbol, ItemChartX(surface, Hundredths(value)), ItemChartRowY(surface, ItemDisplayRow[d]),
                 halfSize);
    }
  };
  for (int s = 0; s < ComparisonSlots && s < store.ImportCount; ++s) {
    drawSeries(store.Slots[s].ItemScores, SlotSeries[s], e);
  }
  drawSeries(record.ItemScores, CurrentSeries, h);
}

void PaintItemChart(const TSurface& screen, const TChartInputs& inputs) {
  DrawItemChart(screen, inputs);
}
void PrintItemChart(const TSurface& paper, const TChartInputs& inputs) {
  DrawItemChart(paper, inputs);
}

}  // namespace vorn
