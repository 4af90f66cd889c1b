// The charts on the recording canvas. Surfaces of 1000 x 700 with a work area
// 630 wide, so that screen fonts have their design sizes: at 96 dpi the
// recording canvas makes 8-point text 12 high with characters 5 wide (6 bold),
// 9-point text 13 high with characters 6 wide (7 bold).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "graphs/VisitsChart.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/Contrast.h"

namespace vorn {
namespace {

using Kind = TDrawnPrimitive::TKind;

// The answers must be at least ItemCount (15) characters long, a blank standing for no answer,
// because the copy takes that many bytes whatever the string's length. The two settings are
// written before ScoreRecord runs, so that scoring sees them.
TClientRecord Answered(const char* answers, int omitCost = 0, int hearsWell = 0) {
  InitItemTable();
  TClientRecord record;
  NewRecord(record);
  std::memcpy(record.Responses, answers, ItemCount);
  record.OmitCostItem = omitCost;
  record.HearsWell = hearsWell;
  ScoreRecord(record);
  return record;
}

// Several summaries may share the default name: the tests take up to three of them and expect a
// series for each.
TComparisonSummary Summary(const TClientRecord& record, const std::string& name = "OTHER.VRN") {
  return SummaryOf(name, record);
}

// Answer D counts 4 on the scale of 7, and a reversed item counts 8 minus its answer, again 4. So
// the default record has a mean of 4.0 in every block, which the table tests count on.
struct ChartFixture {
  explicit ChartFixture(TClientRecord r = Answered("DDDDDDDDDDDDDDD")) : Record(r) {}
  // As the graph page does: the mismatch worked out afresh before each drawing.
  TChartInputs Inputs() {
    // The flag describes the store as it is at this moment, and a value set by hand is
    // overwritten. Call Inputs() after the last change to Store or Record.
    Mismatch = CostSettingMismatchOf(Store, Record);
    return TChartInputs{Record, Store, FileName, Mismatch};
  }
  // Only the work area's width varies, and with it the font sizes. All surfaces made here share
  // one Canvas, so what is drawn through them adds up in Canvas.Drawn until a test clears it.
  TSurface Screen(int workAreaWidth = 630) { return ScreenSurface(Canvas, 1000, 700, workAreaWidth); }

  TClientRecord Record;
  TComparisonStore Store;
  std::string FileName = "SMITH.VRN";
  std::uint8_t Mismatch = 0;
  RecordingCanvas Canvas;
};

// Draws one symbol on a canvas of its own, so that the fixture's recording stays untouched, and
// returns its vertices as the expected value for other tests. at(0) throws if nothing was drawn.
// The vertex order itself is pinned with literal numbers in SymbolVerticesInDrawingOrder.
std::vector<TPoint> Symbol(TSymbol symbol, int x, int y, int e) {
  RecordingCanvas canvas;
  DrawSymbol(canvas, symbol, x, y, e);
  return canvas.Drawn.at(0).Points;
}

// ---- score chart ----

TEST(ScoreChartTest, NormsLieAtTheirTruncatedTenthsUnderBothCostSettings) {
  const struct {
    // The norms are in tenths of a scale point, so 54 is 5.4. Columns 1 and 3 change with the cost
    // setting; column 2 is listed under both settings to show that it does not.
    int Column, Omit, Upper, Lower, Mean;
  } table[] = {{1, 0, 54, 40, 48}, {1, 1, 56, 39, 48}, {2, 0, 60, 37, 49}, {2, 1, 60, 37, 49},
               {3, 0, 56, 40, 46}, {3, 1, 65, 40, 53}, {4, 0, 50, 22, 35}, {5, 0, 66, 46, 55}};
  for (const auto& row : table) {
    const TScoreNorm norm = ScoreNorm(row.Column, row.Omit);
    EXPECT_EQ(Tenths(norm.Upper), row.Upper) << row.Column << "/" << row.Omit;
    EXPECT_EQ(Tenths(norm.Lower), row.Lower) << row.Column << "/" << row.Omit;
    EXPECT_EQ(Tenths(norm.Mean), row.Mean) << row.Column << "/" << row.Omit;
  }
}

TEST(ScoreChartTest, GeometryOnScreenWorkedOutByHand) {
  ChartFixture f;
  const TSurface screen = f.Screen();
  // L 60, R 580, T 49, B 350; x step 104; y step 301/70 = 4.3 in single precision.
  EXPECT_EQ(ScoreChartX(screen, 1), 112);
  // A column's symbols sit in the middle of its 104-pixel step: 60 + 4.5 x 104 = 528 for column 5,
  // as 60 + 0.5 x 104 = 112 for column 1.
  EXPECT_EQ(ScoreChartX(screen, 5), 528);
  EXPECT_EQ(ScoreChartY(screen, 0), 350);
  EXPECT_EQ(ScoreChartY(screen, 60), 91);  // 350 - 258.0000114
  // 350 - 37 x 4.3 = 190.9, cut to 190. Rounding instead of truncating would move this and the two
  // neighbouring values by a pixel.
  EXPECT_EQ(ScoreChartY(screen, 37), 190);
  EXPECT_EQ(ScoreChartY(screen, 70), 48);  // 350 - 301.0000134: a row above the frame's top

  DrawScoreChart(screen, f.Inputs());
  const auto frame = f.Canvas.OfKind(Kind::Rectangle).at(0);
  // The rectangle's second corner is one past the last pixel painted, so the frame's R 580 and B
  // 350 are recorded as 581 and 351.
  EXPECT_EQ(frame.Points, (std::vector<TPoint>{{60, 49}, {581, 351}}));
  EXPECT_EQ(frame.Brush.Color, 0xB0FFFFu);
  // Column 2's band from tenth 60 down to 37, e = half the height of "X" = 6.
  const auto bands = f.Canvas.OfKind(Kind::FillRect);
  ASSERT_EQ(bands.size(), 5u);
  // Column 2 is centred at 60 + 1.5 x 104 = 216, and the band reaches 6 to either side. Its lower
  // end is 191, one past row 190, so that the row of tenth 37 is filled too.
  EXPECT_EQ(bands[1].Points, (std::vector<TPoint>{{210, 91}, {222, 191}}));
  EXPECT_EQ(bands[1].Brush.Color, clSilver);
  const auto discs = f.Canvas.OfKind(Kind::RoundRect);
  ASSERT_EQ(discs.size(), 5u);
  EXPECT_EQ(discs[1].Corner, (TPoint{20, 20}));
  EXPECT_EQ(discs[1].Brush.Color, clBlack);
  // Six dotted grid lines: 7 is the frame's edge.
  const auto grid = f.Canvas.OfKind(Kind::Line);
  ASSERT_EQ(grid.size(), 6u);
  EXPECT_EQ(grid[0].Pen, (TPen{clSilver, 1, TPenStyle::psDot}));
  // The first line is that of value 1, tenth 10. It starts at 61, one pixel inside the frame's
  // left edge.
  EXPECT_EQ(grid[0].Points, (std::vector<TPoint>{{61, ScoreChartY(screen, 10)}, {580, ScoreChartY(screen, 10)}}));
}

// With the cost item left out, column 1's band runs from 5.6 to 3.9 and column 3's from 6.5 to
// 4.0. Column 1's mean stays at 4.8, so only its band shows the change, while column 3's disc
// moves from 4.6 to 5.3.
TEST(ScoreChartTest, OmittedCostMovesTheCostDependentNorms) {
  ChartFixture f(Answered("DDDDDDDDDDDDDDD", 1));
  const TSurface screen = f.Screen();
  DrawScoreChart(screen, f.Inputs());
  const auto bands = f.Canvas.OfKind(Kind::FillRect);
  ASSERT_EQ(bands.size(), 5u);
  EXPECT_EQ(bands[0].Points[0].Y, ScoreChartY(screen, 56));
  EXPECT_EQ(bands[0].Points[1].Y, ScoreChartY(screen, 39) + 1);
  EXPECT_EQ(bands[2].Points[0].Y, ScoreChartY(screen, 65));
  EXPECT_EQ(bands[2].Points[1].Y, ScoreChartY(screen, 40) + 1);
  const auto discs = f.Canvas.OfKind(Kind::RoundRect);
  // A disc is recorded by its top left corner, which lies e = 6 above the mean's row.
  EXPECT_EQ(discs[0].Points[0].Y, ScoreChartY(screen, 48) - 6);
  EXPECT_EQ(discs[2].Points[0].Y, ScoreChartY(screen, 53) - 6);
}

// One summary has the record's cost setting and the other does not; a single differing one is
// enough to hide the norms that depend on it.
TEST(ScoreChartTest, AMismatchedSummaryHidesTheNormsOfColumnsOneAndThree) {
  ChartFixture f;
  f.Store.Take(Summary(Answered("EEEEEEEEEEEEEEE", 0)));
  f.Store.Take(Summary(Answered("EEEEEEEEEEEEEEE", 1)));
  f.Mismatch = 0;
  const TSurface screen = f.Screen();
  DrawScoreChart(screen, f.Inputs());
  // Inputs() replaced the 0 set above while it gathered the arguments for the drawing.
  EXPECT_EQ(f.Mismatch, 1);
  std::vector<int> bandColumns;
  // A band's left edge is 6 short of its column's centre, so adding 6 gives back the x to compare
  // with ScoreChartX.
  for (const auto& band : f.Canvas.OfKind(Kind::FillRect)) bandColumns.push_back(band.Points[0].X + 6);
  EXPECT_EQ(bandColumns, (std::vector<int>{ScoreChartX(screen, 2), ScoreChartX(screen, 4), ScoreChartX(screen, 5)}));
  EXPECT_EQ(f.Canvas.OfKind(Kind::RoundRect).size(), 3u);
  // Both profiles in full, and the current record's.
  EXPECT_EQ(f.Canvas.OfKind(Kind::Polyline).size(), 3u);
  // Three series of five symbols. Hiding norms takes nothing away from the profiles themselves.
  EXPECT_EQ(f.Canvas.OfKind(Kind::Polygon).size(), 15u);

  // Equal settings only: no mismatch, and the flag is recomputed, not kept.
  f.Store.Clear();
  f.Store.Take(Summary(Answered("EEEEEEEEEEEEEEE", 0)));
  // Without this the counts below would include the first drawing's bands.
  f.Canvas.Drawn.clear();
  DrawScoreChart(screen, f.Inputs());
  EXPECT_EQ(f.Mismatch, 0);
  EXPECT_EQ(f.Canvas.OfKind(Kind::FillRect).size(), 5u);
}

TEST(ScoreChartTest, SeriesInSlotOrderWithTheirColoursAndSymbolsTheCurrentRecordLast) {
  ChartFixture f;
  // Three comparison records with different answers, so that a series drawn from the wrong slot
  // would show up at the wrong height.
  const TClientRecord others[3] = {Answered("AAAAAAAAAAAAAAA"), Answered("BBBBBBBBBBBBBBB"),
                                   Answered("GGGGGGGGGGGGGGG")};
  for (const auto& other : others) f.Store.Take(Summary(other));
  const TSurface screen = f.Screen();
  DrawScoreChart(screen, f.Inputs());
  const auto lines = f.Canvas.OfKind(Kind::Polyline);
  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(symbols.size(), 20u);
  const TSeries series[4] = {SlotSeries[0], SlotSeries[1], SlotSeries[2], CurrentSeries};
  // The current record comes last, as it is drawn last and so lies over the comparisons. The index
  // is the same in series, scores and lines.
  const TScoreBlock* scores[4] = {others[0].Scores, others[1].Scores, others[2].Scores, f.Record.Scores};
  EXPECT_EQ((std::vector<TColor>{series[0].Color, series[1].Color, series[2].Color, series[3].Color}),
            (std::vector<TColor>{clGreen, clFuchsia, clPurple, clBlue}));
  for (int s = 0; s < 4; ++s) {
    // Only the current record's line is 2 wide.
    EXPECT_EQ(lines[s].Pen, (TPen{series[s].Color, s == 3 ? 2 : 1, TPenStyle::psSolid}));
    // The line joins the subscales only, columns 2 to 5.
    ASSERT_EQ(lines[s].Points.size(), 4u);
    // Blocks count from 0 and columns from 1, so scores[s][1] is the block shown in column 2.
    EXPECT_EQ(lines[s].Points[0], (TPoint{ScoreChartX(screen, 2), ScoreChartY(screen, Tenths(scores[s][1].Mean))}));
    for (int n = 1; n <= 5; ++n) {
      // The symbols come in groups of five, one group to a series: the current record's fifth is 3
      // x 5 + 5 - 1 = 19, the last of the twenty.
      const auto& symbol = symbols[s * 5 + n - 1];
      EXPECT_EQ(symbol.Points, Symbol(series[s].Symbol, ScoreChartX(screen, n),
                                      ScoreChartY(screen, Tenths(scores[s][n - 1].Mean)), 6));
      EXPECT_EQ(symbol.Brush, (TBrush{series[s].Color, TBrushStyle::bsSolid}));
      // The current record's line needs a pen of 2, so the chart has to set the width back to 1
      // before it outlines that record's symbols.
      EXPECT_EQ(symbol.Pen.Width, 1);
    }
  }
  // What the chart leaves for the table and the response pattern.
  EXPECT_EQ(f.Canvas.Brush(), (TBrush{clWhite, TBrushStyle::bsClear}));
  EXPECT_EQ(f.Canvas.Pen().Color, clBlue);
  EXPECT_EQ(f.Canvas.Font().Size, 8);
  EXPECT_EQ(f.Canvas.Font().Color, clBlack);
}

// The order matters: the hourglass and the bow tie are the same four corners of a square, and only
// the crossing of their edges gives the shape. Other tests read sizes from these positions too:
// the triangle's first two vertices, and the diamond's first and third, are 2e apart.
TEST(ScoreChartTest, SymbolVerticesInDrawingOrder) {
  EXPECT_EQ(Symbol(TSymbol::Diamond, 50, 60, 5), (std::vector<TPoint>{{45, 60}, {50, 55}, {55, 60}, {50, 65}}));
  EXPECT_EQ(Symbol(TSymbol::Hourglass, 50, 60, 5), (std::vector<TPoint>{{45, 55}, {55, 55}, {45, 65}, {55, 65}}));
  EXPECT_EQ(Symbol(TSymbol::BowTie, 50, 60, 5), (std::vector<TPoint>{{45, 65}, {45, 55}, {55, 65}, {55, 55}}));
  EXPECT_EQ(Symbol(TSymbol::TriangleDown, 50, 60, 5), (std::vector<TPoint>{{45, 55}, {55, 55}, {50, 65}}));
}

TEST(ScoreChartTest, OnlySymbolsOfBlocksWithMissingAnswersAreRed) {
  // Item 1 ("BS") unanswered: the global and Positive Effect symbols are red.
  ChartFixture f(Answered(" DDDDDDDDDDDDDD"));
  DrawScoreChart(f.Screen(), f.Inputs());
  std::vector<TColor> colours;
  for (const auto& symbol : f.Canvas.OfKind(Kind::Polygon)) colours.push_back(symbol.Brush.Color);
  // The colours follow the columns, the global score first. The line, checked next, stays blue,
  // since red marks single symbols and not the series.
  EXPECT_EQ(colours, (std::vector<TColor>{clRed, clRed, clBlue, clBlue, clBlue}));
  EXPECT_EQ(f.Canvas.OfKind(Kind::Polyline).at(0).Pen.Color, clBlue);
}

// The bottom edge, y 350, is the height of value 0. The lowest answered mean is 1, at 350 - 43 =
// 307, so a symbol on the edge cannot be taken for a real score, and its red says why it is there.
TEST(ScoreChartTest, ASubscaleWithNoAnswersLiesOnTheBottomEdge) {
  ChartFixture f(Answered("               "));
  const TSurface screen = f.Screen();
  DrawScoreChart(screen, f.Inputs());
  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  ASSERT_EQ(symbols.size(), 5u);
  EXPECT_EQ(symbols[1].Points, Symbol(TSymbol::TriangleDown, ScoreChartX(screen, 2), 350, 6));
  EXPECT_EQ(symbols[1].Brush.Color, clRed);
}

TEST(ScoreChartTest, ScreenTextsFollowTheWorkArea) {
  ChartFixture f;
  // A work area of 1024 instead of 630 raises the 8-point texts to 14 and the 9-point ones to 15.
  DrawScoreChart(f.Screen(1024), f.Inputs());
  EXPECT_EQ(f.Canvas.FindText("7")->Font.Size, 14);
  EXPECT_EQ(f.Canvas.FindText("Global")->Font.Size, 14);
  const TDrawnPrimitive* title = f.Canvas.FindText("VORN scores");
  EXPECT_EQ(title->Font.Size, 15);
  EXPECT_TRUE(title->Font.Bold);
  // The caption is turned, of normal weight, at the title's size.
  const TDrawnPrimitive* caption = f.Canvas.FindText("Satisfaction");
  EXPECT_TRUE(caption->Font.Turned);
  EXPECT_FALSE(caption->Font.DrawnBold());
  EXPECT_EQ(caption->Font.Size, 15);
  EXPECT_EQ(caption->Font.Color, clWindowText);  // the colour the chart found
  // e: half the height of "X" in 14-point text (em 18.67, height 21).
  const auto symbol = f.Canvas.OfKind(Kind::Polygon).at(0).Points;
  // The first polygon is a downward triangle, whose first two vertices span its width of 2e. Half
  // of 21 is cut to e = 10.
  EXPECT_EQ(symbol[1].X - symbol[0].X, 2 * 10);
}

TEST(ScoreChartTest, OnPaperSymbolsAreTwiceTheWidthOfJInTheBoldTitleFont) {
  ChartFixture f;
  // The argument is the resolution in dots per inch; the fixture's own canvas is left unused here,
  // so the paper values cannot mix with screen ones.
  RecordingCanvas printer(600);
  std::uint8_t mismatch = 0;
  const TSurface paper = PaperSurface(printer, 4800, 6600);
  PrintScoreChart(paper, TChartInputs{f.Record, f.Store, "", mismatch});
  // 9 points bold at 600 dpi: em 75, "J" 45 wide.
  const auto symbols = printer.OfKind(Kind::Polygon);
  ASSERT_EQ(symbols.size(), 5u);
  // The symbol is 2 x 45 = 90 wide, so its half-size e is 45. The disc's corner below is 90 as
  // well, where the screen has a fixed 20.
  EXPECT_EQ(symbols[0].Points[1].X - symbols[0].Points[0].X, 90);
  EXPECT_EQ(symbols[0].Pen.Width, 2);
  const auto discs = printer.OfKind(Kind::RoundRect);
  EXPECT_EQ(discs[0].Corner, (TPoint{90, 90}));
  EXPECT_EQ(printer.OfKind(Kind::Rectangle).at(0).Brush.Color, clPaleYellow);
  EXPECT_TRUE(printer.FindText("1")->Font.Bold);
  EXPECT_EQ(printer.Pen().Width, 2);
}

TEST(NormLegendTest, BoxSamplesAndTextsOnPaper) {
  RecordingCanvas printer(600);
  PrintNormLegend(PaperSurface(printer, 4800, 6600));
  // 8 points at 600 dpi: em 66.67, height 76; GL 576, GR 2064, GT 3003, GB 3086.
  const auto box = printer.OfKind(Kind::Rectangle).at(0);
  // The second corner is GR and GB themselves, without the extra pixel that the score chart's
  // frame has on the screen.
  EXPECT_EQ(box.Points, (std::vector<TPoint>{{576, 3003}, {2064, 3086}}));
  EXPECT_EQ(box.Brush.Style, TBrushStyle::bsClear);
  // e 30, ym 3044; GW 1488.
  EXPECT_EQ(printer.OfKind(Kind::FillRect).at(0).Points, (std::vector<TPoint>{{576 + 96, 3014}, {576 + 186, 3075}}));
  // The disc's centre is at x 1617 and reaches e = 30 to every side of ym 3044, from 3014 to 3074.
  // The band sample above ends one lower, at 3075.
  EXPECT_EQ(printer.OfKind(Kind::RoundRect).at(0).Points, (std::vector<TPoint>{{1617 - 30, 3014}, {1617 + 30, 3074}}));
  EXPECT_EQ(printer.FindText("20th to 80th Percentile")->Points[0], (TPoint{576 + 215, 3010}));
  EXPECT_EQ(printer.FindText("Norm")->Points[0], (TPoint{576 + 1116, 3010}));
}

// ---- score table ----

TEST(FormatMeanTest, OneDecimalWithHalvesAwayFromZero) {
  // 4.25 is exact in binary, so it is a true half and shows the rounding away from zero; rounding
  // halves to even would give 4.2. 4.35f is stored slightly below 4.35 and so gives 4.3. A small
  // negative that rounds to zero loses its sign, and 1e20 is too large for a 64-bit integer, so
  // its digits cannot come from such a cast.
  const struct {
    float In;
    const char* Out;
  } cases[] = {{4.25f, "4.3"},
               {0.0f, "0.0"},
               {4.75f, "4.8"},
               {4.35f, "4.3"},
               {0.05f, "0.1"},
               {7.0f, "7.0"},
               {-4.25f, "-4.3"},
               {-0.04f, "0.0"},
               {17.0f / 4, "4.3"},
               {11.0f / 6, "1.8"},
               {1e20f, "100000002004087734272.0"},
               {std::numeric_limits<float>::quiet_NaN(), "NAN"},
               {std::numeric_limits<float>::infinity(), "INF"}};
  for (const auto& c : cases) EXPECT_EQ(FormatMean(c.In), c.Out) << c.In;
}

// Without a last name the label is "Current file", even when there is a date. With one, it is the
// file name and the date, and the extension is dropped only when written in capitals: "smith.vrn"
// stays whole. An empty file name leaves the separator in place.
TEST(ScoreTableTest, CurrentRowLabel) {
  TClientRecord record = Answered("DDDDDDDDDDDDDDD");
  WriteTextField(record.TestDate, "03/14/2024");
  EXPECT_EQ(CurrentRowLabel(record, "SMITH.VRN"), "Current file");
  WriteTextField(record.LastName, "Smith");
  EXPECT_EQ(CurrentRowLabel(record, "SMITH.VRN"), "SMITH - 03/14/2024");
  EXPECT_EQ(CurrentRowLabel(record, "smith.vrn"), "smith.vrn - 03/14/2024");
  EXPECT_EQ(CurrentRowLabel(record, ""), " - 03/14/2024");
}

// The current row comes first in the table and the summaries below it, the reverse of the chart's
// drawing order. The summary differs in both settings, so a mark put in the wrong row would change
// the count of "X".
TEST(ScoreTableTest, RowsSymbolsMeansAndMarks) {
  ChartFixture f(Answered("DDDDDDDDDDDDDDD", 1, 1));
  WriteTextField(f.Record.LastName, "Smith");
  WriteTextField(f.Record.TestDate, "03/14/2024");
  TClientRecord other = Answered("DDDDDDDDDDDDDDD");
  WriteTextField(other.TestDate, "01/02/2023");
  f.Store.Take(Summary(other, "JONES.VRN"));
  const TSurface screen = f.Screen();
  DrawScoreTable(screen, f.Inputs());

  // Lt 10, Rt 990, Tt 476, TW 980; rowH trunc(12 * 1.2) = 14, hN 12, s 4.
  const auto rectangles = f.Canvas.OfKind(Kind::Rectangle);
  ASSERT_EQ(rectangles.size(), 5u);
  // The height is four units of rowH: two for the headers, one for the current record and one for
  // the summary, 476 + 4 x 14 = 532, and one more for the rectangle's far edge.
  EXPECT_EQ(rectangles[0].Points, (std::vector<TPoint>{{10, 476}, {991, 476 + 4 * 14 + 1}}));
  EXPECT_EQ(rectangles[0].Brush.Color, 0xBFD0EFu);
  // The global column runs from 45% to 52% of the table's width: trunc(980 x 0.45) = 441 and
  // trunc(980 x 0.52) = 509.
  EXPECT_EQ(rectangles[1].Points, (std::vector<TPoint>{{10 + 441, 476}, {10 + 509 + 1, 476 + 4 * 14 + 1}}));
  // Headers on the cell fill, centred: "GBL" at 10 + trunc(980 * 0.485) - 7.
  const TDrawnPrimitive* gbl = f.Canvas.FindText("GBL");
  // Three characters of 5 make 15, and half of that, cut to 7, brings the text's left end back
  // from the column's centre.
  EXPECT_EQ(gbl->Points[0], (TPoint{10 + 475 - 7, 476 + 7}));
  EXPECT_EQ(gbl->Brush.Style, TBrushStyle::bsSolid);

  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  ASSERT_EQ(symbols.size(), 2u);
  // The symbol lies in the middle of its row: 28 for the headers and half of 14 gives 35. The next
  // row's is 14 lower, at 49.
  EXPECT_EQ(symbols[0].Points, Symbol(TSymbol::TriangleDown, 10 + 34, 476 + 35, 4));
  EXPECT_EQ(symbols[1].Points, Symbol(TSymbol::Diamond, 10 + 34, 476 + 49, 4));
  EXPECT_EQ(symbols[1].Brush, (TBrush{clGreen, TBrushStyle::bsSolid}));

  const TDrawnPrimitive* label = f.Canvas.FindText("SMITH - 03/14/2024");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Points[0], (TPoint{10 + 68, 476 + 28 + 1}));
  EXPECT_EQ(label->Brush.Style, TBrushStyle::bsClear);
  EXPECT_NE(f.Canvas.FindText("JONES - 01/02/2023"), nullptr);
  // Both marks of the current row; none on the summary's.
  const auto texts = f.Canvas.Texts();
  // The two marks stand for the omitted cost item and for hearing well, both of them set in the
  // fixture's record.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "X"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "4.0"), 10);  // five means in each row
  EXPECT_EQ(f.Canvas.FindText("Red symbols indicate missing data."), nullptr);
}

// A long file name ends in "..." before the first column rule, on the
// screen and on paper; a short one is drawn whole.
TEST(ScoreTableTest, ALongFileNameIsClippedInItsCell) {
  // Each pass makes its own fixture, so the store and the recording start empty. The paper pass
  // also draws on the fixture's canvas, whose text sizes are those of 96 dpi.
  for (bool onPaper : {false, true}) {
    SCOPED_TRACE(onPaper ? "paper" : "screen");
    ChartFixture f;
    // On the screen 250 letters of 5 take 1250 pixels, while the cell has 441 - 68 = 373 for the
    // label, so the name must be cut.
    f.Store.Take(Summary(f.Record, std::string(250, 'W') + ".VRN"));
    f.Store.Take(Summary(f.Record, "SHORT.VRN"));
    const TSurface surface = onPaper ? PaperSurface(f.Canvas, 4800, 6600) : f.Screen();
    DrawScoreTable(surface, f.Inputs());
    // The table's edges and first rule as fractions of the surface. On the screen that is 10 to
    // 990 with the rule at 10 + 441 = 451; on paper 144 to 3264 with the rule at 144 + 1279 =
    // 1423.
    const int width = surface.W, left = onPaper ? Trunc(width * 0.03) : Trunc(width * 0.01);
    const int right = onPaper ? Trunc(width * 0.68) : Trunc(width * 0.99);
    const int rule = left + Trunc((right - left) * (onPaper ? 0.41 : 0.45));
    std::optional<TDrawnPrimitive> clipped;
    for (const TDrawnPrimitive& drawn : f.Canvas.OfKind(Kind::Text))
      if (drawn.Text.starts_with("WWW")) clipped = drawn;
    ASSERT_TRUE(clipped.has_value());
    EXPECT_TRUE(clipped->Text.ends_with("...")) << clipped->Text;
    // The end of the text, dots included, must lie before the rule; being shortened is not enough.
    EXPECT_LT(clipped->Points[0].X + f.Canvas.TextWidth(clipped->Text), rule);
    EXPECT_NE(f.Canvas.FindText("SHORT - " + ReadTextFieldUtf8(f.Record.TestDate)), nullptr);
  }
}

TEST(ScoreTableTest, MissingDataTurnsMeansRedAndShowsTheLegendUntilCleared) {
  ChartFixture f;
  f.Store.Take(Summary(Answered("D DDDDDDDDDDDDD")));  // item 2 ("NF") unanswered
  DrawScoreTable(f.Screen(), f.Inputs());
  const TDrawnPrimitive* legend = f.Canvas.FindText("Red symbols indicate missing data.");
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->Font.Color, clRed);
  // The legend stands one row height of 14 above the table's top edge.
  EXPECT_EQ(legend->Points[0], (TPoint{10, 476 - 14}));
  // A blank answer is left out of its mean, and the others are all 4, so even the incomplete means
  // read "4.0". Only the colour tells them apart, hence the list of colours.
  std::vector<TColor> meanColours;
  for (const auto& text : f.Canvas.OfKind(Kind::Text)) {
    if (text.Text == "4.0") meanColours.push_back(text.Font.Color);
  }
  // Ten means of 4.0; the summary's global and NF are red.
  EXPECT_EQ(meanColours.size(), 10u);
  EXPECT_EQ(std::count(meanColours.begin(), meanColours.end(), clRed), 2);
  // The table must put black back after its red texts, or whatever is drawn next would come out
  // red.
  EXPECT_EQ(f.Canvas.Font().Color, clBlack);

  f.Store.Clear();
  f.Canvas.Drawn.clear();
  DrawScoreTable(f.Screen(), f.Inputs());
  EXPECT_EQ(f.Canvas.FindText("Red symbols indicate missing data."), nullptr);
  // Two header rows and the current record's: without the summary the table is one row shorter.
  EXPECT_EQ(f.Canvas.OfKind(Kind::Rectangle).at(0).Points[1].Y, 476 + 3 * 14 + 1);
}

// ---- item chart ----

TEST(ItemChartTest, GeometryAndTheTruncationOfValues) {
  ChartFixture f;
  const TSurface screen = f.Screen();
  // 3.53 as a float lies just below 3.53, so a hundred times that is cut to 352 and not 353.
  EXPECT_EQ(Hundredths(3.53f), 352);
  // left 500, right 980: step 0.6; rows: top 28, bottom 644, step 616/19.
  EXPECT_EQ(ItemChartX(screen, 352), 711);
  // The scale runs from 0 to 8 over 480 pixels, 0.6 for each hundredth: 700 gives 500 + 420 = 920,
  // which leaves the last eighth empty.
  EXPECT_EQ(ItemChartX(screen, 0), 500);
  EXPECT_EQ(ItemChartX(screen, 700), 920);
  // Rows count from the bottom, row 0 being the lowest, and the 16 is half of the step 32.42 cut
  // to a whole number, so the result is the row's middle.
  EXPECT_EQ(ItemChartRowY(screen, 0), 644 - 16);
  // The step is worked out in single precision and only then widened, as the expression spells
  // out. By hand: 644 - 583.58 = 60.42, cut to 60, less 16 gives 44.
  EXPECT_EQ(ItemChartRowY(screen, 18), Trunc(644 - 18 * static_cast<double>(616.0f / 19)) - 16);
}

TEST(ItemChartTest, RowsBandsGridNormsAndTheCurrentPatient) {
  ChartFixture f(Answered("GGGGGGGGGGGGGGG"));
  const TSurface screen = f.Screen();
  DrawItemChart(screen, f.Inputs());
  const auto rectangles = f.Canvas.OfKind(Kind::Rectangle);
  ASSERT_EQ(rectangles.size(), 5u);
  EXPECT_EQ(rectangles[0].Points, (std::vector<TPoint>{{500, 28}, {981, 645}}));
  EXPECT_EQ(rectangles[0].Brush.Color, clWhite);
  const TColor bands[4] = {clPaleYellow, clSkyBlue, clPaleYellow, clSkyBlue};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rectangles[i + 1].Brush.Color, bands[i]);
    EXPECT_EQ(rectangles[i + 1].Pen.Color, bands[i]);
  }
  // The topmost band ends at the height of row 11, which carries the heading "Service and Cost".
  EXPECT_EQ(rectangles[1].Points[1].Y, ItemChartRowY(screen, 11));
  // The last band's corner is one short of the frame's 981 and 645, so that the bands do not paint
  // over the frame's right and bottom lines.
  EXPECT_EQ(rectangles[4].Points[1], (TPoint{980, 644}));

  // 19 row texts, headings bold, then the footnotes and numerals.
  const TDrawnPrimitive* heading = f.Canvas.FindText("Service and Cost");
  EXPECT_TRUE(heading->Font.Bold);
  EXPECT_EQ(heading->Points[0], (TPoint{20, ItemChartRowY(screen, 11) - 6}));
  EXPECT_FALSE(f.Canvas.FindText("15. How dependable is h'aid")->Font.Bold);
  EXPECT_EQ(f.Canvas.FindText("  * Item 11 is not scored if patient hears well on telephone w/out aids.")->Font.Size,
            6);
  // 7 vertical and 15 horizontal dotted lines.
  EXPECT_EQ(f.Canvas.OfKind(Kind::Line).size(), 22u);

  EXPECT_EQ(f.Canvas.OfKind(Kind::FillRect).size(), 15u);
  const auto means = f.Canvas.OfKind(Kind::RoundRect);
  ASSERT_EQ(means.size(), 15u);
  // The tenth place in the display order is item 2's. Its mean lies at 500 + 352 x 0.6 = 711.2,
  // cut to 711, and the mark starts h = 6 to the left.
  EXPECT_EQ(means[9].Points[0].X, ItemChartX(screen, 352) - 6);  // item 2's mean 3.53, h 6
  EXPECT_EQ(means[9].Corner, (TPoint{10, 10}));

  // Top of the scale: 7/8 of the width, one eighth for the reversed items.
  const auto triangles = f.Canvas.OfKind(Kind::Polygon);
  ASSERT_EQ(triangles.size(), 15u);
  for (int d = 0; d < ItemCount; ++d) {
    // ItemDisplayOrder holds indexes from 0, so 1 is added to get the number printed beside the
    // row.
    const int item = ItemDisplayOrder[d] + 1;
    const bool reversed = item == 2 || item == 4 || item == 7 || item == 13;
    // A reversed item counts 8 - 7 = 1 for the answer G, so its triangle is at 500 + 60 = 560, and
    // the others are at 500 + 420 = 920.
    EXPECT_EQ(triangles[d].Points,
              Symbol(TSymbol::TriangleDown, reversed ? 560 : 920, ItemChartRowY(screen, ItemDisplayRow[d]), 6))
        << item;
    EXPECT_EQ(triangles[d].Brush.Color, clBlue);
  }
}

TEST(ItemChartTest, MissingValuesAreRedAtTheLeftEdge) {
  ChartFixture f(Answered("               "));
  const TSurface screen = f.Screen();
  f.Store.Take(Summary(f.Record));
  DrawItemChart(screen, f.Inputs());
  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  ASSERT_EQ(symbols.size(), 30u);
  for (const auto& symbol : symbols) {
    EXPECT_EQ(symbol.Brush.Color, clRed);
    // The first vertex is the symbol's left end. The current record's triangle has three points
    // and half-size 6, the comparison's diamond four points and half-size 5, so adding the right
    // one gives the centre, which must be the left edge, 500.
    EXPECT_EQ(symbol.Points[0].X + (symbol.Points.size() == 3 ? 6 : 5), 500);
  }
}

TEST(ItemChartTest, OmittedCostEmptiesItem14sRowForEverySeries) {
  ChartFixture f(Answered("DDDDDDDDDDDDDDD", 1));
  f.Store.Take(Summary(Answered("EEEEEEEEEEEEEEE", 1)));
  const TSurface screen = f.Screen();
  DrawItemChart(screen, f.Inputs());
  const int row9 = ItemChartRowY(screen, 9);
  // Finds band, disc or symbol marks that reach row 9, the row of item 14. Lines, texts and
  // rectangles are passed over because they stay. The 8 pixels of slack are well below the row
  // step of 32, so the marks of neighbouring rows do not count.
  const auto touchesRow9 = [&](const TDrawnPrimitive& drawn) {
    return drawn.Kind != Kind::Line && drawn.Kind != Kind::Text && drawn.Kind != Kind::Rectangle &&
           drawn.Points[0].Y <= row9 && row9 <= drawn.Points.back().Y + 8;
  };
  EXPECT_EQ(std::count_if(f.Canvas.Drawn.begin(), f.Canvas.Drawn.end(), touchesRow9), 0);
  EXPECT_EQ(f.Canvas.OfKind(Kind::FillRect).size(), 14u);
  // Two series with 14 symbols each: item 14 is dropped from the comparison as well as from the
  // current record.
  EXPECT_EQ(f.Canvas.OfKind(Kind::Polygon).size(), 28u);
  EXPECT_NE(f.Canvas.FindText("*14. Does h'aid cost seem reasonable"), nullptr);
  EXPECT_EQ(f.Canvas.OfKind(Kind::Line).size(), 22u);  // its dotted line remains
}

// The summary leaves the cost item out and the record does not. The norm of item 14 then fits only
// one of them and is hidden, while both patients' answers to it are still drawn.
TEST(ItemChartTest, AMismatchHidesTheNormMarksOfTheCostItemNotOfItem15) {
  ChartFixture f;
  f.Store.Take(Summary(Answered("EEEEEEEEEEEEEEE", 1)));
  const TSurface screen = f.Screen();
  DrawItemChart(screen, f.Inputs());
  EXPECT_EQ(f.Mismatch, 1);
  std::vector<int> normRows;
  // A disc's top is h = 6 above its row's middle, so adding 6 gives a value to compare with
  // ItemChartRowY.
  for (const auto& mean : f.Canvas.OfKind(Kind::RoundRect)) normRows.push_back(mean.Points[0].Y + 6);
  EXPECT_EQ(normRows.size(), 14u);
  EXPECT_EQ(std::count(normRows.begin(), normRows.end(), ItemChartRowY(screen, 9)), 0);  // item 14
  EXPECT_EQ(std::count(normRows.begin(), normRows.end(), ItemChartRowY(screen, 8)), 1);  // item 15
  EXPECT_EQ(f.Canvas.OfKind(Kind::FillRect).size(), 14u);
  EXPECT_EQ(f.Canvas.OfKind(Kind::Polygon).size(), 30u);  // both series keep item 14
}

TEST(ItemChartTest, EachRowCarriesTheSeriesInSlotOrderOverTheNorms) {
  ChartFixture f;
  for (const char* answers : {"AAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBB", "CCCCCCCCCCCCCCC"}) {
    f.Store.Take(Summary(Answered(answers)));
  }
  DrawItemChart(f.Screen(), f.Inputs());
  std::vector<TColor> order;
  for (const auto& drawn : f.Canvas.Drawn) {
    if (drawn.Kind == Kind::FillRect || drawn.Kind == Kind::RoundRect || drawn.Kind == Kind::Polygon) {
      // A colour is noted only when it changes. Six entries in all therefore also show that each
      // layer is finished over all rows before the next begins; drawing row by row would repeat
      // the sequence for every item.
      if (order.empty() || order.back() != drawn.Brush.Color) order.push_back(drawn.Brush.Color);
    }
  }
  EXPECT_EQ(order, (std::vector<TColor>{clSilver, clBlack, clGreen, clFuchsia, clPurple, clBlue}));
  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  // The first symbol is the diamond of the first slot, whose first and third vertices are its left
  // and right ends.
  EXPECT_EQ(symbols[0].Points[2].X - symbols[0].Points[0].X, 10);  // comparison half-size 5 on screen
}

TEST(ItemChartTest, PaperValues) {
  ChartFixture f;
  RecordingCanvas printer(600);
  std::uint8_t mismatch = 0;
  PrintItemChart(PaperSurface(printer, 4800, 6600), TChartInputs{f.Record, f.Store, "", mismatch});
  // h = trunc(0.4 x the height of "L" in 9 points at 600 dpi, 86) = 34.
  const auto means = printer.OfKind(Kind::RoundRect);
  EXPECT_EQ(means[0].Corner, (TPoint{68, 68}));
  EXPECT_EQ(means[0].Points[1].X - means[0].Points[0].X, 68);
  const auto rectangles = printer.OfKind(Kind::Rectangle);
  // On paper the frame is not filled, and the group bands are white with black outlines, in place
  // of the screen's white frame and coloured bands.
  EXPECT_EQ(rectangles[0].Brush.Style, TBrushStyle::bsClear);
  EXPECT_EQ(rectangles[1].Brush.Color, clWhite);
  EXPECT_EQ(rectangles[1].Pen.Color, clBlack);
  // FindText looks for the exact text, so the printed wording is held to the letter here, apart
  // from that of the screen.
  EXPECT_NE(printer.FindText("6. Is haid worth the trouble"), nullptr);
  EXPECT_NE(printer.FindText("4. Do people notice loss more when wearing h''aid"), nullptr);
  EXPECT_EQ(printer.FindText("1. Understand people you speak with most")->Font.Color, clBlack);
  EXPECT_EQ(printer.FindText("1. Understand people you speak with most")->Font.Size, 9);
}

// ---- response pattern ----

TEST(ResponsePatternTest, ANewRecordLiesFlatOnTheBottomEdge) {
  TClientRecord record;
  NewRecord(record);
  ChartFixture f(record);
  const TSurface screen = f.Screen();
  DrawResponsePattern(screen, f.Inputs());
  const int bottom = 252;  // trunc(700 x 0.36)
  EXPECT_EQ(PatternLevelY(screen, 0), bottom);
  const auto lines = f.Canvas.OfKind(Kind::Line);
  // Fifteen answers are joined by fourteen lines, all at level 0 in a record that has no answers
  // yet.
  ASSERT_EQ(lines.size(), 14u);
  for (const auto& line : lines) EXPECT_EQ(line.Points[1].Y, bottom);
  std::string markers;
  for (const auto& text : f.Canvas.OfKind(Kind::Text)) {
    if (text.Text == "R" || text.Text == "X") {
      markers += text.Text;
      EXPECT_EQ(text.Font.Color, text.Text == "R" ? clRed : clBlack);
      EXPECT_EQ(text.Points[0].Y, bottom - 6);
      EXPECT_EQ(text.Brush, (TBrush{clSkyBlue, TBrushStyle::bsSolid}));  // hides the line
    }
  }
  // The red "R" marks items 2, 4, 7 and 13, the same four that the item chart reverses.
  EXPECT_EQ(markers, "XRXRXXRXXXXXRXX");
}

TEST(ResponsePatternTest, LevelsAndTheLineAroundAnOmittedItem14) {
  // Item 14 is answered here, with A, and yet it gets neither marker nor line, because the cost
  // setting alone decides. The levels are the answers as given: item 13 is a reversed one, but its
  // B stays at level 2.
  ChartFixture f(Answered("ABCDEFGGFEDCBAG", 1));
  const TSurface screen = f.Screen();
  DrawResponsePattern(screen, f.Inputs());
  EXPECT_EQ(AnswerLevel('N'), 0);
  EXPECT_EQ(AnswerLevel(' '), 0);
  EXPECT_EQ(AnswerLevel('G'), 7);
  const auto lines = f.Canvas.OfKind(Kind::Line);
  // Fourteen points are left, hence thirteen lines; the last one goes straight from column 13 to
  // column 15.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0].Points[0], (TPoint{PatternColumnX(screen, 1), PatternLevelY(screen, 1)}));
  EXPECT_EQ(lines.back().Points, (std::vector<TPoint>{{PatternColumnX(screen, 13), PatternLevelY(screen, 2)},
                                                      {PatternColumnX(screen, 15), PatternLevelY(screen, 7)}}));
  // Level 7 is the top edge and level 0 the bottom, 252, so one level is (252 - 63) / 7 = 27
  // pixels.
  EXPECT_EQ(PatternLevelY(screen, 7), 63);  // the top edge, trunc(700 x 0.09)
  int markers = 0;
  for (const auto& text : f.Canvas.OfKind(Kind::Text)) markers += text.Text == "R" || text.Text == "X";
  EXPECT_EQ(markers, 14);
}

TEST(ResponsePatternTest, LabelsFrameAndCaption) {
  ChartFixture f;
  const TSurface screen = f.Screen();
  DrawResponsePattern(screen, f.Inputs());
  // left 650, right 960: column step 310/15.
  EXPECT_EQ(f.Canvas.FindText("10")->Points[0].X, PatternColumnX(screen, 10) - 5);
  EXPECT_EQ(f.Canvas.FindText("5")->Points[0].X, PatternColumnX(screen, 5) - 2);
  // m = trunc(12 x 0.6) = 7.
  const auto frame = f.Canvas.OfKind(Kind::Rectangle).at(0);
  // The frame stands clear of the plot, 3 pixels to the left of 650 and m = 7 above 63 and below
  // 252, so that markers on the outermost levels stay inside it.
  EXPECT_EQ(frame.Points, (std::vector<TPoint>{{647, 63 - 7}, {964, 252 + 7}}));
  EXPECT_EQ(frame.Brush.Color, clSkyBlue);
  EXPECT_EQ(f.Canvas.FindText("N")->Points[0], (TPoint{650 - 15, 252 - 6}));
  const TDrawnPrimitive* caption = f.Canvas.FindText("Responses");
  EXPECT_TRUE(caption->Font.Turned);
  // The nine letters of 6 are 54 long. Turned text runs upwards from its point, so it starts half
  // of that, 27, below the middle of the plot.
  EXPECT_EQ(caption->Points[0], (TPoint{650 - 24, (63 + 252) / 2 + 27}));
  EXPECT_EQ(f.Canvas.FindText("Response Pattern")->Font.Size, 9);
}

TEST(ResponsePatternTest, OnPaperTheLineShowsThroughTheMarkers) {
  ChartFixture f;
  RecordingCanvas printer(600);
  PrintResponsePattern(PaperSurface(printer, 4800, 6600), f.Inputs());
  const auto frame = printer.OfKind(Kind::Rectangle).at(0);
  // trunc(6600 x 0.51) = 3366 is the top level on paper, and the frame begins 15 above it.
  EXPECT_EQ(frame.Points[0].Y, Trunc(6600 * 0.51) - 15);
  EXPECT_EQ(frame.Brush.Color, clWhite);
  const TDrawnPrimitive* marker = printer.FindText("X");
  EXPECT_EQ(marker->Brush.Style, TBrushStyle::bsClear);
  EXPECT_EQ(marker->Font.Size, 9);
  EXPECT_EQ(printer.Brush().Style, TBrushStyle::bsClear);  // what the norm legend finds
}

// ---- visits chart ----

// Two dated visits and one whose date cannot be read.
std::vector<TVisit> SomeVisits() {
  // The second visit leaves item 14 blank without omitting the cost item, so the chart also meets
  // a visit with a missing answer.
  std::vector<TVisit> visits;
  for (const auto& [answers, date] :
       {std::pair{"CCCCCCCCCCCCCCC", TVisitDate{2025, 3, 2}}, std::pair{"DDDDEEEEDDDDE D", TVisitDate{2025, 9, 15}}})
    visits.push_back({"", Answered(answers), date, false});
  visits.push_back({"", Answered("GGGGGGGGGGGGGGG"), std::nullopt, false});
  return visits;
}

// Every width from a narrow page to a wide one: the legend breaks its lines
// where the chart reserved them, so no text falls below the chart's area.
// On the recording canvas a width of 550 holds the five series' entries on
// one line only if the last may end at the area's very edge.
TEST(VisitsChartTest, TextsStayInsideTheAreaAtEveryWidth) {
  const std::vector<TVisit> visits = SomeVisits();
  for (int width = 450; width <= 900; ++width) {
    // A fresh canvas for each of the 451 widths, so that a text from an earlier width is not
    // checked against this one.
    RecordingCanvas canvas;
    const TRect area{20, 30, 20 + width, 330};
    DrawVisitsChart(PaperSurface(canvas, 1000, 700), area, TVisitsChartInputs{visits});
    for (const TDrawnPrimitive& text : canvas.OfKind(Kind::Text)) {
      // A text's point is its top, so its height is added to find its lower end. ASSERT stops at
      // the first failure, so the message gives the narrowest width that fails.
      ASSERT_LE(text.Points.at(0).Y + canvas.TextHeight("X"), area.Bottom) << width << ": " << text.Text;
    }
  }
}

// The five norm bands stand as far from the left edge of their frame as
// from its right, under the frame's centred title.
TEST(VisitsChartTest, NormBandsAreCentredInTheirFrame) {
  const std::vector<TVisit> visits = SomeVisits();
  RecordingCanvas canvas;
  DrawVisitsChart(PaperSurface(canvas, 1000, 700), TRect{20, 30, 720, 330}, TVisitsChartInputs{visits});
  // The second rectangle drawn is the frame around the norm bands, so the chart's drawing order
  // matters here. The 1 taken off its right side below turns the far corner into the last pixel
  // painted.
  const TDrawnPrimitive frame = canvas.OfKind(Kind::Rectangle).at(1);
  const int frameLeft = frame.Points[0].X, frameRight = frame.Points[1].X - 1;
  // Both limits start at the opposite side of the frame, so the first band found replaces them.
  int bandsLeft = frameRight, bandsRight = frameLeft, bands = 0;
  for (const TDrawnPrimitive& fill : canvas.OfKind(Kind::FillRect)) {
    // Passes over fills of other colours and silver ones that start left of the frame or below it;
    // the count that follows makes sure that exactly the five bands are left.
    if (fill.Brush.Color != clSilver || fill.Points[0].X < frameLeft || fill.Points[0].Y > frame.Points[1].Y) continue;
    bandsLeft = std::min(bandsLeft, fill.Points[0].X);
    bandsRight = std::max(bandsRight, fill.Points[1].X);
    ++bands;
  }
  ASSERT_EQ(bands, ScoreBlockCount);
  // Equal margins alone would also hold for bands that start on the frame or outside it by the
  // same amount on both sides.
  EXPECT_GT(bandsLeft, frameLeft);
  EXPECT_EQ(bandsLeft - frameLeft, frameRight - bandsRight);
}

// ---- The high-contrast look ----

// Colour as seen: sRGB to linear light, the three common colour-vision
// deficiencies as simulated by Machado, Oliveira and Fernandes (2009) at full
// severity, and CIELAB to measure how far apart two colours look.
using TLinear = std::array<double, 3>;
// TColor holds blue, green, red from the high byte down.
int Red(TColor colour) {
  // For example 0xB0FFFF, the score chart's plot colour, has red 255, green 255 and blue 176.
  return colour & 0xFF;
}
int Green(TColor colour) {
  return (colour >> 8) & 0xFF;
}
int Blue(TColor colour) {
  return (colour >> 16) & 0xFF;
}
// Turns the byte order round to red, green, blue, the order in which the matrices and Lab take
// their channels.
TLinear LinearOf(TColor colour) {
  return {test::LinearChannel(Red(colour)), test::LinearChannel(Green(colour)), test::LinearChannel(Blue(colour))};
}
double ContrastRatio(TColor a, TColor b) {
  return test::ContrastRatio(test::RelativeLuminance(Red(a), Green(a), Blue(a)),
                             test::RelativeLuminance(Red(b), Green(b), Blue(b)));
}
using TMatrix = std::array<std::array<double, 3>, 3>;
// The coefficients of each row add up to 1, so white, grey and black look the same in every vision
// and only hues shift. The identity matrix sends normal vision through the same calculation as the
// others.
const std::pair<const char*, TMatrix> Visions[] = {
    {"full colour vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};
TLinear Seen(TColor colour, const TMatrix& m) {
  const TLinear c = LinearOf(colour);
  TLinear seen{};
  // The matrices have coefficients below 0 and above 1, so a strong colour can leave the range:
  // full green under protanopia gives red 1.05 and blue -0.05, which are brought back to 1 and 0.
  for (int i = 0; i < 3; ++i) seen[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
  return seen;
}
// Expects linear light, not the stored bytes. Each sum is divided by its value for white, so white
// comes out near 1 in all three and gets a lightness of 100 with almost no colour.
TLinear Lab(const TLinear& c) {
  const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
  // Near black the cube root is replaced by a straight line. At 0 it gives 16/116, so black's
  // lightness is exactly 116 x 16/116 - 16 = 0.
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
// The straight distance between two points in CIELAB; black and white are 100 apart.
double Apart(const TLinear& a, const TLinear& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(HighContrastTest, EverySeriesStandsOutFromTheBandsAndTheFourStayApartInEveryVision) {
  std::vector<TSeries> series{HighContrastCurrentSeries};
  for (const TSeries& slot : HighContrastSlotSeries) series.push_back(slot);
  for (const TSeries& s : series) {
    SCOPED_TRACE(s.Color);
    // These are the fills that a series may lie on, and 3 to 1 is the contrast WCAG asks of
    // graphical objects. The silver is that of the norm bands, which symbols and lines often
    // cross.
    for (TColor behind : {clSilver, ScoreChartOnScreen.PlotFill, clPaleYellow, clSkyBlue, clWhite})
      EXPECT_GE(ContrastRatio(s.Color, behind), 3.0) << "against " << behind;
  }
  // Told apart by shape as well: no two share a symbol.
  for (std::size_t i = 0; i < series.size(); ++i)
    for (std::size_t j = i + 1; j < series.size(); ++j) EXPECT_NE(series[i].Symbol, series[j].Symbol);
  // And by colour, from one another and from the black norm discs, by a
  // difference of 30 in CIELAB, that of clearly different colours.
  std::vector<TColor> colours{clBlack};
  for (const TSeries& s : series) colours.push_back(s.Color);
  // Black and the four series make five colours and ten pairs, each measured in all four visions,
  // so changing a single series colour affects sixteen of the forty distances.
  for (const auto& [vision, matrix] : Visions) {
    for (std::size_t i = 0; i < colours.size(); ++i)
      for (std::size_t j = i + 1; j < colours.size(); ++j)
        EXPECT_GE(Apart(Lab(Seen(colours[i], matrix)), Lab(Seen(colours[j], matrix))), 30.0)
            << vision << ": " << std::hex << colours[i] << " and " << colours[j];
  }
}

// Missing answers are told by more than red: a hollow symbol in the series'
// colour, a "*" after the mean in the table and a note that says so.
TEST(HighContrastTest, MissingAnswersAreHollowAndMarkedInTheTable) {
  ChartFixture f(Answered("DDD DDDDDDDDDDD"));  // item 4: the global score and PI have missing answers
  TChartInputs inputs = f.Inputs();
  // Inputs() does not turn the look on, so it is set on this copy, and the same copy is used for
  // the chart and the table.
  inputs.HighContrast = true;
  DrawScoreChart(f.Screen(), inputs);
  DrawScoreTable(f.Screen(), inputs);
  const auto symbols = f.Canvas.OfKind(Kind::Polygon);
  int hollow = 0, filled = 0;
  for (const TDrawnPrimitive& symbol : symbols) {
    // Symbols are recognised by their outline, which keeps the series' colour whether or not the
    // inside is filled.
    if (symbol.Pen.Color != HighContrastCurrentSeries.Color) continue;
    EXPECT_NE(symbol.Brush.Color, clRed);
    (symbol.Brush.Color == clWhite ? hollow : filled) += 1;
  }
  EXPECT_EQ(hollow, 2 + 0);  // GBL and PI on the chart
  // The table's key is filled even though the record has missing answers. That is why the hollow
  // count above is exactly the chart's two, while this one is only a lower limit.
  EXPECT_GE(filled, 3 + 1);  // PE, SC, NF on the chart, and the table's key
  const std::vector<std::string> texts = f.Canvas.Texts();
  // The three remaining answers in the block and all others are 4, so the text sought is "4.0*"; a
  // plain "4.0" does not match.
  EXPECT_NE(std::find(texts.begin(), texts.end(), FormatMean(f.Record.Scores[GlobalBlock].Mean) + "*"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hollow symbols and * mark missing data."), texts.end());
  for (const TDrawnPrimitive& text : f.Canvas.OfKind(Kind::Text)) EXPECT_NE(text.Font.Color, clRed) << text.Text;
}

}  // namespace
}  // namespace vorn
