// The graph page as a user drives it: views, import, Clear All, and what a
// paint puts on real pixels.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <random>

#include "app/AppState.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"
#include "graphs/GrphData.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "platform/RecordingCanvas.h"
#include "platform/WorkArea.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::PaintCounter;
using test::ScriptedDialogsScope;
using test::TempDir;

TClientRecord Answered(const char* answers, int omitCost = 0) {
  TClientRecord record;
  NewRecord(record);
  WriteTextField(record.LastName, "Smith");
  std::memcpy(record.Responses, answers, ItemCount);
  record.OmitCostItem = omitCost;
  ScoreRecord(record);
  return record;
}

class GraphPageTest : public ::testing::Test {
 protected:
  GraphPageTest() {
    InitItemTable();
    SetWorkAreaForTesting(QRect(0, 0, 1920, 1080));
    ComparisonStore.Clear();
    ClientRecord = Answered("DEFCEBCDEFGCDEF");
    CurrentFilePath.clear();
    CurrentFileName.clear();
    DataPath = QString::fromStdString(Dir.Path() + "/");
    Page = std::make_unique<TfmGraphData>(nullptr);
    Page->show();
    Page->FormShow();
  }
  ~GraphPageTest() override {
    Page.reset();
    ComparisonStore.Clear();
    SetWorkAreaForTesting(std::nullopt);
  }

  QString WriteFile(const std::string& name, const TClientRecord& record) {
    WriteRecordFile(Dir.File(name), record);
    return QString::fromStdString(Dir.File(name));
  }
  void Import(const QString& path) {
    Dialogs->FileAnswers.push_back(path);
    QTest::mouseClick(Page->ImportButton, Qt::LeftButton);
  }
  QImage Paint(int w = 1806, int h = 980) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvasState state;
    Page->PaintView(painter, w, h, state);
    return image;
  }

  TempDir Dir;
  ScriptedDialogsScope Dialogs;
  std::unique_ptr<TfmGraphData> Page;
};

TEST_F(GraphPageTest, ShowingAlwaysOpensTheScoresViewAndTheButtonNamesTheOtherView) {
  EXPECT_EQ(Page->ShowItems, 0);
  EXPECT_EQ(Page->ViewItemsButton->text(), "&View Items");
  QTest::mouseClick(Page->ViewItemsButton, Qt::LeftButton);
  EXPECT_EQ(Page->ShowItems, 1);
  EXPECT_EQ(Page->ViewItemsButton->text(), "&View Scores");
  Page->FormShow();
  EXPECT_EQ(Page->ShowItems, 0);
  EXPECT_EQ(Page->ViewItemsButton->text(), "&View Items");
  QTest::mouseClick(Page->ViewItemsButton, Qt::LeftButton);
  QTest::mouseClick(Page->ViewItemsButton, Qt::LeftButton);
  EXPECT_EQ(Page->ShowItems, 0);
}

TEST_F(GraphPageTest, ShowingScoresTheRecordAndSizesThePageToTheWorkArea) {
  std::memcpy(ClientRecord.Responses, "GGGGGGGGGGGGGGG", ItemCount);
  Page->FormShow();
  EXPECT_EQ(ClientRecord.ItemScores[0], 7.0f);
  EXPECT_EQ(Page->size(), QSize(1920, 980));
  QApplication::processEvents();
  EXPECT_EQ(Page->GraphPaintBox->width(), 1920 - 114);
  EXPECT_EQ(Page->findChild<QPushButton*>("ImportButton")->geometry(), QRect(8, 261, 100, 35));
  EXPECT_EQ(Page->findChild<QPushButton*>("ClearAllButton")->geometry(), QRect(8, 308, 100, 35));
  EXPECT_EQ(Page->findChild<QPushButton*>("ViewItemsButton")->geometry(), QRect(8, 355, 100, 35));
}

TEST_F(GraphPageTest, ImportAsksForAPatientFileFromTheDataFolderAndRotatesTheSlots) {
  const QString first = WriteFile("ONE.VRN", Answered("AAAAAAAAAAAAAAA"));
  Import(first);
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Dialogs->Asked[0].Request.Title, "Import a file");
  EXPECT_EQ(Dialogs->Asked[0].Request.InitialFolder, DataPath);
  // Patient files first; any other file may still be taken.
  EXPECT_EQ(Dialogs->Asked[0].Request.Filter, "Patient files (*.VRN *.vrn);;All Files (*)");
  EXPECT_TRUE(Dialogs->Asked[0].Request.FileName.isEmpty());
  EXPECT_EQ(ComparisonStore.Slots[0].FileName, "ONE");

  Import(WriteFile("TWO.VRN", Answered("BBBBBBBBBBBBBBB")));
  Import(WriteFile("THREE.VRN", Answered("CCCCCCCCCCCCCCC")));
  Import(WriteFile("FOUR.VRN", Answered("DDDDDDDDDDDDDDD")));
  EXPECT_EQ(ComparisonStore.ImportCount, 3);
  EXPECT_EQ(ComparisonStore.NextImportSlot, 1);
  EXPECT_EQ(ComparisonStore.Slots[0].FileName, "FOUR");
  EXPECT_EQ(ComparisonStore.Slots[1].FileName, "TWO");
  Import(WriteFile("FIVE.VRN", Answered("EEEEEEEEEEEEEEE")));
  EXPECT_EQ(ComparisonStore.Slots[1].FileName, "FIVE");
  EXPECT_EQ(ComparisonStore.NextImportSlot, 2);
  // The summary is taken as the file holds it, not scored again.
  EXPECT_EQ(ComparisonStore.Slots[0].ItemScores[0], 4.0f);
}

TEST_F(GraphPageTest, TheCurrentFileIsRefusedUnderItsOwnPathOnly) {
  const QString path = WriteFile("SMITH.VRN", ClientRecord);
  CurrentFilePath = path;
  DataPath = "/elsewhere/";
  Dialogs->MessageAnswers.push_back(TModalResult::Ok);
  Import(path);
  ASSERT_EQ(Dialogs->Asked.size(), 2u);
  EXPECT_EQ(Dialogs->Asked[1].Text, "The file you attempted to import was the current subject's file.");
  EXPECT_EQ(Dialogs->Asked[1].Type, TMsgDlgType::Error);
  EXPECT_EQ(Dialogs->Asked[1].Buttons, mbOK);
  EXPECT_EQ(ComparisonStore.ImportCount, 0);
  EXPECT_EQ(DataPath, FolderPart(path));  // changed for every file chosen

  // The same file named in another letter case is another path to the program.
  CurrentFilePath = FolderPart(path) + "smith.vrn";
  Import(path);
  EXPECT_EQ(ComparisonStore.ImportCount, 1);
}

// A file of another size than a patient file's is imported only if the user
// says so; a short one then brings zeros for what it lacks.
TEST_F(GraphPageTest, AFileOfAnotherSizeIsImportedOnlyIfTheUserSaysSo) {
  Import(WriteFile("FULL.VRN", Answered("GGGGGGGGGGGGGGG")));
  EXPECT_EQ(Dialogs->Asked.size(), 1u);  // the file dialog alone
  TClientRecord record = Answered("GGGGGGGGGGGGGGG");
  WriteTextField(record.TestDate, "01/02/2023");
  test::WriteBytes(Dir.File("report.pdf"), "%PDF-1.4\n" + std::string(26000, 'x'));
  test::WriteBytes(Dir.File("short.vrn"), test::RecordBytes(record).substr(0, 200));
  for (const char* file : {"report.pdf", "short.vrn"}) {
    Dialogs->Asked.clear();
    Dialogs->MessageAnswers.push_back(TModalResult::No);
    Import(QString::fromStdString(Dir.File(file)));
    ASSERT_EQ(Dialogs->Asked.size(), 2u) << file;
    EXPECT_EQ(Dialogs->Asked[1].Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(Dialogs->Asked[1].Buttons, mbYes | mbNo);
    EXPECT_TRUE(Dialogs->Asked[1].Text.contains(QString::fromStdString(Dir.File(file))));
    EXPECT_TRUE(Dialogs->Asked[1].Text.contains("a patient file is 776 bytes"));
    EXPECT_EQ(ComparisonStore.ImportCount, 1) << file;
  }
  EXPECT_TRUE(Dialogs->Asked[1].Text.contains("is 200 bytes long"));
  Dialogs->MessageAnswers.push_back(TModalResult::Yes);
  Import(QString::fromStdString(Dir.File("short.vrn")));
  ASSERT_EQ(ComparisonStore.ImportCount, 2);
  const TComparisonSummary& summary = ComparisonStore.Slots[1];
  EXPECT_EQ(summary.FileName, "short.vrn");
  EXPECT_STREQ(summary.TestDate, "01/02/2023");
  EXPECT_EQ(summary.Scores[GlobalBlock].Mean, 0.0f);
  EXPECT_EQ(summary.ItemScores[14], 0.0f);

  Import(QString::fromStdString(Dir.File("missing.VRN")));
  ASSERT_EQ(Dialogs->Exceptions().size(), 1u);
  EXPECT_TRUE(Dialogs->Exceptions()[0].contains("missing.VRN"));
  EXPECT_EQ(ComparisonStore.ImportCount, 2);
  EXPECT_EQ(ComparisonStore.NextImportSlot, 2);
}

TEST(ComparisonSummaryTest, TestDateIsReadWithinItsFieldAndOnlyAnExactVrnIsDropped) {
  TClientRecord record;
  std::memset(&record, 'A', sizeof record);  // no terminating zero anywhere
  const TComparisonSummary summary = SummaryOf("X.VRN.VRN", record);
  EXPECT_EQ(std::string(summary.TestDate), std::string(11, 'A'));
  EXPECT_EQ(summary.FileName, "X.VRN");
  EXPECT_EQ(SummaryOf("x.vrn", record).FileName, "x.vrn");
}

TEST_F(GraphPageTest, ClearAllRepaintsOnlyWhenSomethingIsLoaded) {
  QApplication::processEvents();
  PaintCounter counter(Page->GraphPaintBox);
  QTest::mouseClick(Page->ClearAllButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(counter.Paints, 0);

  Import(WriteFile("ONE.VRN", Answered("AAAAAAAAAAAAAAA")));
  QApplication::processEvents();
  EXPECT_EQ(counter.Paints, 1);
  QTest::mouseClick(Page->ClearAllButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(counter.Paints, 2);
  EXPECT_EQ(ComparisonStore.ImportCount, 0);
  EXPECT_EQ(ComparisonStore.Slots[0].FileName, "");

  // After clearing, the next import fills slot 0 again.
  Import(WriteFile("TWO.VRN", Answered("BBBBBBBBBBBBBBB")));
  EXPECT_EQ(ComparisonStore.Slots[0].FileName, "TWO");
  Page->DropComparisons();
  EXPECT_EQ(ComparisonStore.ImportCount, 0);
  EXPECT_EQ(ComparisonStore.NextImportSlot, 0);
}

TEST_F(GraphPageTest, TheScoresViewOnRealPixels) {
  const QImage image = Paint();
  // The plot fill, inside the score chart's frame near its bottom-left corner.
  RecordingCanvas probe;
  const TSurface screen = ScreenSurface(probe, 1806, 980, 1920);
  EXPECT_EQ(image.pixel(Trunc(1806 * 0.06) + 3, Trunc(980 * 0.5) - 3) & 0xFFFFFF, 0xFFFFB0u);
  // The current record's Personal Image triangle: blue just above its centre.
  const int x = ScoreChartX(screen, 5);
  const int y = ScoreChartY(screen, Tenths(ClientRecord.Scores[PIBlock].Mean));
  EXPECT_EQ(image.pixel(x, y - 2) & 0xFFFFFF, 0x0000FFu);
  // Item 2's "R" in the response pattern: red ink within its marker cell.
  const int mx = PatternColumnX(screen, 2);
  const int my = PatternLevelY(screen, AnswerLevel(ClientRecord.Responses[1]));
  int red = 0;
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx) red += (image.pixel(mx + dx, my + dy) & 0xFFFFFF) == 0xFF0000u;
  EXPECT_GT(red, 20);
}

// Every coordinate a chart draws at is saturated: within the limit, give or
// take the marks' own sizes, which are far smaller than the surface.
void ExpectWithinTheCoordinateLimit(const RecordingCanvas& canvas, int margin) {
  const auto within = [&](int value) {
    return value >= -CoordinateLimit - margin && value <= CoordinateLimit + margin;
  };
  for (const TDrawnPrimitive& drawn : canvas.Drawn) {
    for (const TPoint& p : drawn.Points) ASSERT_TRUE(within(p.X) && within(p.Y)) << p.X << ", " << p.Y;
    ASSERT_TRUE(within(drawn.Rect.Left) && within(drawn.Rect.Top) && within(drawn.Rect.Right) &&
                within(drawn.Rect.Bottom));
  }
}

TEST_F(GraphPageTest, FilesOfRandomBytesDrawWithinTheCoordinateLimitAndLeaveNothingBehind) {
  for (const char* answers : {"AAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBB", "GGGGGGGGGGGGGGG"}) {
    ComparisonStore.Take(SummaryOf("OTHER.VRN", Answered(answers)));
  }
  const TClientRecord saneRecord = ClientRecord;
  const TComparisonStore saneStore = ComparisonStore;
  // One canvas state carried from paint to paint, as the paint box carries it.
  TCanvasState state;
  const auto paintBothViews = [&] {
    std::vector<QImage> views;
    for (int view : {0, 1}) {
      Page->ShowItems = view;
      QImage image(640, 480, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      Page->PaintView(painter, 640, 480, state);
      views.push_back(image);
    }
    return views;
  };
  const std::vector<QImage> before = paintBothViews();

  std::mt19937 random(20240314);
  const auto randomRecord = [&] {
    TClientRecord record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<unsigned char>(random());
    return record;
  };
  for (int round = 0; round < 20; ++round) {
    ClientRecord = randomRecord();
    // Reals at their worst: NaN, infinities, the largest finite value.
    const float wild[4] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
    ClientRecord.Scores[round % 5].Mean = wild[round % 4];
    ClientRecord.ItemScores[round % 15] = wild[(round + 1) % 4];
    ComparisonStore.Clear();
    for (int i = 0; i < 3; ++i) ComparisonStore.Take(SummaryOf("RANDOM.VRN", randomRecord()));

    RecordingCanvas recording;
    const TSurface screen = ScreenSurface(recording, 640, 480, 1920);
    const TChartInputs inputs{ClientRecord, ComparisonStore, "RANDOM.VRN",
                              CostSettingMismatchOf(ComparisonStore, ClientRecord)};
    DrawScoreChart(screen, inputs);
    DrawScoreTable(screen, inputs);
    DrawResponsePattern(screen, inputs);
    DrawItemChart(screen, inputs);
    ExpectWithinTheCoordinateLimit(recording, 640 + 480);
    paintBothViews();
  }

  ClientRecord = saneRecord;
  ComparisonStore = saneStore;
  const std::vector<QImage> after = paintBothViews();
  EXPECT_TRUE(after[0] == before[0]) << "scores view";
  EXPECT_TRUE(after[1] == before[1]) << "items view";
}

// What a screen reader meets on the page: each view's own table, with a
// caption, column headers and every cell at its place on the chart.
QAccessibleTableInterface* ChartTableOf(QWidget* box) {
  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(box);
  return chart && chart->childCount() == 1 ? chart->child(0)->tableInterface() : nullptr;
}

TEST_F(GraphPageTest, EachViewGivesItsOwnTableWithCaptionHeadersAndPlaces) {
  TClientRecord other = Answered("GGGGGGGGGGGGGGG");
  Import(WriteFile("OTHER.VRN", other));
  ASSERT_EQ(ComparisonStore.ImportCount, 1);
  QAccessibleTableInterface* scores = ChartTableOf(Page->GraphPaintBox);
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores->rowCount(), 4);  // the patient, the comparison, the norm range and mean
  ASSERT_NE(scores->caption(), nullptr);
  EXPECT_FALSE(scores->caption()->text(QAccessible::Name).isEmpty());

  Page->ViewItemsButton->click();
  QAccessibleTableInterface* items = ChartTableOf(Page->GraphPaintBox);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->rowCount(), ItemCount);
  ASSERT_EQ(items->columnCount(), 5);  // item, patient, comparison, norm range, norm mean
  EXPECT_EQ(items->columnDescription(2), "OTHER - " + QString::fromStdString(ReadTextFieldUtf8(other.TestDate)));
  // The first row is the chart's first, item 1 of the Positive Effect.
  EXPECT_TRUE(items->rowDescription(0).startsWith("1. Understand people you speak with most (Positive Effect)"));
  EXPECT_EQ(items->cellAt(0, 1)->text(QAccessible::Name),
            items->rowDescription(0) + ", " + items->columnDescription(1) + ": " +
                QString::fromStdString(FormatMean(ClientRecord.ItemScores[0])));
  EXPECT_TRUE(items->cellAt(0, 2)->text(QAccessible::Name).endsWith(": 7.0"));
  const TItemNorm& norm = ItemNorms[0];
  EXPECT_TRUE(items->cellAt(0, 3)
                  ->text(QAccessible::Name)
                  .endsWith(QString::fromStdString(FormatMean(norm.Lower) + " to " + FormatMean(norm.Upper))));

  auto* cell = items->cellAt(0, 1)->tableCellInterface();
  ASSERT_EQ(cell->columnHeaderCells().size(), 1);
  EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name),
            QString::fromStdString(CurrentRowLabel(ClientRecord, "")));
  EXPECT_EQ(cell->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
  // Each cell has a place of its own inside the chart: the patient's value
  // and the comparison's lie apart on one row, item 1 above item 3.
  const QRect box = QAccessible::queryAccessibleInterface(Page->GraphPaintBox)->rect();
  const QRect mine = items->cellAt(0, 1)->rect(), theirs = items->cellAt(0, 2)->rect();
  EXPECT_TRUE(box.contains(mine)) << mine.x() << "," << mine.y();
  EXPECT_NE(mine, box);
  EXPECT_GT(theirs.center().x(), mine.center().x());  // 7 lies right of the patient's value
  EXPECT_EQ(theirs.center().y(), mine.center().y());
  EXPECT_LT(mine.center().y(), items->cellAt(1, 1)->rect().center().y());
}

// A reader that goes by what shows on screen finds the scores on the graph
// page alone: the table and all its parts hide with the chart.
TEST_F(GraphPageTest, TheTableHidesWithTheChart) {
  QAccessibleTableInterface* table = ChartTableOf(Page->GraphPaintBox);
  ASSERT_NE(table, nullptr);
  auto* tableParts = dynamic_cast<QAccessibleInterface*>(table);
  ASSERT_NE(tableParts, nullptr);
  const auto parts = [&] {
    return std::vector<QAccessibleInterface*>{tableParts, table->caption(), table->cellAt(0, 1),
                                              table->cellAt(0, 1)->tableCellInterface()->columnHeaderCells().at(0)};
  };
  for (QAccessibleInterface* part : parts())
    EXPECT_FALSE(part->state().invisible) << part->text(QAccessible::Name).toStdString();
  Page->hide();
  for (QAccessibleInterface* part : parts())
    EXPECT_TRUE(part->state().invisible) << part->text(QAccessible::Name).toStdString();
}

// The focus a screen reader follows is on the current cell (the focus event
// that tells it so goes out only where assistive technology runs).
TEST_F(GraphPageTest, TheChartIsATabStopWhoseArrowKeysWalkItsTable) {
  Page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Page.get()));
  Page->ImportButton->setFocus();
  QTest::keyClick(Page->ImportButton, Qt::Key_Backtab);
  ASSERT_TRUE(Page->GraphPaintBox->hasFocus());
  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(Page->GraphPaintBox);
  QAccessibleTableInterface* table = ChartTableOf(Page->GraphPaintBox);
  EXPECT_EQ(chart->focusChild(), table->cellAt(0, 0));
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_Right);
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_Down);
  EXPECT_EQ(chart->focusChild(), table->cellAt(1, 1));  // the norm range of GBL
  EXPECT_TRUE(table->cellAt(1, 1)->state().focused);
  EXPECT_FALSE(table->cellAt(0, 1)->state().focused);
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_End);
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_Down);
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_Down);
  EXPECT_EQ(chart->focusChild(), table->cellAt(2, 7));  // held at the table's last row and column
  // Tab goes on to the buttons.
  QTest::keyClick(Page->GraphPaintBox, Qt::Key_Tab);
  EXPECT_TRUE(Page->ImportButton->hasFocus());
  EXPECT_EQ(chart->focusChild(), nullptr);
}

}  // namespace
}  // namespace vorn
