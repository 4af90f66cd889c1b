// ScorRept: TfmPrintReport, the printed report: never shown, it owns the printing routines. One page
// per copy, every position a fraction of the printer's page, so that the page
// keeps its layout and its text sizes on every paper size and orientation;
// only a text that would not fit its place whole (long comments, a long
// feature list, the right-hand boxes on a low page) takes a smaller font.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/ClientRecord.h"
#include "platform/Canvas.h"
#include "platform/PrintSpooler.h"

class QMarginsF;
class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace vorn {

class TfmPrintReport : public QObject {
 public:
  TfmPrintReport();

  // `fileName` (UTF-8) is the name of the current patient's file that the
  // page prints; empty for a record that has none yet.

  // Prints one copy of the current patient's report as one print job;
  // returns what the print service says of it, as PrintPages does.
  std::string PrintReport(QPrinter& printer, const std::string& fileName);
  // The copies the print dialog asked for, each scored afresh: one print job
  // per copy on a printer; a PDF file holds them as its pages. A failure after
  // the first copy says how many went to the printer; a stopped printer that
  // keeps them waiting is told in a warning box.
  void PrintReportCopies(QPrinter& printer, const std::string& fileName);

  // The whole page on a paper surface, scored afresh, in the order in which
  // the blocks lie over one another and hand the canvas on.
  void PrintPage(const TSurface& paper, const std::string& fileName);

  void PrintHeader(const TSurface& paper, const std::string& fileName);
  void PrintExperienceBox(const TSurface& paper);
  void PrintHearingAidBlock(const TSurface& paper);

  // The paper's own flag; the score chart and the item chart recompute it.
  std::uint8_t CostSettingMismatch = 0;

 private:
  void PrintCharts(const TSurface& paper, const std::string& fileName);
};

extern TfmPrintReport* fmPrintReport;

// The day the page is printed, as its header says it ("December 31, 2026"),
// and the patient's name as "Last, First MI".
std::string PrintedDate();
std::string PatientName(const TClientRecord& record);

// The x at which `text` is centred on `centre` in the canvas's font.
int CentredX(Canvas& c, int centre, std::string_view text);

// The title a printed document carries: `prefix` and, when the record has
// one, its file's name after a dash.
QString DocumentTitle(const QString& prefix, const std::string& fileName);
// "VORN report" and the file's name.
QString ReportTitle(const std::string& fileName);

// Draws page n (1-based) of a document on a paper surface.
using TDrawPage = std::function<void(const TSurface& paper, int page)>;

// The paper of a report on `printer`: the chosen size and orientation, with
// the printer's own margins alone (none for a PDF file), so that (0, 0) is the
// printable area's top-left corner.
QPageLayout ReportPageLayout(const QPrinter& printer);
// A printer's margins of the upright sheet, as they lie on a landscape page
// that the printer turns by `turn`.
QMarginsF TurnedMargins(const QMarginsF& portrait, TLandscapeTurn turn);

// Draws `pages` pages on `device`, each from (0, 0) of its paint area. Every
// page is drawn ahead before the device is begun, so that a failing block
// leaves nothing on the device.
// `preview`: the device is a print preview, shown scaled down, whose thin
// lines are drawn one screen pixel wide.
void PaintPages(QPagedPaintDevice& device, int pages, const TDrawPage& draw, bool preview = false);

// A report that the printer, the print service or the file refused; the
// message is "The report was not printed: " and the reason.
class EReportNotPrinted : public std::runtime_error {
 public:
  explicit EReportNotPrinted(const std::string& reason);
  const std::string Reason;
};

// Prints `pages` pages as one print job on the printer the print dialog
// chose, or writes them as one PDF file, a complete one or none at all (an
// older file at that path stays as it was). Returns what the print service
// says of a job it has taken ("" when nothing: see SubmitPdfJob). Throws
// EReportNotPrinted when the printer or the print service refuses the job or
// the output is a patient file, EFileError when the file cannot be written.
// The PDF's title is the printer's document name.
std::string PrintPages(QPrinter& printer, int pages, const TDrawPage& draw);

// The copies the print dialog asked for of a one-page document titled
// `title`, each drawn afresh by `drawCopy`: one print job per copy on a
// printer, a PDF file holds them as its pages. A failure after the first copy
// says how many went to the printer; a stopped printer that keeps them
// waiting is told in a warning box.
void PrintCopies(QPrinter& printer, const QString& title, const std::function<void(const TSurface&)>& drawCopy);

// Where "Print to File (PDF)" proposes to write: the patient's file name with
// ".pdf" ("Untitled.pdf" for a new record) in the data folder (the working
// folder when there is none).
QString SuggestedPdfPath(const QString& fileName, const QString& dataFolder);

// The print dialog of the print command, proposing `suggestedPdfPath` for
// "Print to File (PDF)"; false when the user cancelled.
bool ChoosePrinter(QPrinter& printer, const QString& suggestedPdfPath);

// The current page in a preview window, as it would print with `fileName`
// (the file-name part of the patient's file); its print button prints as the
// print command does, proposing a PDF file in `dataFolder`.
void ShowPrintPreview(QWidget* parent, const QString& fileName, const QString& dataFolder);

}  // namespace vorn
