// The visits page on paper: the patient, the visits chart and the table of
// the visits' scores and changes, one page drawn by the same code for the
// window's Print and Print to File and for vorn-cli's PDF.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/Visits.h"
#include "platform/Canvas.h"

class QPrinter;

namespace vorn {

struct TVisitsPage {
  const std::vector<TVisit>& Visits;
  const TClientRecord& Patient;  // whose visits they are; its omit-cost setting sets the norms
  std::string Folder;            // UTF-8, as the page names it
  bool HighContrast = false;
};

void DrawVisitsPage(const TSurface& paper, const TVisitsPage& page);

// The title of the page's PDF: "VORN visits" and the patient's file name.
QString VisitsTitle(const std::string& fileName);

// The copies the print dialog asked for, as the report prints them.
void PrintVisitsCopies(QPrinter& printer, const TVisitsPage& page, const std::string& fileName);

}  // namespace vorn
