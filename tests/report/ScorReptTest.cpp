// The printed report on the recording canvas, on a paper surface of 4800 x 6600
// dots at 600 dpi (8 x 11 inches). There the recording canvas makes text
//   12 pt: 115 high, characters 50 wide;   10 pt: 95 high, 41 wide;
//    9 pt bold: 86 high, 45 wide;           8 pt: 76 high, 33 wide.
// Every expected place below is worked out by hand from those numbers and the
// page's fractions, truncated (4800 x 0.205 is 983.99..., so 983).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <stdexcept>

#include "app/AppState.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/ChartCommon.h"
#include "graphs/Comparisons.h"
#include "platform/Dialogs.h"
#include "platform/QtCanvas.h"
#include "platform/RecordingCanvas.h"
#include "report/PageDrawing.h"
#include "report/ScorRept.h"
#include "report/VisitsReport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteLimit.h"

namespace vorn {
namespace {

using Kind = TDrawnPrimitive::TKind;

constexpr int W = 4800;
constexpr int H = 6600;

// Shared state behind these tests: ClientRecord, ComparisonStore, the item table and the testing
// date are globals, so SetUp rebuilds them before each test and none depends on what an earlier
// one left. The canvas and the report are members and start fresh with each test.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes today, which the page prints in its "Printed:" line and which a new record takes as
    // its test date; with the real date the expected texts would change daily.
    SetTodayForTesting(CivilDate{2026, 3, 5});
    InitItemTable();
    NewClientRecord();
    ComparisonStore.Clear();
  }
  // Gives the real date back to tests outside this fixture. The record and the comparisons need no
  // cleaning here, because SetUp makes them anew.
  void TearDown() override { SetTodayForTesting(std::nullopt); }

  // Each call wraps the same Canvas, so blocks printed one after another in a test add up in one
  // recording and also pass their pen and font on to each other.
  TSurface Paper() { return PaperSurface(Canvas, W, H); }

  // Upper-left corner of a drawn text. A missing text is reported and gives (-1, -1), so the test
  // goes on to its other checks instead of reading through a null pointer.
  TPoint At(const std::string& text) {
    const TDrawnPrimitive* drawn = Canvas.FindText(text);
    EXPECT_NE(drawn, nullptr) << "not drawn: " << text;
    return drawn ? drawn->Points[0] : TPoint{-1, -1};
  }

  // 600 dots per inch must agree with W and H: the text sizes behind the expected places hold for
  // this resolution alone.
  RecordingCanvas Canvas{600};
  TfmPrintReport Report;
  std::string FileName;  // the patient file's name, as the page prints it
};

TEST_F(ReportTest, HeaderPlacesTitleDatePatientLineAndComments) {
  // The record keeps one byte per character (0xFC is the u with umlaut), while the canvas gets
  // UTF-8; the expected "NAME:" text below therefore checks the conversion too. The file name is
  // handed over in UTF-8 already.
  WriteTextField(ClientRecord.LastName, "M\xfcller");
  WriteTextField(ClientRecord.FirstName, "Anna");
  WriteTextField(ClientRecord.MI, "K");
  WriteTextField(ClientRecord.TestDate, "02/17/2026");
  WriteTextField(ClientRecord.Comments, "Hears & speaks well.\r\nSee again in May.");
  FileName = "M\u00fcLLER.VRN";
  Report.PrintHeader(Paper(), FileName);

  // Title, print date, name, file name and test date. The comments are not among them, being drawn
  // as a word-wrapped rectangle and looked up by kind further down.
  ASSERT_EQ(Canvas.Texts().size(), 5u);
  // Centred on 2400, half the width: 15 characters of 50 dots are 750, so the text starts 375 to
  // the left.
  EXPECT_EQ(At("Tavernel (VORN)"), (TPoint{2400 - 375, 580}));
  // 22 characters of 41 dots are 902, half of which is 451.
  EXPECT_EQ(At("Printed: March 5, 2026"), (TPoint{2400 - 451, 726}));
  // The three texts of this row start at 0.05, 0.42 and 0.7 of the width: 240, 2016 and 3360. They
  // are left-aligned, so their x does not depend on their length.
  EXPECT_EQ(At("NAME: M\u00fcller, Anna K"), (TPoint{240, 924}));
  EXPECT_EQ(At("FILE NAME: M\u00fcLLER.VRN"), (TPoint{2016, 924}));
  EXPECT_EQ(At("TEST DATE: 02/17/2026"), (TPoint{3360, 924}));

  const auto title = Canvas.FindText("Tavernel (VORN)");
  EXPECT_EQ(title->Font.Name, "Arial");
  EXPECT_EQ(title->Font.Size, 12);
  EXPECT_FALSE(title->Font.Bold);
  EXPECT_EQ(title->Brush.Style, TBrushStyle::bsClear);
  EXPECT_EQ(Canvas.FindText("TEST DATE: 02/17/2026")->Font.Size, 10);

  const auto comments = Canvas.OfKind(Kind::TextRectWordBreak);
  ASSERT_EQ(comments.size(), 1u);
  // From 0.05 to 0.95 of the width and from 0.175 to 0.205 of the height. The text goes in with
  // its own line break; wrapping it is left to the canvas.
  EXPECT_EQ(comments[0].Rect, (TRect{240, 1155, 4560, 1353}));
  EXPECT_EQ(comments[0].Text, "Hears & speaks well.\r\nSee again in May.");
  EXPECT_EQ(comments[0].Font.Size, 10);
}

// Texts too long for their column are cut with "...", each ending before
// the next begins and the last at the page's edge; where the cut falls in
// right-to-left writing, a right-to-left mark keeps the dots at the cut.
TEST_F(ReportTest, HeaderTextsAreCutToTheirColumns) {
  // With both names whole the line would be 6 + 17 + 2 + 17 + 2 = 44 characters, 1804 dots at 41
  // each, while the next column starts 1776 dots further right. So the name has to be cut, with
  // little to spare.
  WriteTextField(ClientRecord.LastName, std::string(17, 'W'));
  WriteTextField(ClientRecord.FirstName, std::string(17, 'W'));
  WriteTextField(ClientRecord.MI, "W");
  WriteTextField(ClientRecord.TestDate, std::string(10, 'W'));
  struct Case {
    const char* Name;
    std::string FileName;
    const char* FileEnd;
  };
  std::string hebrew;
  for (int i = 0; i < 40; ++i) hebrew += "\u05d0";  // alef
  for (const Case& c : {Case{"Latin", std::string(246, 'F') + ".VRN", "F..."},
                        Case{"right to left", hebrew + ".VRN", "\u05d0...\u200f"}}) {
    // A canvas per case, since Texts() returns everything recorded so far and the indices below
    // count from the page's first text.
    SCOPED_TRACE(c.Name);
    RecordingCanvas canvas(600);
    Report.PrintHeader(PaperSurface(canvas, W, H), c.FileName);
    const std::vector<std::string> texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 5u);
    // Found by their place in the drawing order, because their wording after the cut is not known
    // in advance: 0 is the title, 1 the print date, then name, file name and test date.
    const TDrawnPrimitive* name = canvas.FindText(texts[2]);
    const TDrawnPrimitive* file = canvas.FindText(texts[3]);
    const TDrawnPrimitive* date = canvas.FindText(texts[4]);
    // TextWidth measures in the canvas's current font, so the row's own font has to be set before
    // the gap and the widths are taken.
    canvas.AssignFont(name->Font);
    // Two blanks must stay free between neighbouring columns; a text that merely avoids touching
    // the next one does not pass.
    const int gap = canvas.TextWidth("  ");
    EXPECT_TRUE(name->Text.starts_with("NAME: WWW") && name->Text.ends_with("W...")) << name->Text;
    EXPECT_TRUE(file->Text.starts_with("FILE NAME: ") && file->Text.ends_with(c.FileEnd)) << file->Text;
    EXPECT_EQ(date->Text, "TEST DATE: WWWWWWWWWW");  // 21 characters fit the last column's 1440 dots
    EXPECT_LE(name->Points[0].X + canvas.TextWidth(name->Text), file->Points[0].X - gap);
    EXPECT_LE(file->Points[0].X + canvas.TextWidth(file->Text), date->Points[0].X - gap);
    EXPECT_LE(date->Points[0].X + canvas.TextWidth(date->Text), W);
  }
}

// Empty parts of the name must leave no trace: without a last name the comma goes as well, and an
// empty file name still prints its caption.
TEST_F(ReportTest, NameLineWithoutLastNameHasNoCommaAndANewRecordHasNoFileName) {
  WriteTextField(ClientRecord.FirstName, "Anna");
  WriteTextField(ClientRecord.MI, "K");
  Report.PrintHeader(Paper(), FileName);
  EXPECT_NE(Canvas.FindText("NAME: Anna K"), nullptr);
  EXPECT_NE(Canvas.FindText("FILE NAME: "), nullptr);
  // A new record is dated today.
  EXPECT_NE(Canvas.FindText("TEST DATE: 03/05/2026"), nullptr);
}

TEST_F(ReportTest, ExperienceBoxFramesFourLinesWithTheReportsCaptions) {
  // The answers are indices from 0 into each question's list: 0 is the first entry, "Less than 6
  // weeks", and 3 the fourth, "Over 10 years".
  ClientRecord.CHAE = 0;
  ClientRecord.THAE = 3;
  ClientRecord.DHAU = 3;
  ClientRecord.HDU = 3;
  Canvas.SetPen(clRed, 7, TPenStyle::psDot);  // whatever an earlier block left
  Report.PrintExperienceBox(Paper());

  // lh = trunc(76 x 1.1) = 83; the frame is trunc(83 x 4.1) = 340 high.
  const auto frames = Canvas.OfKind(Kind::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  // The bottom is 1551 + 340 = 1891. The second corner lies one dot beyond the drawn edges, so
  // 4537 puts the right edge at 4536.
  EXPECT_EQ(frames[0].Points, (std::vector<TPoint>{{2640, 1551}, {4537, 1891}}));
  EXPECT_EQ(frames[0].Pen, (TPen{clBlack, 1, TPenStyle::psSolid}));
  EXPECT_EQ(frames[0].Brush.Style, TBrushStyle::bsClear);

  EXPECT_EQ(Canvas.Texts(),
            (std::vector<std::string>{
                " Current Hearing Aid Experience: Less than 6 weeks", " Total Hearing Aid Experience: Over 10 years",
                " Daily Hearing Aid Use: 8 to 16 hours per day", " Degree of Hearing Difficulty: Moderately Severe"}));
  // The first line starts 8 dots under the frame's top at 1551 and the others follow 83 apart. The
  // last ends at 1808 + 76 = 1884, still above the frame's bottom at 1891.
  const int y[] = {1559, 1642, 1725, 1808};
  const auto lines = Canvas.OfKind(Kind::Text);
  for (int k = 0; k < 4; ++k) {
    const TDrawnPrimitive& line = lines[k];
    EXPECT_EQ(line.Points[0], (TPoint{2640, y[k]})) << line.Text;
    EXPECT_EQ(line.Font.Size, 8);
  }
}

// A record may hold a number for which its list has no entry. The page must then show the number
// in brackets and not index past the list; values below zero, just past the end and far past it
// are tried.
TEST_F(ReportTest, CategoryValuesOutsideTheirListsPrintAsNumbers) {
  ClientRecord.CHAE = 4;
  ClientRecord.THAE = -1;
  ClientRecord.DHAU = 1000000;
  ClientRecord.HDU = 5;
  // For the hearing-aid types 4 still has a name (BTE), so 5 is the first value past the end.
  ClientRecord.RightEarHAType = -1;
  ClientRecord.LeftEarHAType = 5;
  Report.PrintExperienceBox(Paper());
  Report.PrintHearingAidBlock(Paper());
  for (const char* text : {" Current Hearing Aid Experience: (4)", " Total Hearing Aid Experience: (-1)",
                           " Daily Hearing Aid Use: (1000000)", " Degree of Hearing Difficulty: (5)"})
    EXPECT_NE(Canvas.FindText(text), nullptr) << text;
  // Different numbers in the two ears show that each type stands in its own column: the right
  // ear's at 2640, the left ear's at 3600.
  EXPECT_EQ(At("Type: (-1)").X, 2640);
  EXPECT_EQ(At("Type: (5)").X, 3600);
}

TEST_F(ReportTest, HearingAidBlockOfANewRecord) {
  Report.PrintHearingAidBlock(Paper());

  // The heading is centred on the block's middle, (2616 + 4536) / 2 = 3576: 29 bold characters of
  // 45 dots are 1305, half of it truncated to 652. It stands 103 dots above the frame, more than
  // its own height of 86.
  EXPECT_EQ(At("Description of Hearing Aid(s)"), (TPoint{3576 - 652, 2092 - 103}));
  EXPECT_TRUE(Canvas.FindText("Description of Hearing Aid(s)")->Font.Bold);
  const auto frames = Canvas.OfKind(Kind::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  // Seven rows of 99 dots make 693: 2092 + 693 = 2785, plus one because the second corner lies
  // just outside the edge.
  EXPECT_EQ(frames[0].Points, (std::vector<TPoint>{{2616, 2092}, {4537, 2786}}));
  const auto lines = Canvas.OfKind(Kind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // The rules close the first row (2092 + 99) and the sixth (2092 + 6 x 99 = 2686). The upright
  // line stops at 2686, since the seventh row holds one text across both ears.
  EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{2616, 2191}, {4536, 2191}}));
  EXPECT_EQ(lines[1].Points, (std::vector<TPoint>{{2616, 2686}, {4536, 2686}}));
  EXPECT_EQ(lines[2].Points, (std::vector<TPoint>{{3576, 2092}, {3576, 2686}}));

  // Each ear's name is centred halfway along its column of texts: the columns start at 2640 and
  // 3600, so the middles are 3120 and 4080. Nine characters of 33 dots are 297, half of it 148;
  // eight are 264, half of it 132.
  EXPECT_EQ(At("Right Ear"), (TPoint{3120 - 148, 2112}));
  EXPECT_EQ(At("Left Ear"), (TPoint{4080 - 132, 2112}));
  const struct {
    const char* Right;
    const char* Left;
    int Y;
  } rows[] = {{"Make: ", "Make: ", 2211},
              {"Model: ", "Model :", 2310},
              {"Type: None", "Type: None", 2409},
              {"Serial #: ", "Serial #: ", 2508},
              {"Fit Date: ", "Fit Date: ", 2607}};
  std::vector<std::string> expected = {"Description of Hearing Aid(s)", "Right Ear", "Left Ear"};
  for (const auto& row : rows) {
    expected.insert(expected.end(), {row.Right, row.Left});
    const auto texts = Canvas.OfKind(Kind::Text);
    // Most captions are drawn twice, once for each ear, so looking one up by text alone could not
    // tell the columns apart. This asks for text, place and font together.
    const auto at = [&](const char* text, int x) {
      return std::any_of(texts.begin(), texts.end(), [&](const TDrawnPrimitive& d) {
        return d.Text == text && d.Points[0] == TPoint{x, row.Y} && d.Font.Size == 8 && !d.Font.Bold;
      });
    };
    EXPECT_TRUE(at(row.Right, 2640)) << row.Right;
    EXPECT_TRUE(at(row.Left, 3600)) << row.Left;
  }
  expected.push_back("Patient's Preferred Use: Binaural");
  // Comparing the full list also fixes the order, right ear before left in each row, and shows
  // that no further text is drawn.
  EXPECT_EQ(Canvas.Texts(), expected);
  // 33 characters of 33 dots are 1089, half of it 544, around the same middle as the heading; 2706
  // is the seventh row's top, 2686, plus 20.
  EXPECT_EQ(At("Patient's Preferred Use: Binaural"), (TPoint{3576 - 544, 2706}));
  // No feature marked: neither the list nor its heading.
  EXPECT_TRUE(Canvas.OfKind(Kind::TextRectCentredLine).empty());
  EXPECT_EQ(Canvas.Font(), (TFont{"Arial", 8, false, clWindowText, false}));
}

// Only some fields are filled, with different ones for each ear, so a value printed from the wrong
// ear's field would fail to appear under its expected caption.
TEST_F(ReportTest, HearingAidBlockPrintsTheEarsAndMonauralUse) {
  WriteTextField(ClientRecord.RightEarMake, "Acme");
  WriteTextField(ClientRecord.LeftEarModel, "L200");
  ClientRecord.RightEarHAType = 4;
  ClientRecord.LeftEarHAType = 1;
  WriteTextField(ClientRecord.LeftEarSerial, "SN-9");
  WriteTextField(ClientRecord.RightEarFitDate, "12/01/2025");
  ClientRecord.Binaural = 0;
  Report.PrintHearingAidBlock(Paper());
  for (const char* text : {"Make: Acme", "Model :L200", "Type: BTE", "Type: CIC", "Serial #: SN-9",
                           "Fit Date: 12/01/2025", "Patient's Preferred Use: Monaural"})
    EXPECT_NE(Canvas.FindText(text), nullptr) << text;
}

TEST_F(ReportTest, FeatureListTakesOnlyFlagsOfOneInTheListsOrder) {
  const struct {
    const char* Name;
    // Changes a fresh record for one case. Since the record is renewed before each call, no mark
    // carries over into the next case.
    std::function<void(TClientRecord&)> Mark;
    const char* List;
  } cases[] = {
      {"other alone", [](TClientRecord& r) { r.Other = 1; }, "Other"},
      {"other with its text",
       [](TClientRecord& r) {
         r.Other = 1;
         WriteTextField(r.OtherText, "Bluetooth");
       },
       "Other(Bluetooth)"},
      {"a flag of 2 is no mark",
       [](TClientRecord& r) {
         r.TCoil = 2;
         r.BILL = 1;
       },
       "BILL"},
      {"table order, not marking order",
       [](TClientRecord& r) {
         // Marked in the opposite order to the expected list, though it is the fixed order of the
         // features that decides what comes first.
         r.WDRC = 1;
         r.DirectMic = 1;
       },
       "Directional Mic, WDRC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewClientRecord();
    c.Mark(ClientRecord);
    // A new canvas keeps the count of lists at one; on the fixture's canvas the earlier cases'
    // lists would still be recorded.
    RecordingCanvas canvas(600);
    Report.PrintHearingAidBlock(PaperSurface(canvas, W, H));
    const auto lists = canvas.OfKind(Kind::TextRectCentredLine);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Text, c.List);
    EXPECT_EQ(lists[0].Rect, (TRect{2616, 2970, 4536, 3168}));
    EXPECT_EQ(lists[0].Font.Size, 8);
    const TDrawnPrimitive* heading = canvas.FindText("Hearing Aid Features");
    ASSERT_NE(heading, nullptr);
    // 20 bold characters of 45 dots are 900, so the heading starts 450 left of the middle at 3576
    // and, like the block's own heading, 103 dots above what it heads.
    EXPECT_EQ(heading->Points[0], (TPoint{3576 - 450, 2970 - 103}));
    EXPECT_TRUE(heading->Font.Bold);
    // The block hands 8-point normal text to the charts.
    EXPECT_EQ(canvas.Font(), (TFont{"Arial", 8, false, clWindowText, false}));
  }
}

// The clinician's whole list, where one line would be cut: centred lines
// broken after the commas, inside the list's rectangle, in the largest font
// from 8 points down that lets the rectangle hold them.
TEST_F(ReportTest, AllFeaturesAreListedWholeOnLinesInsideTheirRectangle) {
  TClientRecord& r = ClientRecord;
  for (std::int32_t* flag : {&r.DirectMic, &r.MultiProgram, &r.MultiChannel, &r.TCoil, &r.RemoteControl, &r.MultipleMic,
                             &r.PeakClip, &r.CompLimit, &r.TILL, &r.WDRC, &r.BILL, &r.Other})
    *flag = 1;
  // One letter more than OtherText holds: 15 characters are kept, so the list must end in
  // "Rechargeable ce".
  WriteTextField(r.OtherText, "Rechargeable cel");
  Report.PrintHearingAidBlock(Paper());
  // The block still hands 8-point normal text to the charts.
  EXPECT_EQ(Canvas.Font(), (TFont{"Arial", 8, false, clWindowText, false}));
  const auto lines = Canvas.OfKind(Kind::TextRectCentredLine);
  ASSERT_GT(lines.size(), 1u);
  std::string whole;
  for (const TDrawnPrimitive& line : lines) {
    SCOPED_TRACE(line.Text);
    // The blank at which a line was broken is not drawn, so joining the lines with one blank must
    // give back the full list; a lost, doubled or reordered feature would show.
    whole += (whole.empty() ? "" : " ") + line.Text;
    EXPECT_GE(line.Rect.Left, 2616);
    EXPECT_LE(line.Rect.Right, 4536);
    EXPECT_GE(line.Rect.Top, 2970);
    EXPECT_LE(line.Rect.Bottom, 3168);
    // Measures each line in the font it was drawn with. This changes the canvas's current font,
    // which is why the font the block leaves behind is checked before the loop.
    Canvas.AssignFont(line.Font);
    EXPECT_LE(Canvas.TextWidth(line.Text), 4536 - 2616);
  }
  EXPECT_EQ(whole,
            "Directional Mic, Multi-program, Multi-channel, T-Coil, Remote Control, Multiple Mic, Peak Clipping, "
            "Compression Limiting, TILL, WDRC, BILL, Other(Rechargeable ce)");
  // 160 characters: three lines at 8 and at 7 points are higher than the
  // rectangle's 198 dots (76 and 67 each); at 6 points they are 57 each.
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Font.Size, 6);
}

// The View menu's high-contrast look holds on paper as on the screen.
TEST_F(ReportTest, HighContrastChartsPrintAsTheyShow) {
  // The blank in the fourth place leaves item 4 without an answer; the other fourteen items have
  // one. The array takes ItemCount characters and no terminator.
  std::memcpy(ClientRecord.Responses, "DDD DDDDDDDDDDD", ItemCount);
  // A global switch that the page reads while it is drawn. It is set back right after printing so
  // that later tests draw the normal look.
  HighContrastCharts = true;
  Report.PrintPage(Paper(), FileName);
  HighContrastCharts = false;
  int current = 0, hollow = 0;
  for (const TDrawnPrimitive& symbol : Canvas.OfKind(Kind::Polygon)) {
    // Tells the current record's symbols from other polygons by their pen colour; the white brush
    // then marks those drawn hollow for missing data.
    if (symbol.Pen.Color != HighContrastCurrentSeries.Color) continue;
    ++current;
    if (symbol.Brush.Color == clWhite) ++hollow;
  }
  EXPECT_GT(current, 15);  // on the score chart, in the table and on every item row
  EXPECT_EQ(hollow, 3);    // the global score, PI and item 4
  EXPECT_NE(Canvas.FindText("Hollow symbols and * mark missing data."), nullptr);
}

// Where each block begins among everything drawn on the page.
std::size_t FirstIndexOf(const RecordingCanvas& canvas, const std::string& text) {
  for (std::size_t i = 0; i < canvas.Drawn.size(); ++i)
    if (canvas.Drawn[i].Text == text) return i;
  ADD_FAILURE() << "not drawn: " << text;
  return 0;
}

TEST_F(ReportTest, PageDrawsTheBlocksInOrderScoredAfresh) {
  std::memcpy(ClientRecord.Responses, "DDDDDDDDDDDDDDD", ItemCount);
  // The features heading appears only when a feature is marked, and the order below includes it.
  ClientRecord.Other = 1;
  TClientRecord other = ClientRecord;
  // The comparison leaves out the cost item while the record on the page does not, which is the
  // difference the report's mismatch flag stands for.
  other.OmitCostItem = 1;
  ComparisonStore.Take(SummaryOf("OTHER.VRN", other));
  // Makes sure the record is still unscored, so that the full count after PrintPage can only come
  // from scoring done by the page itself.
  ASSERT_EQ(ClientRecord.Scores[GlobalBlock].Count, 0);
  Report.PrintPage(Paper(), FileName);

  EXPECT_EQ(ClientRecord.Scores[GlobalBlock].Count, ItemCount);
  // The report keeps its own flag for the paper.
  EXPECT_EQ(Report.CostSettingMismatch, 1);
  const std::size_t order[] = {
      FirstIndexOf(Canvas, "Tavernel (VORN)"),
      FirstIndexOf(Canvas, " Current Hearing Aid Experience: Less than 6 weeks"),
      FirstIndexOf(Canvas, "Description of Hearing Aid(s)"),
      FirstIndexOf(Canvas, "Hearing Aid Features"),
      FirstIndexOf(Canvas, "VORN scores"),
      FirstIndexOf(Canvas, "Filename"),
      FirstIndexOf(Canvas, "Response Pattern"),
      FirstIndexOf(Canvas, "20th to 80th Percentile"),
      FirstIndexOf(Canvas, "Positive Effect"),
  };
  EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));
  // The hearing-aid frame is drawn with the pen the experience box set.
  const auto frames = Canvas.OfKind(Kind::Rectangle);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[1].Points[0], (TPoint{2616, 2092}));
  EXPECT_EQ(frames[1].Pen, (TPen{clBlack, 1, TPenStyle::psSolid}));
}

// ---- the print job ----

QImage PageImage() {
  QImage image(850, 1100, QImage::Format_RGB32);
  image.setDotsPerMeterX(3937);  // 100 dpi
  image.setDotsPerMeterY(3937);
  image.fill(Qt::white);
  return image;
}

// Draws the same page twice, once straight through a painter and once recorded first and replayed,
// and expects identical pixels. The long comment, a marked feature and a comparison bring in
// wrapped text, the feature list and the comparison's drawing.
TEST_F(ReportTest, PageDrawnAheadPrintsTheSameAsDrawnDirectly) {
  std::memcpy(ClientRecord.Responses, "ABCDEFGABCDEFGA", ItemCount);
  WriteTextField(ClientRecord.Comments, "A comment long enough to be broken into more than one line of the band.");
  ClientRecord.DirectMic = 1;
  ComparisonStore.Take(SummaryOf("OTHER.VRN", ClientRecord));

  QImage direct = PageImage();
  {
    QPainter painter(&direct);
    QtCanvas canvas(painter);
    Report.PrintPage(PaperSurface(canvas, direct.width(), direct.height()), FileName);
  }
  QImage ahead = PageImage();
  // Takes the image only as the device to measure for; no painter is open on it until DrawOn
  // replays the recording.
  TPageDrawing drawing(ahead);
  Report.PrintPage(PaperSurface(drawing, ahead.width(), ahead.height()), FileName);
  {
    QPainter painter(&ahead);
    QtCanvas canvas(painter);
    drawing.DrawOn(canvas);
  }
  EXPECT_TRUE(direct == ahead);
}

TEST_F(ReportTest, AFailingPageLeavesThePrinterAndThePdfFileUntouched) {
  test::TempDir dir;
  const std::string path = dir.File("report.pdf");
  test::WriteBytes(path, "the report printed yesterday");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));

  // Page 1 is drawn completely before page 2 throws. Starting a job on the printer would already
  // have replaced the file, so the old bytes survive only if nothing is sent before the last page
  // is drawn. The exception itself must reach the caller.
  EXPECT_THROW(PrintPages(printer, 2,
                          [&](const TSurface& paper, int page) {
                            Report.PrintHeader(paper, FileName);
                            if (page == 2) throw std::runtime_error("block failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(test::ReadBytes(path), "the report printed yesterday");
}

TEST_F(ReportTest, AnUnwritablePdfFileIsAFileErrorNamingIt) {
  test::TempDir dir;
  // The temporary folder exists but the folder inside it does not, so the file cannot be created
  // whatever the user's rights are.
  const std::string path = dir.File("missing-folder/report.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  try {
    Report.PrintReport(printer, FileName);
    FAIL() << "printed into a folder that does not exist";
  } catch (const EFileError& error) {
    // Looks for the end of the path only, so the test does not depend on how the part before it is
    // written.
    EXPECT_NE(error.Path.find("missing-folder/report.pdf"), std::string::npos);
    EXPECT_FALSE(error.Reason.empty());
  }
}

TEST_F(ReportTest, PrintToFileOnAFullDiskIsAFileErrorAndKeepsTheOlderPdf) {
  test::TempDir dir;
  const std::string path = dir.File("report.pdf");
  test::WriteBytes(path, "the report printed yesterday");
  QPrinter printer(QPrinter::HighResolution);
  // No output format is set here: Qt switches a printer to PDF by itself when the file name ends
  // in .pdf.
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setCopyCount(2);
  {
    // Lets writing fail after 4096 bytes, as on a disk that fills up during the job. The block
    // ends the limit before the file is read back.
    test::WriteLimit limit(4096);
    EXPECT_THROW(Report.PrintReportCopies(printer, FileName), EFileError);
  }
  EXPECT_EQ(test::ReadBytes(path), "the report printed yesterday");
}

// Runs `inside` on the preview window once it is up, then shows the preview.
void WithPreview(const std::function<void(QDialog& preview)>& inside) {
  QTimer::singleShot(0, [inside] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == "PrintPreviewDialog" && window->isVisible()) {
        auto* preview = static_cast<QDialog*>(window);
        inside(*preview);
        if (preview->isVisible()) preview->reject();
      }
    }
  });
  ShowPrintPreview(nullptr, "SMITH.VRN", QString());
}

int PdfPages(const std::string& bytes) {
  // Counts page objects. The last part of the pattern keeps out "/Type /Pages", the node that
  // holds the page tree.
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

TEST_F(ReportTest, PreviewShowsTheOnePageOfTheReport) {
  fmPrintReport = &Report;
  // Stays -1 if the preview never came up, so that case fails too instead of passing unnoticed.
  int pages = -1;
  WithPreview([&pages](QDialog& preview) { pages = preview.findChild<QPrintPreviewWidget*>()->pageCount(); });
  fmPrintReport = nullptr;
  EXPECT_EQ(pages, 1);
}

// Rows of the picture crossed by a dark line at least `length` pixels long.
int RowsWithLongLines(const QImage& image, int length) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0, longest = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = qGray(image.pixel(x, y)) < 110 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    rows += longest >= length;
  }
  return rows;
}

// The thin lines of the page (the table's rules, the charts' frames, the
// hearing-aid block's box) are in the preview at every zoom, as on paper.
TEST_F(ReportTest, PreviewShowsTheThinLinesOfThePage) {
  fmPrintReport = &Report;
  ComparisonStore.Take(SummaryOf("OTHER.VRN", ClientRecord));
  std::vector<int> lines;
  WithPreview([&lines](QDialog& preview) {
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    // At half size a thin line is the most likely to fade or vanish.
    for (double zoom : {0.5, 1.0}) {
      pages->setZoomFactor(zoom);
      // The new zoom is laid out and painted through events; without handling them the grab could
      // still show the previous zoom.
      QApplication::processEvents();
      const QImage shown = pages->grab().toImage();
      // The required length follows the picture's width, 15 percent of it, so the same measure
      // serves both zooms.
      lines.push_back(RowsWithLongLines(shown, Trunc(shown.width() * 0.15)));
    }
  });
  fmPrintReport = nullptr;
  ASSERT_EQ(lines.size(), 2u);
  for (int rows : lines) EXPECT_GE(rows, 8) << "rows with a long thin line";
}

TEST_F(ReportTest, PreviewPrintsAsThePrintCommandDoes) {
  test::ScriptedDialogsScope dialogs;
  test::TempDir dir;
  const std::string path = dir.File("preview.pdf");
  // Stands in for the user's answers in the print dialog: a file, two copies, and true for
  // accepting.
  dialogs->PrintAnswers.push_back([&path](QPrinter& printer) {
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setCopyCount(2);
    return true;
  });
  fmPrintReport = &Report;
  WithPreview([](QDialog& preview) { preview.findChild<QAction*>("PreviewPrint")->trigger(); });
  fmPrintReport = nullptr;
  // Two copies in a PDF file are two pages of their own.
  EXPECT_EQ(PdfPages(test::ReadBytes(path)), 2);
  EXPECT_TRUE(dialogs->Exceptions().empty());
}

// A keyboard reaches every command of the preview, by its keys and by Tab,
// and a screen reader names the page and the tool bar.
TEST_F(ReportTest, PreviewCommandsAreKeysAndTabStopsAndItsPartsHaveNames) {
  fmPrintReport = &Report;
  WithPreview([](QDialog& preview) {
    preview.activateWindow();
    // Key clicks go to the focus widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    struct Key {
      const char* Action;
      Qt::Key Letter;
      std::function<bool()> Done;
    };
    double zoom = 0;
    // The order matters: each command has to change what the one before it left. Portrait comes
    // after landscape and fit-width after fit-page, so neither can pass merely because the state
    // was already so.
    const Key keys[] = {
        {"PreviewFitPage", Qt::Key_A, [&] { return pages->zoomMode() == QPrintPreviewWidget::FitInView; }},
        {"PreviewFitWidth", Qt::Key_W, [&] { return pages->zoomMode() == QPrintPreviewWidget::FitToWidth; }},
        {"PreviewLandscape", Qt::Key_L, [&] { return pages->orientation() == QPageLayout::Landscape; }},
        {"PreviewPortrait", Qt::Key_R, [&] { return pages->orientation() == QPageLayout::Portrait; }},
        {"PreviewZoomIn", Qt::Key_I, [&] { return pages->zoomFactor() > zoom; }},
        {"PreviewZoomOut", Qt::Key_O, [&] { return pages->zoomFactor() < zoom; }},
    };
    for (const Key& key : keys) {
      SCOPED_TRACE(key.Action);
      // Taken before the key is pressed; the zoom checks see it by reference and compare the new
      // factor with it.
      zoom = pages->zoomFactor();
      QTest::keyClick(QApplication::focusWidget(), key.Letter, Qt::AltModifier);
      EXPECT_TRUE(key.Done());
      const QString tip = preview.findChild<QAction*>(key.Action)->toolTip();
      // The tool tip ends with the shortcut in brackets. Its spelling differs between platforms,
      // so the expected text is built by Qt and not written out.
      EXPECT_TRUE(tip.endsWith(QKeySequence(Qt::AltModifier | key.Letter).toString(QKeySequence::NativeText) + ")"))
          << tip.toStdString();
    }

    // Tab goes round every button of the tool bar and the page.
    QSet<QObject*> reached;
    for (int tab = 0; tab < 30; ++tab) {
      // Recorded before Tab is pressed, so the widget that has the focus at the start counts as
      // reached. Going round more than once does no harm in a set.
      reached.insert(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    auto* tools = preview.findChild<QToolBar*>();
    for (QAction* action : tools->actions()) {
      if (action->isSeparator()) continue;
      EXPECT_TRUE(reached.contains(tools->widgetForAction(action))) << action->objectName().toStdString();
    }
    // The scrolling view inside the preview widget is what takes the focus, so it needs a name of
    // its own besides the widget's.
    auto* view = pages->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(reached.contains(view));

    EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), "Page preview");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pages)->text(QAccessible::Name), "Page preview");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(tools)->text(QAccessible::Name).isEmpty());
    // Nor does the reader find anything focusable it cannot name, the view's viewport included.
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
      if (iface->state().focusable && !iface->state().invisible) {
        QObject* object = iface->object();
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
            << (object ? object->metaObject()->className() : "(no object)");
      }
      for (int i = 0; i < iface->childCount(); ++i) visit(iface->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(&preview));
  });
  fmPrintReport = nullptr;
}

TEST_F(ReportTest, PrintToFileProposesThePatientsNameInTheDataFolder) {
  // The patient file's extension gives way to .pdf; a record without a file name gets "Untitled".
  EXPECT_EQ(SuggestedPdfPath("SMITH.VRN", "/data/clinic/"), "/data/clinic/SMITH.pdf");
  EXPECT_EQ(SuggestedPdfPath("", "/data/clinic/"), "/data/clinic/Untitled.pdf");

  // Qt's own dialog shows it, also once "Print to File (PDF)" is chosen.
  QString shown, shownForPdf;
  // Runs once Print has opened its modal dialog and entered the event loop; capturing by reference
  // is fine because Print does not return before this rejects the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>("filename");
    auto* printers = dialog->findChild<QComboBox*>("printers");
    if (name && printers) {
      shown = name->text();
      // Choosing another printer can make Qt's dialog rewrite the file name, so it is read once
      // before and once after the choice.
      printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
      shownForPdf = name->text();
    }
    dialog->reject();
  });
  QPrinter printer(QPrinter::HighResolution);
  // A rejected dialog must come back as false, the answer for not printing.
  EXPECT_FALSE(MakeQtDialogs()->Print(printer, "/data/clinic/SMITH.pdf"));
  EXPECT_EQ(shown, "/data/clinic/SMITH.pdf");
  EXPECT_EQ(shownForPdf, "/data/clinic/SMITH.pdf");
}

TEST_F(ReportTest, ThePrintDialogsOutputFileButtonHasAName) {
  // Keeps a missing button apart from a button without a name in the failure message.
  QString name = "(no button)";
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      if (button->text() == "...") name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    dialog->reject();
  });
  QPrinter printer(QPrinter::HighResolution);
  EXPECT_FALSE(MakeQtDialogs()->Print(printer, "/data/clinic/SMITH.pdf"));
  EXPECT_EQ(name, "Choose the output file");
}

// The visits page is printed from the window and written by vorn-cli, where
// there is no window: the line for the rows that do not fit says only that.
TEST(VisitsReportTest, SaysHowManyLaterVisitsThePageLeavesOut) {
  // This test has no fixture, so it prepares the item table that scoring needs by itself.
  InitItemTable();
  TClientRecord patient;
  NewRecord(patient);
  std::memset(patient.Responses, 'D', ItemCount);
  ScoreRecord(patient);
  std::vector<TVisit> visits;
  // Sixty different, valid dates in rising order, with days from 1 to 28: 1 gives January 2, 27
  // January 28, 28 February 1 and 60 March 5. That is more than the page has rows for.
  for (int day = 1; day <= 60; ++day) visits.push_back({"", patient, TVisitDate{2025, 1 + day / 28, 1 + day % 28}});
  RecordingCanvas canvas(600);
  DrawVisitsPage(PaperSurface(canvas, W, H), TVisitsPage{visits, patient, "clinic"});
  const std::vector<std::string> texts = canvas.Texts();
  const auto later =
      std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("... and "); });
  ASSERT_NE(later, texts.end());
  // Must match the whole text, so nothing may follow the sentence. The number itself is left open,
  // as it depends on how many rows fit on the page.
  EXPECT_TRUE(std::regex_match(*later, std::regex(R"(\.\.\. and [0-9]+ later visits are not shown\.)"))) << *later;
}

}  // namespace
}  // namespace vorn
