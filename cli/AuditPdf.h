// vorn-cli audit -o: the audit as a one-page PDF, drawn with the program's
// canvas as the printed report is, without a display.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/Audit.h"

namespace vorn {

struct TAuditPdfOptions {
  std::string Output;
  // The moment the page is made at, from SOURCE_DATE_EPOCH: its printed date
  // and the PDF's own dates, so that the same files give the same bytes.
  std::optional<std::int64_t> Now;
};

// Why the page must not go to `output`, said before any file is read: it
// would replace a patient file (by its name, through a link or by what it
// holds), or it is no regular file.
std::optional<std::string> AuditPdfRefusal(const std::string& output);

// Returns the exit code: 0, or 1 when the PDF could not be written (no broken
// PDF is left, and an older one stays as it was).
int WriteAuditPdf(const TAudit& audit, const TAuditPdfOptions& options, std::FILE* err);

}  // namespace vorn
