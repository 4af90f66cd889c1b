// The visits page on the clinic folder of the visit rules: what it lists and
// reads out, what it draws, what it prints, and how the window opens it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <regex>

#include "app/AppState.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "shell/VisitsDialog.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/VisitsFolder.h"

namespace vorn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class VisitsPageTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InitItemTable();
    test::WriteVisitsFolder(Dir);
  }
  QString Folder() const { return QString::fromStdString(Dir.Path()) + "/"; }
  std::unique_ptr<TfmVisits> Page(const TClientRecord& record, const QString& file, bool highContrast = false) {
    return std::make_unique<TfmVisits>(nullptr, record, Folder(), file.isEmpty() ? QString() : Path(file), Folder(),
                                       highContrast);
  }
  static TClientRecord Visit(int n) { return test::VisitRecord(test::MuellerVisits[n]); }
};

// What a screen reader reads from the table, cell by cell.
Rows AccessibleRows(QTableWidget* table) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
  QAccessibleTableInterface* cells = view->tableInterface();
  Rows rows;
  for (int r = 0; r < cells->rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < cells->columnCount(); ++c)
      rows.back().push_back(cells->cellAt(r, c)->text(QAccessible::Name).toStdString());
  }
  return rows;
}

// The record on screen stands in place of its own file with what is not
// saved yet, and a patient never saved joins the folder's visits by date;
// the other Müller and the patient seen once are not among them.
TEST_F(VisitsPageTest, TableReadsEveryVisitInOrderWithNowAndTheUnreadableDateLast) {
  TClientRecord unanswered = Visit(2);
  std::memset(unanswered.Responses, ' ', ItemCount);  // not saved: no score has an answer
  ScoreRecord(unanswered);
  TClientRecord unsaved = test::VisitRecord({"", "A-1007", "12/01/2025", "DDDDDDDDDDDDDDD"});
  const std::vector<std::string> first = {
      "1", "03/02/2025", "Mueller-first.VRN", "3.5", "3.0", "3.0", "4.3", "4.3", "0.0", "0.0", "0.0", "0.0", "0.0"};
  const std::vector<std::string> second = {"2",
                                           "9.15.2025",
                                           "Mueller-second.VRN",
                                           "4.1 (missing answers)",
                                           "4.3",
                                           "4.0 (missing answers)",
                                           "3.7",
                                           "4.0",
                                           "+0.6",
                                           "+1.3",
                                           "+1.0",
                                           "-0.6",
                                           "-0.3"};
  const std::vector<std::string> undated = {"4",
                                            "next week (date not readable)",
                                            "Mueller-undated.VRN",
                                            "5.4",
                                            "7.0",
                                            "7.0",
                                            "3.0",
                                            "3.0",
                                            "+1.9",
                                            "+4.0",
                                            "+4.0",
                                            "-1.3",
                                            "-1.3"};
  struct Case {
    const char* What;
    TClientRecord Record;
    QString File;
    Rows Expected;
  };
  const Case cases[] = {
      {"the third visit on screen, its answers cleared",
       unanswered,
       "Mueller-third.VRN",
       {first,
        second,
        {"3", "01-20-2026", "Mueller-third.VRN (now)", "no answers", "no answers", "no answers", "no answers",
         "no answers", "", "", "", "", ""},
        undated}},
      {"a visit never saved",
       unsaved,
       "",
       {first,
        second,
        {"3", "12/01/2025", "now (not saved)", "4.0", "4.0", "4.0", "4.0", "4.0", "+0.5", "+1.0", "+1.0", "-0.3",
         "-0.3"},
        {"4", "01-20-2026", "Mueller-third.VRN", "4.6", "5.3", "5.3", "3.3", "3.7", "+1.1", "+2.3", "+2.3", "-1.0",
         "-0.6"},
        {"5", "next week (date not readable)", "Mueller-undated.VRN", "5.4", "7.0", "7.0", "3.0", "3.0", "+1.9", "+4.0",
         "+4.0", "-1.3", "-1.3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const auto page = Page(c.Record, c.File);
    EXPECT_EQ(AccessibleRows(page->VisitsTable), c.Expected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(page->VisitsTable)->text(QAccessible::Name).isEmpty());
  }
}

TEST_F(VisitsPageTest, SaysSoInALineWhenThePatientHasOneVisit) {
  TClientRecord brook = test::VisitRecord({"", "", "12/24/2025", "BBBBBBBBBBBBBBB"});
  WriteTextField(brook.LastName, "Brook");
  WriteTextField(brook.FirstName, "Sam");
  const struct {
    TClientRecord Record;
    QString File;
    bool Said;
  } cases[] = {{brook, "Brook-once.VRN", true}, {Visit(0), "Mueller-first.VRN", false}};
  for (const auto& c : cases) {
    const auto page = Page(c.Record, c.File);
    page->show();
    EXPECT_EQ(page->OneVisitLabel->isVisible(), c.Said) << c.File.toStdString();
    EXPECT_EQ(page->OneVisitLabel->text().contains("only one visit"), c.Said);
  }
}

// The norm bands and the global score's series show in the grab, in the
// look the setting asks for.
TEST_F(VisitsPageTest, ChartDrawsTheNormBandsAndTheSeriesInTheLookAsked) {
  const QRgb silver = qRgb(0xC0, 0xC0, 0xC0), blue = qRgb(0, 0, 0xFF), darkBlue = qRgb(0x44, 0x11, 0xFF);
  for (bool highContrast : {false, true}) {
    const auto page = Page(Visit(2), "Mueller-third.VRN", highContrast);
    page->show();
    const QImage shot = page->VisitsPaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> count;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ++count[shot.pixel(x, y) | 0xFF000000];
    SCOPED_TRACE(highContrast ? "high contrast" : "colour");
    EXPECT_GT(count[silver], 500);
    EXPECT_GT(count[highContrast ? darkBlue : blue], 200);
    EXPECT_EQ(count[highContrast ? blue : darkBlue], 0);
  }
}

int PdfPages(const std::string& bytes) {
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

// Print to File proposes the patient's name in the data folder and writes one
// page; the print dialog's copies are pages of one file; a patient file is
// never written over.
TEST_F(VisitsPageTest, PrintsOnePagePerCopyAndNeverOverAPatientFile) {
  const std::string patientBytes = test::ReadBytes(Dir.File("Mueller-first.VRN"));
  const auto page = Page(Visit(2), "Mueller-third.VRN");
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  page->VisitsPaintBox->setFocus();
  Script->FileAnswers.push_back(Path("visits.pdf"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
  // A letter presses its button as a click does, after the button has shown it pressed.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Script->Asked.empty(); }, 2000));
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Script->Asked[0].Request.FileName, "Mueller-third-visits.pdf");
  EXPECT_EQ(Script->Asked[0].Request.InitialFolder, Folder());
  EXPECT_EQ(PdfPages(test::ReadBytes(Dir.File("visits.pdf"))), 1);

  Script->PrintAnswers.push_back([this](QPrinter& printer) {
    printer.setOutputFileName(Path("copies.pdf"));
    printer.setCopyCount(2);
    return true;
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Script->Asked.size() == 2; }, 2000));
  EXPECT_EQ(Script->Asked.back().Request.FileName, Path("Mueller-third-visits.pdf"));
  EXPECT_EQ(PdfPages(test::ReadBytes(Dir.File("copies.pdf"))), 2);

  Script->FileAnswers.push_back(Path("Mueller-first.VRN"));
  page->PrintToFileButton->click();
  ASSERT_EQ(Script->Exceptions().size(), 1u);
  EXPECT_TRUE(Script->Exceptions()[0].contains("not printed")) << Script->Exceptions()[0].toStdString();
  EXPECT_EQ(test::ReadBytes(Dir.File("Mueller-first.VRN")), patientBytes);
}

// Tab goes from the chart to the table to the buttons; Esc closes the page.
TEST_F(VisitsPageTest, KeyboardReachesChartTableAndButtonsAndEscCloses) {
  const auto page = Page(Visit(2), "Mueller-third.VRN");
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  page->VisitsPaintBox->setFocus();
  std::vector<QWidget*> stops{page->VisitsPaintBox};
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(stops, (std::vector<QWidget*>{page->VisitsPaintBox, page->VisitsTable, page->PrintButton,
                                          page->PrintToFileButton, page->CloseButton}));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(page->VisitsPaintBox)->role(), QAccessible::Chart);
  EXPECT_FALSE(page->VisitsPaintBox->accessibleName().isEmpty());
  EXPECT_TRUE(page->VisitsPaintBox->accessibleDescription().contains("4 visits"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(page->isVisible());
}

// The window opens the page on its own record in the open file's folder.
TEST_F(VisitsPageTest, TheWindowShowsTheVisitsOfItsFileInThatFolder) {
  Start(Path("Mueller-second.VRN"));
  std::vector<std::string> files;
  QTimer::singleShot(0, [&files] {
    auto* page = dynamic_cast<TfmVisits*>(QApplication::activeModalWidget());
    if (!page) return;
    for (const auto& row : AccessibleRows(page->VisitsTable)) files.push_back(row[2]);
    page->reject();
  });
  fmWinMain->findChild<QAction*>("ViewVisits1")->trigger();
  EXPECT_EQ(files, (std::vector<std::string>{"Mueller-first.VRN", "Mueller-second.VRN (now)", "Mueller-third.VRN",
                                             "Mueller-undated.VRN"}));
}

// The menu item is locked with the others while the patient has the window.
TEST_F(VisitsPageTest, MenuItemFollowsThePatientLock) {
  Start();
  QAction* item = fmWinMain->findChild<QAction*>("ViewVisits1");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  fmWinMain->ClientEditButtonClick();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fmWinMain, LockKey, Qt::ControlModifier);
  ASSERT_TRUE(fmWinMain->ShellLocked);
  EXPECT_FALSE(item->isEnabled());
}

}  // namespace
}  // namespace vorn
