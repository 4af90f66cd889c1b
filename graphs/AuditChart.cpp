/*
 * Draws the audit sheet from top to bottom: title and file counts, chart, legend, table, notes.
 * DrawAuditPage hands each part a place worked out as fractions of the paper. For the chart,
 * AuditBandGroups first sorts a score's means by the norm band they carry, LongestBar then finds
 * the scale the column's groups share, and DrawGroup draws each group from its bins. All parts
 * draw on one canvas and leave their font, pen and brush behind in it, so each sets what it needs
 * before it draws, and a change in their order has to keep that true.
 */
#include "graphs/AuditChart.h"

#include <algorithm>
#include <array>

#include "graphs/ChartCommon.h"
#include "graphs/ScoreChart.h"

namespace vorn {
namespace {

// Means are counted in bins of a tenth of a scale point, 1.0 to 7.0.
constexpr int LowestTenth = 10;
constexpr int HighestTenth = 70;
using TBins = std::array<int, HighestTenth - LowestTenth + 1>;

// Half a tenth is added first so that a mean goes to its nearest tenth, as the notes on the page
// say. The clamp keeps the index inside TBins whatever the mean: 10 tenths give bin 0, 70 give bin
// 60, the last.
int BinOf(float mean) {
  return std::clamp(Tenths(mean + 0.05f), LowestTenth, HighestTenth) - LowestTenth;
}

TBins BinsOf(const std::vector<float>& means) {
  TBins bins{};
  for (float mean : means) ++bins[BinOf(mean)];
  return bins;
}

// Takes a copy, because it sorts. The list must not be empty: with n at 0 the index n / 2 - 1
// would wrap round, so DrawGroup returns before the call when a group has no means. An even count
// gives the mean of the middle two: 2, 3, 5 and 6 give 4.
double MedianOf(std::vector<float> means) {
  std::sort(means.begin(), means.end());
  const std::size_t n = means.size();
  return n % 2 ? means[n / 2] : (static_cast<double>(means[n / 2 - 1]) + means[n / 2]) / 2;
}

// The plot's frame and its mapping of tenths of a point to heights: 0.5 to
// 7.5, so that the bars of 1 and 7 lie whole inside it.
struct TAuditPlot {
  TRect Box;
  // Heights count downwards on the canvas, so a larger mean gives a smaller Y. With Top 100 and
  // Bottom 800 a tenth is 10 high, and 40 tenths lie at 800 - 35 * 10 = 450.
  int Y(double tenths) const { return Trunc(Box.Bottom - (tenths - 5) * (Box.Bottom - Box.Top) / 70.0); }
  // Multiplying before dividing spreads the remainder over the columns, and column ScoreBlockCount
  // gives exactly Box.Right, which callers use as the last column's right edge.
  int ColumnLeft(int column) const { return Box.Left + (Box.Right - Box.Left) * column / ScoreBlockCount; }
};

// The frame, the scale 1 to 7 with a dotted rule at each, and the captions under the columns.
void DrawPlotFrame(Canvas& c, const TAuditPlot& plot) {
  c.SetPen(clBlack, 1);
  c.SetBrushColor(clPaleYellow);
  c.Rectangle(plot.Box.Left, plot.Box.Top, plot.Box.Right + 1, plot.Box.Bottom + 1);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFont("Arial", 8, true);
  c.SetPen(clSilver, 1, TPenStyle::psDot);
  for (int k = 1; k <= 7; ++k) {
    const int y = plot.Y(10 * k);
    c.TextOut(plot.Box.Left - c.TextWidth("5 "), y - Trunc(c.TextHeight("X") * 0.5), std::to_string(k));
    c.MoveTo(plot.Box.Left + 1, y);
    c.LineTo(plot.Box.Right, y);
  }
  c.SetPen(clBlack, 1);
  for (int column = 1; column < ScoreBlockCount; ++column) {
    c.MoveTo(plot.ColumnLeft(column), plot.Box.Top);
    c.LineTo(plot.ColumnLeft(column), plot.Box.Bottom);
  }
  c.SetFont("Arial", 8, false);
  const int line = c.TextHeight("X");
  for (int column = 0; column < ScoreBlockCount; ++column) {
    const int centre = (plot.ColumnLeft(column) + plot.ColumnLeft(column + 1)) / 2;
    for (int part = 0; part < 2; ++part) {
      const char* text = ScoreColumnCaptions[column][part];
      // The two caption parts stand 0.3 and 1.3 line heights below the box.
      c.TextOut(centre - Trunc(c.TextWidth(text) * 0.5), plot.Box.Bottom + Trunc(line * (0.3 + part)), text);
    }
  }
}

// One group's part of a column: the norm band, a bar per tenth whose length
// is its count against the column's longest, and the group's median.
void DrawGroup(Canvas& c, const TAuditPlot& plot, const TAuditBandGroup& group, int left, int right, int longest) {
  const int width = right - left;
  const int centre = left + width / 2;
  const int margin = Trunc(width * 0.08);
  c.SetBrushColor(clSilver);
  // The upper end of the band comes first because it is the higher on the page and so has the
  // smaller Y.
  c.FillRect(left + margin, plot.Y(Tenths(group.Norm.Upper)), right - margin, plot.Y(Tenths(group.Norm.Lower)) + 1);
  const TBins bins = BinsOf(group.Means);
  // Half the height of one tenth, less a gap so that neighbouring bars stay apart. At 10 a tenth,
  // half is 5 and gap 1, and a bar runs from y - 4 to y + 5. On a small surface both stop at 1,
  // which still leaves a bar one high.
  const int half = std::max(1, (plot.Y(0) - plot.Y(1)) / 2);
  const int gap = std::max(1, half / 4);
  c.SetBrushColor(clBlue);
  for (int bin = 0; bin < static_cast<int>(bins.size()); ++bin) {
    // Without this the least reach of 1 below would draw a bar for a tenth that no patient has.
    if (bins[bin] == 0) continue;
    // The reach goes to either side of the centre, so the longest bar takes 72% of the width. With
    // width 100 and longest 9, a count of 3 reaches 12 each way.
    const int reach = std::max(1, Trunc(width * 0.36 * bins[bin] / longest));
    const int y = plot.Y(bin + LowestTenth);
    c.FillRect(centre - reach, y - half + gap, centre + reach, y + half - gap + 1);
  }
  if (group.Means.empty()) return;
  // The median is not rounded to a tenth, so its line may fall between two bars; drawn last, it
  // lies over them.
  const int y = plot.Y(MedianOf(group.Means) * 10);
  c.SetBrushColor(clBlack);
  c.FillRect(left + margin / 2, y - gap, right - margin / 2, y + gap + 1);
  c.SetBrushStyle(TBrushStyle::bsClear);
}

// Each column's bars are scaled to its own longest: a score whose means take
// few values would otherwise leave the others' bars too short to read.
int LongestBar(const std::vector<TAuditBandGroup>& groups) {
  // Both groups of a column share this one scale, so their bars can be compared. It starts at 1 so
  // that a column without patients still yields a usable divisor.
  int longest = 1;
  for (const TAuditBandGroup& group : groups)
    for (int count : BinsOf(group.Means)) longest = std::max(longest, count);
  return longest;
}

void DrawChart(Canvas& c, const TAuditPlot& plot, const TAudit& audit) {
  DrawPlotFrame(c, plot);
  c.SetFont("Arial", 6, false);
  for (int block = 0; block < ScoreBlockCount; ++block) {
    // Blocks count from 0, the columns of the norms from 1. At least one group comes back, so the
    // divisions by groups.size() below are sound.
    const std::vector<TAuditBandGroup> groups = AuditBandGroups(audit.Scores[block], block + 1);
    const int longest = LongestBar(groups);
    const int left = plot.ColumnLeft(block);
    const int width = plot.ColumnLeft(block + 1) - left;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // A part's right edge is worked out as the next one's left edge is, so the parts meet
      // without a gap or an overlap.
      const int l = left + width * static_cast<int>(g) / static_cast<int>(groups.size());
      const int r = left + width * static_cast<int>(g + 1) / static_cast<int>(groups.size());
      DrawGroup(c, plot, groups[g], l, r, longest);
      // Which band is which, where the column holds both or the other one.
      if (groups.size() > 1 || groups[g].CostLeftOut) {
        const char* text = groups[g].CostLeftOut ? "cost left out" : "cost in";
        c.SetBrushStyle(TBrushStyle::bsClear);
        c.TextOut((l + r) / 2 - Trunc(c.TextWidth(text) * 0.5), plot.Box.Top + Trunc(c.TextHeight("X") * 0.2), text);
      }
    }
  }
}

// The band, a bar and the median line with their texts, under the chart.
void DrawLegend(Canvas& c, int left, int top) {
  c.SetFont("Arial", 8, false);
  const int h = c.TextHeight("X");
  const int sample = Trunc(h * 1.6);
  const char* const texts[3] = {"norm band: 20th to 80th percentile", "latest means, per tenth of a point",
                                "their median"};
  const TColor colours[3] = {clSilver, clBlue, clBlack};
  int x = left;
  for (int k = 0; k < 3; ++k) {
    c.SetBrushColor(colours[k]);
    const int thickness = k == 2 ? h / 5 : h / 2;
    c.FillRect(x, top + h / 2 - thickness / 2, x + sample, top + h / 2 + thickness / 2 + 1);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.TextOut(x + sample + h / 2, top, texts[k]);
    // Relies on TextOut leaving the pen at the end of its text; the next sample starts two line
    // heights further on.
    x = c.PenPos().X + 2 * h;
  }
}

// Right-aligned figures under their headings; the first column left-aligned.
void DrawTable(Canvas& c, int left, int right, int top, const TAudit& audit) {
  static const char* const Headings[] = {"Score", "n",      "mean",  "sd",       "median",
                                         "below", "within", "above", "change n", "change"};
  constexpr int Columns = sizeof Headings / sizeof Headings[0];
  c.SetFont("Arial", 9, true);
  const int line = Trunc(c.TextHeight("X") * 1.35);
  const int step = (right - left) / Columns;
  auto put = [&](int column, int y, const std::string& text) {
    // Figures end at the right edge of their step: with left 0 and step 100, column 3 ends at 400.
    const int x = column == 0 ? left : left + step * (column + 1) - c.TextWidth(text);
    c.TextOut(x, y, text);
  };
  c.SetBrushStyle(TBrushStyle::bsClear);
  for (int column = 0; column < Columns; ++column) put(column, top, Headings[column]);
  c.SetPen(clBlack, 1);
  c.MoveTo(left, top + line - line / 8);
  c.LineTo(right, top + line - line / 8);
  c.SetFont("Arial", 9, false);
  for (int block = 0; block < ScoreBlockCount; ++block) {
    const TAuditScore& s = audit.Scores[block];
    const TAuditChange& change = audit.Change[block];
    // Cells pair with Headings by position alone, so a new figure needs its place in both lists.
    const std::string cells[Columns] = {AuditScoreLabels[block],  std::to_string(s.N()),
                                        AuditFigure(s.Mean, 2),   AuditFigure(s.Sd, 2),
                                        AuditFigure(s.Median, 2), std::to_string(s.Below),
                                        std::to_string(s.Within), std::to_string(s.Above),
                                        std::to_string(change.N), AuditFigure(change.Mean, 2, true)};
    for (int column = 0; column < Columns; ++column) put(column, top + line * (block + 1), cells[column]);
  }
}

// The wording describes what BinOf, LongestBar and the audit's counts do, and has to change with
// them.
void DrawNotes(Canvas& c, const TRect& rect) {
  c.SetFont("Arial", 8, false);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.TextRectWordBreak(
      rect,
      "Bars: the patients whose latest mean of the score rounds to that tenth, each column's largest count "
      "the widest. n: patients whose latest visit (the last with a readable test date) has an answered item in the "
      "score. "
      "sd with n - 1. Below, within and above: the latest means against the norm band of the record's "
      "omit-cost setting, its ends within. Change: from the first dated visit to the latest, over the "
      "patients with two dated visits or more.\n"
      "This is not a study: one clinic's latest visits against published norms, with no adjustment for "
      "who the patients are and no test of significance.");
}

}  // namespace

std::vector<TAuditBandGroup> AuditBandGroups(const TAuditScore& score, int column) {
  std::vector<TAuditBandGroup> groups = {{ScoreNorm(column, 0), false, {}}};
  const TScoreNorm omitted = ScoreNorm(column, 1);
  // Equal bands must stay one group, or the loop below would count each matching point in both.
  if (omitted.Lower != groups[0].Norm.Lower || omitted.Upper != groups[0].Norm.Upper)
    groups.push_back({omitted, true, {}});
  for (const TAuditPoint& point : score.Points) {
    for (TAuditBandGroup& group : groups)
      if (point.Norm.Lower == group.Norm.Lower && point.Norm.Upper == group.Norm.Upper)
        group.Means.push_back(point.Mean);
  }
  // A band without patients is shown only where the column has no other.
  if (groups.size() > 1 && groups[1].Means.empty()) groups.pop_back();
  // The order of the two checks matters: when both groups are empty the second has already gone,
  // and the cost-in band stays as the column's only one.
  if (groups.size() > 1 && groups[0].Means.empty()) groups.erase(groups.begin());
  return groups;
}

void DrawAuditPage(const TSurface& paper, const TAudit& audit, const std::string& printed) {
  Canvas& c = paper.C;
  const int w = paper.W;
  const int h = paper.H;
  c.SetFontColor(clBlack);
  c.SetBrushStyle(TBrushStyle::bsClear);
  c.SetFont("Arial", 14, true);
  const char* const title = "VORN outcome audit";
  c.TextOut(w / 2 - Trunc(c.TextWidth(title) * 0.5), Trunc(h * 0.05), title);
  c.SetFont("Arial", 9, false);
  const std::string counts = std::to_string(audit.Files) + " patient files, " + std::to_string(audit.Refused) +
                             " refused; " + std::to_string(audit.Patients) +
                             " patients, each at the latest visit. Printed: " + printed;
  c.TextOut(w / 2 - Trunc(c.TextWidth(counts) * 0.5), Trunc(h * 0.085), counts);

  const TAuditPlot plot{TRect{Trunc(w * 0.12), Trunc(h * 0.13), Trunc(w * 0.92), Trunc(h * 0.56)}};
  DrawChart(c, plot, audit);
  DrawLegend(c, plot.Box.Left, Trunc(h * 0.605));
  // The table gets no lower limit: its height follows from its font and ScoreBlockCount, and it
  // has to end above 0.81, where the notes begin.
  DrawTable(c, Trunc(w * 0.08), Trunc(w * 0.92), Trunc(h * 0.65), audit);
  DrawNotes(c, TRect{Trunc(w * 0.08), Trunc(h * 0.81), Trunc(w * 0.92), Trunc(h * 0.95)});
}

}  // namespace vorn
