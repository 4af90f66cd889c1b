// vorn-cli audit: a clinic's outcome audit over the patient files of some
// folders, as a table or JSON on standard output and, with the PDF writer
// the command is given, as a page. Only the files that are not scored are
// named, and only on standard error.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Audit.h"

namespace vorn {

struct TAuditOptions {
  std::vector<std::string> Folders;
  bool Recursive = false;
  bool Json = false;
};

// Writes the page of an audit; returns the exit code.
using TAuditPdfWriter = std::function<int(const TAudit&)>;

// Returns the exit code: 0; 1 when a folder or a file could not be read (the
// others are still audited) or the page not written. A file that is not a
// patient file's size is counted as refused and named on `err`, and leaves
// the code at 0: the audit says how many there were.
int RunAudit(const TAuditOptions& options, std::FILE* out, std::FILE* err, const TAuditPdfWriter& pdf = {});

// The readable table and the JSON object of an audit, each ending in a line feed.
std::string AuditTable(const TAudit& audit);
std::string AuditJson(const TAudit& audit);

// A line on standard error that says how far the reading is, for a run long
// enough to leave someone waiting at a terminal: nothing within the first
// second, nothing when the stream is not a terminal, and taken away again
// at the end.
class TAuditProgressLine {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  TAuditProgressLine(std::FILE* err, bool terminal, TClock clock = std::chrono::steady_clock::now);
  ~TAuditProgressLine() { Finish(); }
  TAuditProgressLine(const TAuditProgressLine&) = delete;
  TAuditProgressLine& operator=(const TAuditProgressLine&) = delete;

  void Update(std::size_t done, std::size_t total);
  void Finish();

 private:
  std::FILE* Err;
  bool Terminal;
  TClock Clock;
  std::chrono::steady_clock::time_point Start;
  std::size_t Shown = 0;  // the length of the line on the terminal, 0 when none
};

}  // namespace vorn
