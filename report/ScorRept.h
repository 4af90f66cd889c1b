// ScorRept: TfmPrintReport, the printed report: never shown, it owns the printing routines. One page
// per copy, every position a fraction of the printer's page, so that the page
// keeps its layout and its text sizes on every paper size and orientation.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Canvas.h"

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

// Prints `pages` pages as one print job; `draw` draws page n (1-based). All
// pages are drawn before the job begins, so a failure leaves nothing on the
// printer. Throws when the job cannot begin (a printer's or file's error).
void PrintPages(QPrinter& printer, int pages, const std::function<void(const TSurface& paper, int page)>& draw);

// The current page in a preview window, as it would print.
void ShowPrintPreview(QWidget* parent);

}  // namespace vorn
