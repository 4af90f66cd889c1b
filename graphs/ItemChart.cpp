#include "graphs/ItemChart.h"

namespace vorn {
namespace {

// Rows 0..18 from the bottom up, as the screen words them.
const char* const RowTexts[19] = {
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
struct TRowWording {
  int Row;
  const char* Text;
};
const TRowWording PaperRowWordings[] = {
    {2, "4. Do people notice loss more when wearing h''aid"},
    {14, "6. Is haid worth the trouble"},
};

const char* RowText(int row, bool onPaper) {
  if (onPaper) {
    for (const TRowWording& wording : PaperRowWordings) {
      if (wording.Row == row) return wording.Text;
    }
  }
  return RowTexts[row];
}

const char* const FirstFootnote = "  * Item 14 is not displayed if \"omit cost item\" selected.";

bool IsHeadingRow(int row) {
  return row == 18 || row == 11 || row == 7 || row == 3;
}

}  // namespace

const char* ItemChartRowText(int row) {
  return RowText(row, false);
}

const TItemChartValues ItemChartOnScreen = {
    .Plot = {.Left = 0.5, .Right = 0.98, .Top = 0.04, .Bottom = 0.92},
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
    .Footnotes = {FirstFootnote, "  * Item 11 is not scored if patient hears well on telephone w/out aids."},
};

const TItemChartValues ItemChartOnPaper = {
    .Plot = {.Left = 0.45, .Right = 0.75, .Top = 0.65, .Bottom = 0.95},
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
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Right - box.Left, 0.00125);
  return Trunc(box.Left + hundredths * static_cast<double>(step));
}

int ItemChartRowY(const TSurface& surface, int row) {
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Bottom - box.Top, 1.0 / 19);
  return Trunc(box.Bottom - row * static_cast<double>(step)) - Trunc(step * 0.5);
}

int Hundredths(float value) {
  return Trunc(static_cast<double>(value) * 100);
}

namespace {

// What every step of one item chart drawing needs.
struct TItemChartDrawing {
  const TSurface& Surface;
  const TItemChartValues& V;
  Canvas& C;
  TPlotBox Box;
  int TextX;
};

// The half-size h of the norm marks and of the current patient's symbols.
int ItemMarkHalfSize(const TItemChartDrawing& d) {
  Canvas& c = d.C;
  if (d.V.HalfSizeFromL) {
    c.SetFont("Arial", 9, false);
    return Trunc(c.TextHeight("L") * 0.4);
  }
  c.SetFont("Arial", d.Surface.FontSize(d.V.NumeralFontSize), false);
  return Trunc(c.TextHeight("X") * 0.5);
}

// The outer frame, then one band per subscale group; the bands' borders pass
// through the centres of the heading rows.
void DrawItemFrameAndBands(const TItemChartDrawing& d) {
  Canvas& c = d.C;
  const TPlotBox& box = d.Box;
  c.SetPen(clBlack, 1);
  if (d.V.FrameFilled) {
    c.SetBrushColor(clWhite);
  } else {
    c.SetBrushStyle(TBrushStyle::bsClear);
  }
  c.Rectangle(box.Left, box.Top, box.Right + 1, box.Bottom + 1);

  const int bandEdges[5] = {box.Top + 1, ItemChartRowY(d.Surface, 11), ItemChartRowY(d.Surface, 7),
                            ItemChartRowY(d.Surface, 3), box.Bottom};
  const TColor bandColours[4] = {clPaleYellow, clSkyBlue, clPaleYellow, clSkyBlue};
  for (int band = 0; band < 4; ++band) {
    const TColor colour = d.V.ColouredBands ? bandColours[band] : clWhite;
    c.SetPen(d.V.ColouredBands ? colour : clBlack, 1);
    c.SetBrushColor(colour);
    c.Rectangle(box.Left + 1, bandEdges[band], box.Right, bandEdges[band + 1]);
  }
}

// The row texts from the top row down, headings in bold, and the two
// footnotes under the plot.
void DrawItemRowTexts(const TItemChartDrawing& d) {
  Canvas& c = d.C;
  c.SetPenColor(clBlack);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFontColor(d.V.TextColor);
  for (int row = 18; row >= 0; --row) {
    c.SetFont("Arial", d.Surface.FontSize(d.V.RowFontSize), IsHeadingRow(row));
    c.TextOut(d.TextX, ItemChartRowY(d.Surface, row) - Trunc(c.TextHeight("X") * 0.5),
              RowText(row, d.Surface.OnPaper()));
  }
  c.SetFont("Arial", d.Surface.FontSize(d.V.FootnoteFontSize), false);
  c.TextOut(d.TextX, d.Box.Bottom + Trunc(c.TextHeight("X") * 0.3), d.V.Footnotes[0]);
  c.TextOut(d.TextX, d.Box.Bottom + Trunc(c.TextHeight("X") * 1.3), d.V.Footnotes[1]);
}

// A dotted rule and a numeral under it at each scale point, and a dotted rule
// through every item row.
void DrawItemGrid(const TItemChartDrawing& d) {
  Canvas& c = d.C;
  const TPlotBox& box = d.Box;
  c.SetFont("Arial", d.Surface.FontSize(d.V.NumeralFontSize), false);
  c.SetPen(clSilver, 1, TPenStyle::psDot);
  for (int k = 1; k <= 7; ++k) {
    const int x = ItemChartX(d.Surface, 100 * k);
    c.MoveTo(x, box.Top);
    c.LineTo(x, box.Bottom);
    const std::string numeral = std::to_string(k);
    c.TextOut(x - Trunc(c.TextWidth(numeral) * 0.3), box.Bottom + Trunc(c.TextHeight("X") * 0.2), numeral);
  }
  for (int row = 0; row <= 18; ++row) {
    if (IsHeadingRow(row)) continue;
    c.MoveTo(box.Left, ItemChartRowY(d.Surface, row));
    c.LineTo(box.Right, ItemChartRowY(d.Surface, row));
  }
  c.SetPen(clBlack, 1);
}

// Each item's norm range as a band and its norm mean as a disc; the cost
// item's only when `costNormShown`.
void DrawItemNorms(const TItemChartDrawing& d, bool costNormShown, int h) {
  const auto normShown = [&](int p) { return p != CostItemDisplayPosition || costNormShown; };
  Canvas& c = d.C;
  c.SetBrushColor(clSilver);
  for (int p = 0; p < ItemCount; ++p) {
    if (!normShown(p)) continue;
    const TItemNorm& norm = ItemNorms[ItemDisplayOrder[p]];
    const int y = ItemChartRowY(d.Surface, ItemDisplayRow[p]);
    c.FillRect(ItemChartX(d.Surface, Hundredths(norm.Lower)), y - h, ItemChartX(d.Surface, Hundredths(norm.Upper)),
               y + h);
  }
  c.SetBrushColor(clBlack);
  const int corner = d.V.MeanCorner ? d.V.MeanCorner : 2 * h;
  for (int p = 0; p < ItemCount; ++p) {
    if (!normShown(p)) continue;
    const int x = ItemChartX(d.Surface, Hundredths(ItemNorms[ItemDisplayOrder[p]].Mean));
    const int y = ItemChartRowY(d.Surface, ItemDisplayRow[p]);
    c.RoundRect(x - h, y - h, x + h, y + h, corner, corner);
  }
}

// One series' symbol on every item row, the cost item's only when
// `costRowShown`; marked where the item is missing or unscored.
void DrawItemSeries(const TItemChartDrawing& d, const float (&values)[ItemCount], TSeries series, int halfSize,
                    bool costRowShown, bool highContrast) {
  Canvas& c = d.C;
  const int penWidth = c.Pen().Width;
  for (int p = 0; p < ItemCount; ++p) {
    if (p == CostItemDisplayPosition && !costRowShown) continue;
    const float value = values[ItemDisplayOrder[p]];
    c.SetPenWidth(penWidth);
    UseSymbolColours(c, series, !(value > 0), highContrast);
    DrawSymbol(c, series.Symbol, ItemChartX(d.Surface, Hundredths(value)), ItemChartRowY(d.Surface, ItemDisplayRow[p]),
               halfSize);
  }
}

}  // namespace

void DrawItemChart(const TSurface& surface, const TChartInputs& inputs) {
  const TItemChartValues& v = ValuesFor(surface);
  const TItemChartDrawing drawing{surface, v, surface.C, PlotBoxOf(surface, v.Plot), Trunc(surface.W * v.TextX)};
  const TClientRecord& record = inputs.Record;
  const TComparisonStore& store = inputs.Store;

  const int h = ItemMarkHalfSize(drawing);
  DrawItemFrameAndBands(drawing);
  DrawItemRowTexts(drawing);
  DrawItemGrid(drawing);

  // Item 14 is not scored when the cost item is omitted, so its row stays
  // empty for every series. Its norm depends on that setting, so when a
  // summary was scored under the other setting its norm marks are left out.
  const bool costRowShown = record.OmitCostItem != 1;
  DrawItemNorms(drawing, costRowShown && inputs.CostSettingMismatch == 0, h);
  const int e = v.ComparisonHalfSize ? v.ComparisonHalfSize : h;
  for (int s = 0; s < ComparisonSlots && s < store.ImportCount; ++s) {
    DrawItemSeries(drawing, store.Slots[s].ItemScores, SlotSeriesFor(s, inputs.HighContrast), e, costRowShown,
                   inputs.HighContrast);
  }
  DrawItemSeries(drawing, record.ItemScores, CurrentSeriesFor(inputs.HighContrast), h, costRowShown,
                 inputs.HighContrast);
}

void PaintItemChart(const TSurface& screen, const TChartInputs& inputs) {
  DrawItemChart(screen, inputs);
}
void PrintItemChart(const TSurface& paper, const TChartInputs& inputs) {
  DrawItemChart(paper, inputs);
}

}  // namespace vorn
