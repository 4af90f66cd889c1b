#include "graphs/ScoreChart.h"

namespace vorn {

const TScoreChartValues ScoreChartOnScreen = {
    .Plot = {.Left = 0.06, .Right = 0.58, .Top = 0.07, .Bottom = 0.5},
    .PlotFill = 0xB0FFFF,
    .AxisFontSize = 8,
    .AxisFontBold = false,
    .TitleFontSize = 9,
    .TitleRaise = 1.4,
    .CaptionFontSize = 8,
    .CaptionLine1 = 0.2,
    .CaptionLine2 = 1.1,
    .HalfSizeFromTitleJ = false,
    .NormCorner = 20,
    .ComparisonLineWidth = 1,
    .CurrentLineWidth = 2,
    .SymbolPenWidth = 1,
};

const TScoreChartValues ScoreChartOnPaper = {
    .Plot = {.Left = 0.08, .Right = 0.47, .Top = 0.235, .Bottom = 0.42},
    .PlotFill = clPaleYellow,
    .AxisFontSize = 8,
    .AxisFontBold = true,
    .TitleFontSize = 9,
    .TitleRaise = 1.2,
    .CaptionFontSize = 8,
    .CaptionLine1 = 0.35,
    .CaptionLine2 = 1.25,
    .HalfSizeFromTitleJ = true,
    .NormCorner = 0,
    .ComparisonLineWidth = 2,
    .CurrentLineWidth = 2,
    .SymbolPenWidth = 2,
};

const char* const ScoreColumnCaptions[ScoreBlockCount][2] = {{"Global", "Score"},
                                                             {"Positive", "Effect"},
                                                             {"Service", "& Cost"},
                                                             {"Negative", "Features"},
                                                             {"Personal", "Image"}};

namespace {

const TScoreChartValues& ValuesFor(const TSurface& surface) {
  return surface.OnPaper() ? ScoreChartOnPaper : ScoreChartOnScreen;
}

// Columns 1 and 3 hold the norms that depend on the omit-cost setting.
bool CostDependent(int column) {
  return column == 1 || column == 3;
}

}  // namespace

int ScoreChartX(const TSurface& surface, int n) {
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Right - box.Left, 0.2);
  return Trunc(box.Left + n * static_cast<double>(step)) - Trunc(step * 0.5);
}

int ScoreChartY(const TSurface& surface, int t) {
  const TPlotBox box = PlotBoxOf(surface, ValuesFor(surface).Plot);
  const float step = SingleStep(box.Bottom - box.Top, 1.0 / 70);
  return Trunc(box.Bottom - t * static_cast<double>(step));
}

int Tenths(float value) {
  return Trunc(static_cast<double>(value) * 10);
}

namespace {

// What every step of one score chart drawing needs.
struct TScoreChartDrawing {
  const TSurface& Surface;
  const TScoreChartValues& V;
  Canvas& C;
  TPlotBox Box;
};

// The plot area; its outline covers columns left..right and rows top..bottom.
void DrawScorePlotFrame(const TScoreChartDrawing& d) {
  d.C.SetBrushColor(d.V.PlotFill);
  d.C.SetPen(clBlack, 1);
  d.C.Rectangle(d.Box.Left, d.Box.Top, d.Box.Right + 1, d.Box.Bottom + 1);
  d.C.SetBrushStyle(TBrushStyle::bsClear);
}

// The scale numbers 1 to 7 beside the plot, with a dotted rule at each but
// the top one, which is the frame's edge. The numbers, the title and the
// turned caption keep the font colour the chart finds (the window-text colour
// on screen).
void DrawScoreAxis(const TScoreChartDrawing& d) {
  Canvas& c = d.C;
  c.SetFont("Arial", d.Surface.FontSize(d.V.AxisFontSize), d.V.AxisFontBold);
  c.SetPen(clSilver, 1, TPenStyle::psDot);
  for (int k = 1; k <= 7; ++k) {
    const int y = ScoreChartY(d.Surface, 10 * k);
    c.TextOut(d.Box.Left - c.TextWidth("5 "), y - Trunc(c.TextHeight("X") * 0.5), std::to_string(k));
    if (k < 7) {
      c.MoveTo(d.Box.Left + 1, y);
      c.LineTo(d.Box.Right, y);
    }
  }
  c.SetPenStyle(TPenStyle::psSolid);
  c.SetPenColor(clBlack);
}

// The title above the plot and the turned caption beside it. Returns the
// width of "J" in the title font, the paper's symbol half-size.
int DrawScoreTitles(const TScoreChartDrawing& d) {
  Canvas& c = d.C;
  const TPlotBox& box = d.Box;
  c.SetFont("Arial", d.Surface.FontSize(d.V.TitleFontSize), true);
  const int widthOfJ = c.TextWidth("J");
  const char* const title = "VORN scores";
  c.TextOut((box.Left + box.Right) / 2 - Trunc(c.TextWidth(title) * 0.5),
            box.Top - Trunc(c.TextHeight(title) * d.V.TitleRaise), title);

  c.SetFontName("Arial");
  c.SetFontSize(d.Surface.FontSize(d.V.TitleFontSize));
  c.MakeVerticalFont();
  const char* const caption = "Satisfaction";
  c.TextOut(box.Left - c.TextWidth("IXXX"), (box.Bottom + box.Top) / 2 + Trunc(c.TextWidth(caption) * 0.5), caption);
  return widthOfJ;
}

// The two caption lines under each column. Returns half the height of "X" in
// the caption font, the screen's symbol half-size.
int DrawScoreColumnCaptions(const TScoreChartDrawing& d) {
  Canvas& c = d.C;
  c.SetFontColor(clBlack);
  c.SetFont("Arial", d.Surface.FontSize(d.V.CaptionFontSize), false);
  const int line1 = d.Box.Bottom + Trunc(c.TextHeight("X") * d.V.CaptionLine1);
  const int line2 = d.Box.Bottom + Trunc(c.TextHeight("X") * d.V.CaptionLine2);
  for (int n = 1; n <= 5; ++n) {
    const int x = ScoreChartX(d.Surface, n);
    c.TextOut(x - Trunc(c.TextWidth(ScoreColumnCaptions[n - 1][0]) * 0.5), line1, ScoreColumnCaptions[n - 1][0]);
    c.TextOut(x - Trunc(c.TextWidth(ScoreColumnCaptions[n - 1][1]) * 0.5), line2, ScoreColumnCaptions[n - 1][1]);
  }
  return Trunc(c.TextHeight("X") * 0.5);
}

// Norm bands, then norm discs; the cost-dependent ones only when every loaded
// summary was scored under the current record's setting.
void DrawScoreNorms(const TScoreChartDrawing& d, std::int32_t omitCostItem, std::uint8_t costSettingMismatch, int e) {
  Canvas& c = d.C;
  const auto normShown = [&](int n) { return !CostDependent(n) || costSettingMismatch == 0; };
  c.SetPen(clBlack, 1);
  c.SetBrushColor(clSilver);
  for (int n = 1; n <= 5; ++n) {
    if (!normShown(n)) continue;
    const TScoreNorm norm = ScoreNorm(n, omitCostItem);
    const int x = ScoreChartX(d.Surface, n);
    c.FillRect(x - e, ScoreChartY(d.Surface, Tenths(norm.Upper)), x + e,
               ScoreChartY(d.Surface, Tenths(norm.Lower)) + 1);
  }
  c.SetBrushColor(clBlack);
  const int corner = d.V.NormCorner ? d.V.NormCorner : 2 * e;
  for (int n = 1; n <= 5; ++n) {
    if (!normShown(n)) continue;
    const int x = ScoreChartX(d.Surface, n);
    const int y = ScoreChartY(d.Surface, Tenths(ScoreNorm(n, omitCostItem).Mean));
    c.RoundRect(x - e, y - e, x + e, y + e, corner, corner);
  }
}

// A profile line through the subscales (the global score stands apart), then
// a symbol per block, marked where the block has missing answers.
void DrawScoreSeries(const TScoreChartDrawing& d, const TScoreBlock (&scores)[ScoreBlockCount], TSeries series,
                     int lineWidth, int e, bool highContrast) {
  Canvas& c = d.C;
  c.SetPen(series.Color, lineWidth);
  c.SetBrushColor(series.Color);
  TPoint line[4];
  for (int n = 2; n <= 5; ++n) {
    line[n - 2] = TPoint{ScoreChartX(d.Surface, n), ScoreChartY(d.Surface, Tenths(scores[n - 1].Mean))};
  }
  c.Polyline(line);
  for (int n = 1; n <= 5; ++n) {
    c.SetPenWidth(d.V.SymbolPenWidth);
    UseSymbolColours(c, series, scores[n - 1].Missing > 0, highContrast);
    DrawSymbol(c, series.Symbol, ScoreChartX(d.Surface, n), ScoreChartY(d.Surface, Tenths(scores[n - 1].Mean)), e);
  }
}

}  // namespace

void DrawScoreChart(const TSurface& surface, const TChartInputs& inputs) {
  const TScoreChartValues& v = ValuesFor(surface);
  const TScoreChartDrawing drawing{surface, v, surface.C, PlotBoxOf(surface, v.Plot)};
  const TComparisonStore& store = inputs.Store;

  DrawScorePlotFrame(drawing);
  DrawScoreAxis(drawing);
  const int widthOfJ = DrawScoreTitles(drawing);
  const int halfX = DrawScoreColumnCaptions(drawing);
  const int e = v.HalfSizeFromTitleJ ? widthOfJ : halfX;
  DrawScoreNorms(drawing, inputs.Record.OmitCostItem, inputs.CostSettingMismatch, e);
  for (int s = 0; s < ComparisonSlots && s < store.ImportCount; ++s) {
    DrawScoreSeries(drawing, store.Slots[s].Scores, SlotSeriesFor(s, inputs.HighContrast), v.ComparisonLineWidth, e,
                    inputs.HighContrast);
  }
  DrawScoreSeries(drawing, inputs.Record.Scores, CurrentSeriesFor(inputs.HighContrast), v.CurrentLineWidth, e,
                  inputs.HighContrast);
  surface.C.SetBrushStyle(TBrushStyle::bsClear);
}

void PaintScoreChart(const TSurface& screen, const TChartInputs& inputs) {
  DrawScoreChart(screen, inputs);
}
void PrintScoreChart(const TSurface& paper, const TChartInputs& inputs) {
  DrawScoreChart(paper, inputs);
}

void PrintNormLegend(const TSurface& paper) {
  Canvas& c = paper.C;
  const int gl = Trunc(paper.W * 0.12);
  const int gr = Trunc(paper.W * 0.43);
  const int gt = Trunc(paper.H * 0.455);
  c.SetFont("Arial", 8, false);
  const int gb = gt + Trunc(c.TextHeight("L") * 1.1);
  c.SetPen(clBlack, 1);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.Rectangle(gl, gt, gr, gb);
  const int gw = gr - gl;
  const int gh = gb - gt;
  const int e = Trunc(c.TextHeight("L") * 0.4);
  const int ym = gt + Trunc(gh * 0.5);

  c.SetBrushColor(clSilver);
  c.FillRect(gl + Trunc(gw * 0.065), ym - e, gl + Trunc(gw * 0.125), ym + e + 1);
  c.SetBrushColor(clBlack);
  const int xd = gl + Trunc(gw * 0.7);
  c.RoundRect(xd - e, ym - e, xd + e, ym + e, 2 * e, 2 * e);

  c.SetBrushStyle(TBrushStyle::bsClear);
  const int y = gt + Trunc(c.TextHeight("N") * 0.1);
  c.TextOut(gl + Trunc(gw * 0.145), y, "20th to 80th Percentile");
  c.TextOut(gl + Trunc(gw * 0.75), y, "Norm");
}

}  // namespace vorn
