// vorn-cli visits --pdf: the visits page of a patient as a PDF, drawn by the
// same code as the window's visits page prints with, without a display.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vorn {

struct VisitsPdfOptions {
  std::string File;    // the patient whose visits are shown
  std::string Folder;  // where the visits are looked for ("" for the current folder)
  std::string Output;  // the PDF file to write
  // The moment the page is dated with, from SOURCE_DATE_EPOCH, so that the
  // same folder gives the same bytes.
  std::optional<std::int64_t> Now;
};

// Returns the exit code: 0; 1 when the file could not be read or the PDF not
// written; 2 when the output would replace a patient file or is no file.
int RunVisitsPdf(const VisitsPdfOptions& options, std::FILE* err);

}  // namespace vorn
