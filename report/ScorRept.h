// ScorRept: TfmPrintReport, the printed report: never shown, it owns the printing routines. One page
// per copy, every position a fraction of the printer's page, so that the page
// keeps its layout and its text sizes on every paper size and orientation.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Canvas.h"

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace vorn {

class TfmPrintReport : public QObject {
 public:
  TfmPrintReport();

  // Prints one copy of the current patient's report as one print job.
  void PrintReport(QPrinter& printer);
  // The copies the print dialog asked for, each scored afresh: one print job
  // per copy on a printer; a PDF file holds them as its pages.
  void PrintReportCopies(QPrinter& printer);

  // The whole page on a paper surface, scored afresh, in the order in which
  // the blocks lie over one another and hand the canvas on.
  void PrintPage(const TSurface& paper);

  void PrintHeader(const TSurface& paper);
  void PrintExperienceBox(const TSurface& paper);
  void PrintHearingAidBlock(const TSurface& paper);

  // The paper's own flag; the score chart and the item chart recompute it.
  std::uint8_t CostSettingMismatch = 0;

 private:
  void PrintCharts(const TSurface& paper);
};

extern TfmPrintReport* fmPrintReport;

// Draws page n (1-based) of a document on a paper surface.
using TDrawPage = std::function<void(const TSurface& paper, int page)>;

// The paper of a report on `printer`: the chosen size and orientation, with
// the printer's own margins alone (none for a PDF file), so that (0, 0) is the
// printable area's top-left corner.
QPageLayout ReportPageLayout(const QPrinter& printer);

// Draws `pages` pages on `device`, each from (0, 0) of its paint area. Every
// page is drawn ahead before the device is begun, so that a failing block
// leaves nothing on the device.
void PaintPages(QPagedPaintDevice& device, int pages, const TDrawPage& draw);

// Prints `pages` pages as one print job on the printer the print dialog
// chose, or writes them as one PDF file, a complete one or none at all (an
// older file at that path stays as it was). Throws, with a message that says
// what failed, when the printer or the print service refuses the job or the
// file cannot be written.
void PrintPages(QPrinter& printer, int pages, const TDrawPage& draw);

// Where "Print to File (PDF)" proposes to write: the patient's file name with
// ".pdf" ("Untitled.pdf" for a new record) in the data folder.
QString SuggestedPdfPath();

// The print dialog of the print command; false when the user cancelled.
bool ChoosePrinter(QPrinter& printer);

// The current page in a preview window, as it would print; its print button
// prints as the print command does.
void ShowPrintPreview(QWidget* parent);

}  // namespace vorn
