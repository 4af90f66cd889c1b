#include "graphs/VisitsChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Norms.h"
#include "core/TextFields.h"
#include "graphs/ScoreChart.h"

namespace vorn {

namespace {

// The score chart's series for the three subscales between, the current
// record's colour on a square for the global score, and an olive of the
// triangle for the last subscale, which has no series of its own there.
constexpr TSeries VisitsSeries[ScoreBlockCount] = {{CurrentSeries.Color, TSymbol::Square},
                                                   SlotSeries[0],
                                                   SlotSeries[1],
                                                   SlotSeries[2],
                                                   {0x808000, CurrentSeries.Symbol}};
// The olive dark enough to stand out from the silver bands and the plot's fill.
constexpr TSeries HighContrastVisitsSeries[ScoreBlockCount] = {{HighContrastCurrentSeries.Color, TSymbol::Square},
                                                               HighContrastSlotSeries[0],
                                                               HighContrastSlotSeries[1],
                                                               HighContrastSlotSeries[2],
                                                               {0x555500, HighContrastCurrentSeries.Symbol}};

// Where the chart's parts lie in `area` of a surface.
struct TLegendPlace {
  int Row;
  int X;
};
struct TVisitsChartLayout {
  TPlotBox Plot;
  int NormsLeft, NormsRight;  // the frame of the five norm bands, right of the plot
  int UndatedLeft;            // where the visits without a readable date begin; Plot.Right when none
  int UndatedCount;
  int E;                             // the half-size of a symbol
  std::vector<TLegendPlace> Legend;  // each entry's line and x
};

const char* const UndatedCaption = "date not readable";

bool Dated(const TVisit& visit) {
  return visit.Date.has_value();
}

int DatedCount(const std::vector<TVisit>& visits) {
  return static_cast<int>(std::count_if(visits.begin(), visits.end(), Dated));
}

// The half-size of a symbol: half the height of "X" in the chart's font.
int SymbolHalf(Canvas& c) {
  return std::max(2, Trunc(c.TextHeight("X") * 0.5));
}

// Smaller on screen than the score chart's texts: the chart shares its
// window with the table.
void UseChartFont(const TSurface& surface, bool bold = false) {
  surface.C.SetFont("Arial", surface.OnPaper() ? 8 : surface.FontSize(6), bold);
}

const char* const LegendTexts[] = {"Global Score",   "Positive Effect",         "Service & Cost", "Negative Features",
                                   "Personal Image", "20th to 80th percentile", "Norm mean",      "Missing answers"};
constexpr int LegendSeriesEntries = ScoreBlockCount;

// The legend's entries from `left`, a line broken where the next one would
// pass `right`; the norms begin a line of their own.
std::vector<TLegendPlace> LegendPlaces(Canvas& c, int left, int right, int e) {
  std::vector<TLegendPlace> places;
  int row = 0, x = left;
  for (int i = 0; i < static_cast<int>(std::size(LegendTexts)); ++i) {
    const int width = 3 * e + c.TextWidth(std::string(LegendTexts[i]) + "    ");
    if (x > left && (x + width - c.TextWidth("   ") > right || i == LegendSeriesEntries)) {
      ++row;
      x = left;
    }
    places.push_back({row, x});
    x += width;
  }
  return places;
}

// The five series, in the order of the score blocks: each its own shape and colour.
TSeries VisitsSeriesFor(int block, bool highContrast) {
  return highContrast ? HighContrastVisitsSeries[block] : VisitsSeries[block];
}

TVisitsChartLayout VisitsChartLayout(const TSurface& surface, const TRect& area, const TVisitsChartInputs& inputs) {
  Canvas& c = surface.C;
  UseChartFont(surface);
  const int line = c.TextHeight("X");
  const int e = SymbolHalf(c);
  TVisitsChartLayout layout{};
  layout.E = e;
  // Title above; visit numbers, dates and the legend's lines below, the
  // legend as wide as plot and norms together.
  layout.Plot.Left = area.Left + c.TextWidth("7  ");
  layout.Plot.Top = area.Top + Trunc(line * 1.6);
  layout.NormsRight = area.Right - 1;
  layout.NormsLeft = layout.NormsRight - (ScoreBlockCount * 4 * e + 2 * e);
  layout.Plot.Right = layout.NormsLeft - 2 * e;
  layout.Legend = LegendPlaces(c, layout.Plot.Left, layout.NormsRight, e);
  const int legendRows = layout.Legend.back().Row + 1;
  layout.Plot.Bottom = area.Bottom - Trunc(line * (2.6 + 1.3 * legendRows));
  const int undated = static_cast<int>(inputs.Visits.size()) - DatedCount(inputs.Visits);
  layout.UndatedLeft = layout.Plot.Right;
  layout.UndatedCount = undated;
  if (undated > 0) {
    const int width = std::max(undated * 4 * e, c.TextWidth(UndatedCaption) + 2 * e);
    layout.UndatedLeft =
        std::max(layout.Plot.Left + (layout.Plot.Right - layout.Plot.Left) / 2, layout.Plot.Right - width);
  }
  return layout;
}

// The y of a score.
int VisitsChartY(const TVisitsChartLayout& layout, float score) {
  const double step = (layout.Plot.Bottom - layout.Plot.Top) / 7.0;
  return Trunc(layout.Plot.Bottom - static_cast<double>(score) * step);
}

// The x of each visit, in the visits' order.
std::vector<int> VisitsChartXs(const TVisitsChartLayout& layout, const std::vector<TVisit>& visits) {
  const int e = layout.E;
  long first = 0, last = 0;
  bool any = false;
  for (const TVisit& v : visits) {
    if (!v.Date) continue;
    const long day = DaysSinceEpoch(*v.Date);
    first = any ? std::min(first, day) : day;
    last = any ? std::max(last, day) : day;
    any = true;
  }
  const int left = layout.Plot.Left + 3 * e;
  const int right = layout.UndatedLeft - 3 * e;
  const int undated = layout.UndatedCount;
  std::vector<int> xs;
  int apart = 0;
  for (const TVisit& v : visits) {
    if (v.Date) {
      const long day = DaysSinceEpoch(*v.Date);
      xs.push_back(last == first ? (left + right) / 2
                                 : Trunc(left + static_cast<double>(day - first) * (right - left) / (last - first)));
    } else {
      // Evenly in their own part of the plot, in their order.
      const int width = layout.Plot.Right - layout.UndatedLeft;
      xs.push_back(layout.UndatedLeft + Trunc(width * (apart++ + 0.5) / undated));
    }
  }
  return xs;
}

struct TVisitsDrawing {
  const TSurface& Surface;
  const TVisitsChartInputs& Inputs;
  Canvas& C;
  TVisitsChartLayout L;
  std::vector<int> Xs;
  int E;
  int Line;
};

TColor PlotFillOf(const TSurface& surface) {
  return surface.OnPaper() ? ScoreChartOnPaper.PlotFill : ScoreChartOnScreen.PlotFill;
}

void DrawFrames(const TVisitsDrawing& d) {
  Canvas& c = d.C;
  const TPlotBox& p = d.L.Plot;
  c.SetPen(clBlack, 1);
  c.SetBrushColor(PlotFillOf(d.Surface));
  c.Rectangle(p.Left, p.Top, p.Right + 1, p.Bottom + 1);
  c.Rectangle(d.L.NormsLeft, p.Top, d.L.NormsRight + 1, p.Bottom + 1);
  c.SetBrushStyle(TBrushStyle::bsClear);
}

// The scale 1 to 7 at the left, with a dotted rule at each point across
// both frames but the top one, which is their edge.
void DrawScale(const TVisitsDrawing& d) {
  Canvas& c = d.C;
  const TPlotBox& p = d.L.Plot;
  UseChartFont(d.Surface);
  for (int k = 1; k <= 7; ++k) {
    const int y = VisitsChartY(d.L, static_cast<float>(k));
    c.TextOut(p.Left - c.TextWidth("5 "), y - d.Line / 2, std::to_string(k));
    if (k == 7) continue;
    c.SetPen(clSilver, 1, TPenStyle::psDot);
    c.MoveTo(p.Left + 1, y);
    c.LineTo(p.Right, y);
    c.MoveTo(d.L.NormsLeft + 1, y);
    c.LineTo(d.L.NormsRight, y);
  }
  c.SetPen(clBlack, 1);
  UseChartFont(d.Surface, true);
  const char* const title = "VORN scores over the visits";
  c.TextOut((p.Left + p.Right) / 2 - c.TextWidth(title) / 2, p.Top - Trunc(d.Line * 1.4), title);
  const char* const norms = "Norms";
  const int normsCentre = (d.L.NormsLeft + d.L.NormsRight) / 2;
  c.TextOut(normsCentre - c.TextWidth(norms) / 2, p.Top - Trunc(d.Line * 1.4), norms);
  UseChartFont(d.Surface);
}

// The visits without a readable date, behind a dashed edge with their caption.
void DrawUndatedPart(const TVisitsDrawing& d) {
  if (d.L.UndatedLeft >= d.L.Plot.Right) return;
  Canvas& c = d.C;
  c.SetPen(clBlack, 1, TPenStyle::psDot);
  c.MoveTo(d.L.UndatedLeft, d.L.Plot.Top + 1);
  c.LineTo(d.L.UndatedLeft, d.L.Plot.Bottom);
  c.SetPen(clBlack, 1);
  const int centre = (d.L.UndatedLeft + d.L.Plot.Right) / 2;
  c.TextOut(centre - c.TextWidth(UndatedCaption) / 2, d.L.Plot.Bottom + Trunc(d.Line * 1.1), UndatedCaption);
}

// Each norm band and mean as the score chart draws them, over its series' symbol.
void DrawNorms(const TVisitsDrawing& d) {
  Canvas& c = d.C;
  for (int n = 1; n <= ScoreBlockCount; ++n) {
    const TScoreNorm norm = ScoreNorm(n, d.Inputs.OmitCostItem);
    // Columns 4E apart, the first and last 3E inside the frame's edges.
    const int x = d.L.NormsLeft + 3 * d.E + (n - 1) * 4 * d.E;
    c.SetPen(clBlack, 1);
    c.SetBrushColor(clSilver);
    c.FillRect(x - d.E, VisitsChartY(d.L, norm.Upper), x + d.E, VisitsChartY(d.L, norm.Lower) + 1);
    c.SetBrushColor(clBlack);
    const int y = VisitsChartY(d.L, norm.Mean);
    c.RoundRect(x - d.E / 2, y - d.E / 2, x + d.E / 2, y + d.E / 2, d.E, d.E);
    const TSeries series = VisitsSeriesFor(n - 1, d.Inputs.HighContrast);
    UseSymbolColours(c, series, false, d.Inputs.HighContrast);
    DrawSymbol(c, series.Symbol, x, d.L.Plot.Bottom + d.Line, d.E);
  }
  c.SetBrushStyle(TBrushStyle::bsClear);
}

// The number of each visit under it where there is room, and the first and
// last dates under those.
void DrawVisitLabels(const TVisitsDrawing& d) {
  Canvas& c = d.C;
  const std::vector<TVisit>& visits = d.Inputs.Visits;
  int freeFrom = d.L.Plot.Left;
  const int y = d.L.Plot.Bottom + Trunc(d.Line * 0.2);
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const int x = d.Xs[i] - c.TextWidth(number) / 2;
    if (x < freeFrom) continue;
    c.TextOut(x, y, number);
    freeFrom = x + c.TextWidth(number + " ");
  }
  const auto firstDated = std::find_if(visits.begin(), visits.end(), Dated);
  if (firstDated == visits.end()) return;
  const auto lastDated = std::find_if(visits.rbegin(), visits.rend(), Dated).base() - 1;
  const int y2 = d.L.Plot.Bottom + Trunc(d.Line * 1.1);
  const std::string first = ReadTextFieldUtf8(firstDated->Record.TestDate);
  const int firstX = std::max(d.L.Plot.Left, d.Xs[firstDated - visits.begin()] - c.TextWidth(first) / 2);
  c.TextOut(firstX, y2, first);
  if (lastDated == firstDated) return;
  const std::string last = ReadTextFieldUtf8(lastDated->Record.TestDate);
  const int lastX =
      std::min(d.L.UndatedLeft - c.TextWidth(last) - 2, d.Xs[lastDated - visits.begin()] - c.TextWidth(last) / 2);
  if (lastX > firstX + c.TextWidth(first + "  ")) c.TextOut(lastX, y2, last);
}

// A line through the dated visits of one score, then its symbol at every
// visit with an answered item; a visit without one has no point.
void DrawSeries(const TVisitsDrawing& d, int block) {
  Canvas& c = d.C;
  const TSeries series = VisitsSeriesFor(block, d.Inputs.HighContrast);
  const std::vector<TVisit>& visits = d.Inputs.Visits;
  std::vector<TPoint> line;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const TScoreBlock& score = visits[i].Record.Scores[block];
    if (visits[i].Date && score.Count > 0) line.push_back({d.Xs[i], VisitsChartY(d.L, score.Mean)});
  }
  c.SetPen(series.Color, d.Surface.OnPaper() ? std::max(2, d.E / 6) : 2);
  if (line.size() > 1) c.Polyline(line);
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const TScoreBlock& score = visits[i].Record.Scores[block];
    if (score.Count <= 0) continue;
    c.SetPenWidth(d.Surface.OnPaper() ? std::max(2, d.E / 6) : 1);
    UseSymbolColours(c, series, score.Missing > 0, d.Inputs.HighContrast);
    DrawSymbol(c, series.Symbol, d.Xs[i], VisitsChartY(d.L, score.Mean), d.E);
  }
  c.SetPen(clBlack, 1);
  c.SetBrushStyle(TBrushStyle::bsClear);
}

// The five series by shape and colour, then the band, the mean and the mark
// of missing answers.
void DrawLegend(const TVisitsDrawing& d) {
  Canvas& c = d.C;
  const int top = d.L.Plot.Bottom + Trunc(d.Line * 2.5);
  const std::vector<TLegendPlace>& places = d.L.Legend;
  for (int i = 0; i < static_cast<int>(places.size()); ++i) {
    const int y = top + Trunc(places[i].Row * d.Line * 1.3);
    const int sx = places[i].X + d.E, sy = y + d.Line / 2;
    if (i < LegendSeriesEntries) {
      const TSeries series = VisitsSeriesFor(i, d.Inputs.HighContrast);
      UseSymbolColours(c, series, false, d.Inputs.HighContrast);
      DrawSymbol(c, series.Symbol, sx, sy, d.E);
    } else if (i == LegendSeriesEntries) {
      c.SetBrushColor(clSilver);
      c.FillRect(sx - d.E, sy - d.E, sx + d.E, sy + d.E + 1);
    } else if (i == LegendSeriesEntries + 1) {
      c.SetPen(clBlack, 1);
      c.SetBrushColor(clBlack);
      c.RoundRect(sx - d.E / 2, sy - d.E / 2, sx + d.E / 2, sy + d.E / 2, d.E, d.E);
    } else {
      UseSymbolColours(c, VisitsSeriesFor(0, d.Inputs.HighContrast), true, d.Inputs.HighContrast);
      DrawSymbol(c, TSymbol::Square, sx, sy, d.E);
    }
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.SetPen(clBlack, 1);
    c.TextOut(places[i].X + 3 * d.E, y, LegendTexts[i]);
  }
}

}  // namespace

void DrawVisitsChart(const TSurface& surface, const TRect& area, const TVisitsChartInputs& inputs) {
  const TVisitsChartLayout layout = VisitsChartLayout(surface, area, inputs);
  TVisitsDrawing d{
      surface, inputs, surface.C, layout, VisitsChartXs(layout, inputs.Visits), layout.E, surface.C.TextHeight("X")};
  surface.C.SetFontColor(clBlack);
  DrawFrames(d);
  DrawScale(d);
  DrawUndatedPart(d);
  DrawNorms(d);
  DrawVisitLabels(d);
  for (int block = ScoreBlockCount - 1; block >= 0; --block) DrawSeries(d, block);
  DrawLegend(d);
  surface.C.SetBrushStyle(TBrushStyle::bsClear);
}

namespace {

const char* const BlockColumns[ScoreBlockCount] = {"GBL", "PE", "SC", "NF", "PI"};

std::string ScoreText(const TScoreBlock& block) {
  if (block.Count <= 0) return "no answers";
  return FormatMean(block.Mean) + (block.Missing > 0 ? " (missing answers)" : "");
}

// The change as the scores show it: each rounded to its tenth first, so that
// the change is the difference of the two numbers in the table.
std::string ChangeText(const TScoreBlock& first, const TScoreBlock& now) {
  if (first.Count <= 0 || now.Count <= 0) return "";
  const double tenths =
      std::round(static_cast<double>(now.Mean) * 10) - std::round(static_cast<double>(first.Mean) * 10);
  if (!std::isfinite(tenths)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%s%.1f", tenths > 0 ? "+" : "", tenths / 10);
  return tenths == 0 ? "0.0" : text;
}

std::string FileText(const TVisit& visit) {
  const std::string name = std::filesystem::path(visit.File).filename().string();
  if (!visit.Now) return name;
  return name.empty() ? "now (not saved)" : name + " (now)";
}

}  // namespace

TChartTable VisitsTable(const std::vector<TVisit>& visits) {
  TChartTable table;
  table.Caption = "Scores of the patient at each visit, with the change from the first visit";
  table.Columns = {"Visit", "Test date", "File"};
  for (const char* column : BlockColumns) table.Columns.push_back(column);
  for (const char* column : BlockColumns) table.Columns.push_back(std::string(column) + " change");
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const TVisit& v = visits[i];
    const std::string date = ReadTextFieldUtf8(v.Record.TestDate);
    std::vector<std::string> row{std::to_string(i + 1), v.Date ? date : date + " (date not readable)", FileText(v)};
    for (const TScoreBlock& block : v.Record.Scores) row.push_back(ScoreText(block));
    for (int b = 0; b < ScoreBlockCount; ++b)
      row.push_back(ChangeText(visits.front().Record.Scores[b], v.Record.Scores[b]));
    table.Rows.push_back(std::move(row));
  }
  return table;
}

std::string VisitsNote(const std::vector<TVisit>& visits) {
  if (visits.size() > 1) return "";
  if (visits.empty()) return "This patient has no visit in this folder.";
  return "This patient has only one visit in this folder: there is no change over time to show yet.";
}

}  // namespace vorn
