#include "report/ScorRept.h"

#include <QPrinter>

#include "core/Scoring.h"

namespace vorn {

TfmPrintReport* fmPrintReport = nullptr;

TfmPrintReport::TfmPrintReport() { setObjectName("fmPrintReport"); }

void TfmPrintReport::PrintReport(QPrinter&) { ScoreClientRecord(); }

}  // namespace vorn
