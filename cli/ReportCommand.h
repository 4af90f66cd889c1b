// vorn-cli report: the printed report of a patient file as a PDF, drawn by
// the same code as the print button, without a display.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct ReportOptions {
  std::string File;
  std::vector<std::string> Compare;  // imported in this order, as the Import button takes them
  std::string Output;
  int Copies = 1;
  std::optional<std::string> PageSize;  // "A4" or "Letter"; the system's locale decides without it
  bool Landscape = false;
  bool HighContrast = false;  // the charts' high-contrast look
  // The moment the report is made at, from SOURCE_DATE_EPOCH: the printed
  // date and the PDF's own dates, so that the same inputs give the same bytes.
  std::optional<std::int64_t> Now;
};

// Returns the exit code: 0; 1 when a file could not be read or the PDF not
// written (no broken PDF is left, and an older one stays as it was); 2 when
// the output would replace a patient or comparison file or is no file, or a
// comparison file is the patient file itself.
int RunReport(const ReportOptions& options, std::FILE* err);

}  // namespace vorn
