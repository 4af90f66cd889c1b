// The report on a real print service: a private cupsd with cups-pdf queues.
// What a PDF file cannot show is seen here: separate jobs per copy, refused
// and lost jobs, and the printer's own margins.
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <stdexcept>

#include "core/Clock.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"
#include "report/ScorRept.h"
#include "report/VisitsReport.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/VisitsFolder.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::PrivateCups;

const std::regex OnePage("Pages:\\s+1\n");

class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto reason = PrivateCups::CannotRun()) GTEST_SKIP() << "SKIPPED: " << *reason;
    SetTodayForTesting(CivilDate{2026, 3, 5});
    InitItemTable();
    // A record whose charts end in colours of their own (comparison series,
    // missing answers in red), so that a state carried into the next job shows.
    ClientRecord = test::FullRecord();
    ClientRecord.Responses[3] = ' ';
    WriteTextField(ClientRecord.Comments, "Comments in the header, printed in black on every copy.");
    ComparisonStore.Clear();
    ComparisonStore.Take(SummaryOf("OTHER.VRN", test::FullRecord()));
    fmPrintReport = &Report;
    ASSERT_TRUE(Cups.Start());
    ASSERT_TRUE(Cups.AddPdfQueue("vorn"));
  }
  void TearDown() override {
    fmPrintReport = nullptr;
    SetTodayForTesting(std::nullopt);
  }

  std::unique_ptr<QPrinter> PrinterFor(const QString& queue) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(queue);
    printer->setPageSize(QPageSize(QPageSize::A4));
    EXPECT_EQ(printer->outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(printer->printerName(), queue);
    return printer;
  }

  // What the print command shows in the exception box, or "" when it printed.
  std::string PrintError(QPrinter& printer) {
    try {
      Report.PrintReportCopies(printer, "SMITH.VRN");
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  std::string Tool(const std::string& command) {
    const std::string out = Dir.File("tool-out");
    EXPECT_EQ(std::system((command + " >'" + out + "' 2>/dev/null").c_str()), 0) << command;
    return test::ReadBytes(out);
  }
  std::string Picture(const std::string& pdf, int n) {
    const std::string base = Dir.File("page" + std::to_string(n));
    Tool("pdftoppm -r 50 -singlefile '" + pdf + "' '" + base + "'");
    return test::ReadBytes(base + ".ppm");
  }

  PrivateCups Cups;
  test::TempDir Dir;
  TfmPrintReport Report;
};

TEST_F(CupsPrintTest, ThreeCopiesAreThreeIdenticalJobs) {
  auto printer = PrinterFor("vorn");
  printer->setCopyCount(3);
  ASSERT_EQ(PrintError(*printer), "");
  ASSERT_TRUE(Cups.WaitForOutputs(3, 90s)) << Cups.Folder();

  const std::vector<std::string> jobs = Cups.OutputFiles();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(Cups.JobCount(), 3);
  const std::string first = Picture(jobs[0], 0);
  EXPECT_FALSE(first.empty());
  for (int n = 1; n < 3; ++n) EXPECT_TRUE(Picture(jobs[n], n) == first) << "copy " << n + 1 << " differs";
  for (const std::string& job : jobs) EXPECT_TRUE(std::regex_search(Tool("pdfinfo '" + job + "'"), OnePage)) << job;
  // Each job's document is one page, the report's.
  const std::vector<std::string> sent = Cups.SentDocuments();
  ASSERT_EQ(sent.size(), 3u);
  for (const std::string& document : sent) {
    EXPECT_TRUE(std::regex_search(Tool("pdfinfo '" + document + "'"), OnePage)) << document;
    EXPECT_NE(Tool("pdftotext '" + document + "' -").find("Tavernel (VORN)"), std::string::npos);
  }
}

// The visits page goes through the report's copies: one job of one page each.
TEST_F(CupsPrintTest, TheVisitsPageIsOneJobOfOnePagePerCopy) {
  test::WriteVisitsFolder(Dir);
  const TClientRecord patient = test::VisitRecord(test::MuellerVisits[0]);
  const TFolderVisits found = FindVisits(patient, Dir.Path());
  auto printer = PrinterFor("vorn");
  printer->setCopyCount(2);
  PrintVisitsCopies(*printer, TVisitsPage{found.Visits, patient, Dir.Path(), false}, "Mueller-first.VRN");
  ASSERT_TRUE(Cups.WaitForOutputs(2, 90s)) << Cups.Folder();
  const std::vector<std::string> sent = Cups.SentDocuments();
  ASSERT_EQ(sent.size(), 2u);
  for (const std::string& document : sent) {
    EXPECT_TRUE(std::regex_search(Tool("pdfinfo '" + document + "'"), OnePage)) << document;
    EXPECT_NE(Tool("pdftotext '" + document + "' -").find("scores over the visits"), std::string::npos);
  }
}

TEST_F(CupsPrintTest, AQueueThatRejectsJobsIsReportedWithItsReasonAndGetsNothing) {
  auto printer = PrinterFor("vorn");
  printer->setCopyCount(2);
  ASSERT_EQ(Cups.Run("cupsreject vorn"), 0);
  EXPECT_EQ(PrintError(*printer), "The report was not printed: the printer \"vorn\" is not accepting jobs.");
  ASSERT_EQ(Cups.Run("cupsreject -r 'toner empty' vorn"), 0);
  EXPECT_EQ(PrintError(*printer),
            "The report was not printed: the printer \"vorn\" is not accepting jobs (toner empty).");
  EXPECT_EQ(Cups.JobCount(), 0);
}

// A stopped printer takes the job and keeps it: the user is told so, with
// the reason the printer was stopped for.
TEST_F(CupsPrintTest, AStoppedPrinterIsToldWithItsReasonAndKeepsTheJob) {
  test::ScriptedDialogsScope dialogs;
  ASSERT_EQ(Cups.Run("cupsdisable -r jammed vorn"), 0);
  auto printer = PrinterFor("vorn");
  dialogs->MessageAnswers.push_back(TModalResult::Ok);
  EXPECT_EQ(PrintError(*printer), "");
  ASSERT_EQ(dialogs->Asked.size(), 1u);
  EXPECT_EQ(dialogs->Asked[0].Type, TMsgDlgType::Warning);
  EXPECT_EQ(dialogs->Asked[0].Text,
            "The printer \"vorn\" is stopped (jammed). The report waits in its queue and prints when the printer is "
            "started again.");
  EXPECT_EQ(Cups.JobCount(), 1);
  EXPECT_TRUE(Cups.OutputFiles().empty());
}

// A queue that refuses the third of five copies: the two that went are said.
TEST_F(CupsPrintTest, AFailurePartWayThroughTheCopiesSaysHowManyWent) {
  Cups.Stop();
  Cups.ExtraConfiguration = "MaxJobsPerPrinter 2\n";  // jobs waiting on a stopped queue count
  ASSERT_TRUE(Cups.Start());
  ASSERT_TRUE(Cups.AddPdfQueue("vorn"));
  ASSERT_EQ(Cups.Run("cupsdisable -r jammed vorn"), 0);
  test::ScriptedDialogsScope dialogs;
  auto printer = PrinterFor("vorn");
  printer->setCopyCount(5);
  const std::string error = PrintError(*printer);
  EXPECT_EQ(error.rfind("Only 2 of the 5 copies went to the printer; the others were not printed: the printer "
                        "\"vorn\" ",
                        0),
            0u)
      << error;
  // The two that went wait on the stopped printer: that is said as well.
  EXPECT_TRUE(
      error.ends_with(" The printer \"vorn\" is stopped (jammed). The report waits in its queue and prints "
                      "when the printer is started again."))
      << error;
  EXPECT_EQ(Cups.JobCount(), 2);
  EXPECT_TRUE(dialogs->Asked.empty());
}

TEST_F(CupsPrintTest, APrinterRemovedAfterTheDialogIsReported) {
  auto printer = PrinterFor("vorn");
  ASSERT_EQ(Cups.Run("lpadmin -x vorn"), 0);
  EXPECT_EQ(PrintError(*printer), "The report was not printed: the printer \"vorn\" does not exist (any more).");
}

TEST_F(CupsPrintTest, AStoppedPrintServiceIsReportedAndNothingArrives) {
  auto printer = PrinterFor("vorn");
  Cups.Stop();
  const std::string error = PrintError(*printer);
  EXPECT_EQ(error.rfind("The report was not printed: the print service (CUPS) is not running on this computer (", 0),
            0u)
      << error;
  EXPECT_TRUE(Cups.OutputFiles().empty());
}

// A4 is 595 x 842 points; this queue prints from 18 points in at the sides and
// 36 points at the top and bottom, so its printable area is 559 x 770.
TEST_F(CupsPrintTest, ThePageStartsAtThePrintersOwnCorner) {
  ASSERT_TRUE(Cups.AddPdfQueue("margins", "18 36 577 806"));
  auto printer = PrinterFor("margins");
  ASSERT_EQ(PrintError(*printer), "");
  ASSERT_TRUE(Cups.WaitForOutputs(1, 60s));

  // The document as the queue got it; its printed copy is a picture.
  const std::string boxes = Tool("pdftotext -bbox '" + Cups.SentDocuments().at(0) + "' -");
  auto word = [&boxes](const std::string& text) {
    std::smatch m;
    const std::regex box("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + text + "<");
    EXPECT_TRUE(std::regex_search(boxes, m, box)) << text;
    return std::pair<double, double>{m.empty() ? -1 : std::stod(m[1]), m.empty() ? -1 : std::stod(m[2])};
  };
  EXPECT_NEAR(word("NAME:").first, 18 + 559 * 0.05, 1.0);
  EXPECT_NEAR(word("TEST").first, 18 + 559 * 0.7, 1.0);
  EXPECT_NEAR(word("NAME:").second, 36 + 770 * 0.14, 2.0);
}

// Letter is 612 x 792 points; this queue prints from 18 points in at the
// left of the upright sheet, 54 at the right, 72 at the top and 36 at the
// bottom. A landscape page is turned onto the sheet as the queue's PPD says,
// and its margins turn with it: Plus90 (or nothing said) puts the page's top
// along the sheet's left edge, Minus90 along its right edge. Either way the
// page starts at the corner of its printable area, 684 x 540.
TEST_F(CupsPrintTest, ALandscapePageStartsAtTheCornerOfThePrintableAreaAsTheQueueTurnsIt) {
  struct Case {
    const char* Queue;
    const char* LandscapeOrientation;
    QPageLayout::Orientation Orientation;
    double Left, Top, Width, Height;
  };
  for (const Case& c : {
           Case{"plus90", "Plus90", QPageLayout::Landscape, 36, 18, 684, 540},
           Case{"minus90", "Minus90", QPageLayout::Landscape, 72, 54, 684, 540},
           Case{"unsaid", "none", QPageLayout::Landscape, 36, 18, 684, 540},
           Case{"upright", "Minus90", QPageLayout::Portrait, 18, 72, 540, 684},
       }) {
    SCOPED_TRACE(c.Queue);
    ASSERT_TRUE(Cups.AddPdfQueue(c.Queue, "", "18 36 558 720", c.LandscapeOrientation));
    auto printer = PrinterFor(c.Queue);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(c.Orientation);
    const std::size_t before = Cups.SentDocuments().size();
    ASSERT_EQ(PrintError(*printer), "");
    ASSERT_TRUE(Cups.WaitForOutputs(before + 1, 60s));
    const std::string boxes = Tool("pdftotext -bbox '" + Cups.SentDocuments().at(before) + "' -");
    auto word = [&boxes](const std::string& text) {
      std::smatch m;
      const std::regex box("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + text + "<");
      EXPECT_TRUE(std::regex_search(boxes, m, box)) << text;
      return std::pair<double, double>{m.empty() ? -1 : std::stod(m[1]), m.empty() ? -1 : std::stod(m[2])};
    };
    EXPECT_NEAR(word("NAME:").first, c.Left + c.Width * 0.05, 1.0);
    EXPECT_NEAR(word("TEST").first, c.Left + c.Width * 0.7, 1.0);
    EXPECT_NEAR(word("NAME:").second, c.Top + c.Height * 0.14, 2.0);
  }
}

}  // namespace
}  // namespace vorn
