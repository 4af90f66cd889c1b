// The printed report: never shown, it owns the printing routines.
#pragma once

#include <QObject>

class QPrinter;

namespace vorn {

class TfmPrintReport : public QObject {
 public:
  TfmPrintReport();

  // Prints one copy of the current patient's report as one print job.
  void PrintReport(QPrinter& printer);
};

extern TfmPrintReport* fmPrintReport;

}  // namespace vorn
