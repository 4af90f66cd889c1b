/*
 * Draws the score table on screen or paper from one routine, with the differing positions, font
 * size and fill taken from two sets of fractions. DrawScoreTable sets the font and measures it,
 * fills the frame, then writes headers, the current record's row, the loaded summaries' rows and
 * last the note on missing data. Frame and texts share one geometry, so the filling steps must
 * come before the texts. ScoreTableCell rebuilds that geometry so that callers can find a cell
 * without drawing.
 */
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

// The paper's rules for the means stand 0.04 further left than the screen's, so the label column
// is narrower as a fraction of the table's width.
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

// A record without a last name gets the fixed label, whatever its file name and date. The
// accessible tables use this function too, so both name the row alike.
std::string CurrentRowLabel(const TClientRecord& record, const std::string& currentFileName) {
  if (record.LastName[0] == 0) return "Current file";
  return WithoutFirst(currentFileName + " - " + ReadTextFieldUtf8(record.TestDate), ".VRN");
}

namespace {

// The table's geometry on one surface, in the font of its texts.
struct TScoreTableDrawing {
  // Both references are borrowed, so a drawing must not outlive its surface's canvas.
  // ScoreTableDrawing fills this struct by position, so the order of the fields matters.
  const TScoreTableValues& V;
  Canvas& C;
  int Left, Right, Top;
  // Truncated once here, so that rows add up without drift: a text height of 13 gives 15, and row
  // 4 starts exactly 60 below Top.
  int RowHeight;  // 1.2 heights of "X"
  int HeightOfN;

  // x at a fraction of the table's width.
  int At(double fraction) const { return Left + Trunc((Right - Left) * fraction); }
  // x that centres `text` on a fraction of the table's width.
  int Centred(double fraction, std::string_view text) const { return At(fraction) - Trunc(C.TextWidth(text) * 0.5); }
  // Top of row n: 0 and 1 are the headers, 2 the current record, 3.. the summaries.
  int RowTop(int n) const { return Top + n * RowHeight; }
};

// The font has to be set before the heights are measured, and it stays on the canvas for the texts
// that follow. A surface 1000 wide with the screen values gives Left 10 and Right 990.
TScoreTableDrawing ScoreTableDrawing(const TSurface& surface, const TScoreTableValues& v) {
  Canvas& c = surface.C;
  c.SetFontName("Arial");
  c.SetFontSize(surface.FontSize(v.FontSize));
  return {v,
          c,
          Trunc(surface.W * v.Left),
          Trunc(surface.W * v.Right),
          Trunc(surface.H * v.Top),
          Trunc(c.TextHeight("X") * 1.2),
          c.TextHeight("N")};
}

// Frame and column rules around two header rows, the current row and one row
// per summary.
void DrawScoreTableFrame(const TScoreTableDrawing& t, int rows) {
  Canvas& c = t.C;
  c.SetBrushColor(t.V.CellFill);
  c.SetPen(clBlack, 1);
  // The top of the row after the last is the table's bottom: with two summaries there are five
  // rows, and the frame ends at Top + 5 * RowHeight.
  const int bottom = t.RowTop(rows);
  c.Rectangle(t.Left, t.Top, t.Right + 1, bottom + 1);
  for (const auto& rule : t.V.Rules) c.Rectangle(t.At(rule[0]), t.Top, t.At(rule[1]) + 1, bottom + 1);
}

// The column headers, on the cell fill.
void DrawScoreTableHeaders(const TScoreTableDrawing& t) {
  Canvas& c = t.C;
  const int hN = t.HeightOfN;
  const char* const headers[6] = {"Filename", "GBL", "PE", "SC", "NF", "PI"};
  for (int i = 0; i < 6; ++i)
    c.TextOut(t.Centred(t.V.HeaderCentres[i], headers[i]), t.Top + Trunc(hN * 0.6), headers[i]);
  // The last two columns have two-line headers. With an "N" 10 high their lines start at 2 and 12
  // below Top, while the one-line headers start at 6, midway between them.
  c.TextOut(t.Centred(t.V.HeaderCentres[6], "Cost"), t.Top + Trunc(hN * 0.2), "Cost");
  c.TextOut(t.Centred(t.V.HeaderCentres[7], "Hears Well"), t.Top + Trunc(hN * 0.2), "Hears Well");
  c.TextOut(t.Centred(t.V.HeaderCentres[6], "Omitted"), t.Top + Trunc(hN * 1.2), "Omitted");
  c.TextOut(t.Centred(t.V.HeaderCentres[7], "On Phone"), t.Top + Trunc(hN * 1.2), "On Phone");
}

// One series' row: the rule above it, its symbol, its label, the five means
// (red where the block has missing answers) and the settings' marks.
struct TScoreTableRow {
  // Counted as RowTop counts, so the current record has 2 and summary i has 3 + i.
  int Row;
  TSeries Series;
  std::string Label;
  // Refers to the record's or summary's own array, which must live until the row is drawn; the
  // label is the row's own string.
  const TScoreBlock (&Scores)[ScoreBlockCount];
  std::int32_t OmitCostItem;
  std::int32_t HearsWell;
  bool HighContrast;
};

// A mean with missing answers: red, or with high contrast black and marked.
std::string MeanText(const TScoreBlock& block, bool highContrast) {
  return FormatMean(block.Mean) + (highContrast && block.Missing > 0 ? "*" : "");
}

void DrawScoreTableRow(const TScoreTableDrawing& t, const TScoreTableRow& row) {
  Canvas& c = t.C;
  const int yr = t.RowTop(row.Row);
  const int y = yr + Trunc(t.HeightOfN * 0.1);
  c.SetPenColor(clBlack);
  c.MoveTo(t.Left, yr);
  c.LineTo(t.Right, yr);
  UseSymbolColours(c, row.Series, false, row.HighContrast);
  DrawSymbol(c, row.Series.Symbol, t.At(0.035), Trunc(t.Top + (row.Row + 0.5) * t.RowHeight), Trunc(t.HeightOfN * 0.4));
  c.SetPenColor(clBlack);
  // Set after the symbol, which uses the brush, so that the texts don't paint a background over
  // the cell fill.
  c.SetBrushStyle(TBrushStyle::bsClear);
  // The label may run from 0.07 of the width to a small gap before the first rule. For a screen
  // table from 10 to 990 and an "N" 10 high, that is 78 to 449, so FitText gets 371.
  const int labelLeft = t.At(0.07), gap = Trunc(t.HeightOfN * 0.2);
  c.TextOut(labelLeft, y, FitText(c, row.Label, t.At(t.V.Rules[0][0]) - gap - labelLeft));
  for (int j = 0; j < ScoreBlockCount; ++j) {
    c.SetFontColor(row.Scores[j].Missing > 0 && !row.HighContrast ? clRed : clBlack);
    const std::string mean = MeanText(row.Scores[j], row.HighContrast);
    c.TextOut(t.Centred(t.V.ValueCentres[j], mean), y, mean);
  }
  // The last mean may have left the font red, and the marks below have to be black.
  c.SetFontColor(clBlack);
  if (row.OmitCostItem == 1) c.TextOut(t.Centred(t.V.ValueCentres[5], "X"), y, "X");
  if (row.HearsWell == 1) c.TextOut(t.Centred(t.V.ValueCentres[6], "X"), y, "X");
}

// The note above the table when any row's global score has missing answers.
void DrawMissingDataNote(const TScoreTableDrawing& t, const TClientRecord& record, const TComparisonStore& store,
                         int loaded, bool highContrast) {
  // The clamped count from DrawScoreTable keeps this loop within the store's slots.
  bool missing = record.Scores[GlobalBlock].Missing > 0;
  for (int i = 0; i < loaded; ++i) missing = missing || store.Slots[i].Scores[GlobalBlock].Missing > 0;
  if (!missing) return;
  Canvas& c = t.C;
  c.SetFontColor(highContrast ? clBlack : clRed);
  c.TextOut(t.Left, t.Top - Trunc(c.TextHeight("X") * 1.2),
            highContrast ? "Hollow symbols and * mark missing data." : "Red symbols indicate missing data.");
  c.SetFontColor(clBlack);
}

}  // namespace

TRect ScoreTableCell(const TSurface& surface, int row, int column) {
  const TScoreTableValues& v = surface.OnPaper() ? ScoreTableOnPaper : ScoreTableOnScreen;
  const TScoreTableDrawing t = ScoreTableDrawing(surface, v);
  // The two header rows come first, so row 0 lands on table row 2. ChartCellPlace passes -2 to
  // reach the top header row.
  const int top = t.RowTop(row + 2);
  if (column <= 0) return {t.Left, top, t.At(v.Rules[0][0]), top + t.RowHeight};
  // Each value's cell reaches halfway to its neighbours' centres.
  const double centre = v.ValueCentres[std::min(column, 7) - 1];
  // Half of the 0.07 between the centres of the means: on screen GBL covers 0.46 to 0.53 and PE
  // goes on from there. Columns above 7 are treated as column 7.
  const double half = 0.035;
  return {t.At(centre - half), top, t.At(centre + half), top + t.RowHeight};
}

void DrawScoreTable(const TSurface& surface, const TChartInputs& inputs) {
  const TScoreTableDrawing table =
      ScoreTableDrawing(surface, surface.OnPaper() ? ScoreTableOnPaper : ScoreTableOnScreen);
  const TClientRecord& record = inputs.Record;
  const TComparisonStore& store = inputs.Store;
  // A negative count draws no summaries, and one above the number of slots stops at the last slot.
  const int loaded = std::min(std::max(store.ImportCount, 0), ComparisonSlots);

  // Two headers and the current record make the 3. The frame goes first because its fill would
  // cover the texts.
  DrawScoreTableFrame(table, 3 + loaded);
  DrawScoreTableHeaders(table);
  const bool hc = inputs.HighContrast;
  DrawScoreTableRow(table, {2, CurrentSeriesFor(hc), CurrentRowLabel(record, inputs.CurrentFileName), record.Scores,
                            record.OmitCostItem, record.HearsWell, hc});
  for (int i = 0; i < loaded; ++i) {
    const TComparisonSummary& summary = store.Slots[i];
    DrawScoreTableRow(table,
                      {3 + i, SlotSeriesFor(i, hc), summary.FileName + " - " + ReadTextFieldUtf8(summary.TestDate),
                       summary.Scores, summary.OmitCostItem, summary.HearsWell, hc});
  }
  surface.C.SetBrushStyle(TBrushStyle::bsClear);
  DrawMissingDataNote(table, record, store, loaded, hc);
}

// The layout follows surface.OnPaper() and not the choice between this function and
// PrintScoreTable.
void PaintScoreTable(const TSurface& screen, const TChartInputs& inputs) {
  DrawScoreTable(screen, inputs);
}
void PrintScoreTable(const TSurface& paper, const TChartInputs& inputs) {
  DrawScoreTable(paper, inputs);
}

}  // namespace vorn
