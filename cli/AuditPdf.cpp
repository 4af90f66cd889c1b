/*
 * Prints an outcome audit on a single portrait PDF page and judges beforehand whether the output
 * path may be used. WriteAuditPdf does not repeat the check in AuditPdfRefusal, so a caller has to
 * ask that first.
 */
#include "cli/AuditPdf.h"

#include <sys/stat.h>
#include <time.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <exception>
#include <memory>

#include "cli/Format.h"
#include "cli/PdfCommand.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/PatientFileGuard.h"
#include "graphs/AuditChart.h"
#include "report/ScorRept.h"

namespace vorn {
namespace {

// An ISO date: it reads the same in every language.
std::string AuditDate() {
  const CivilDate today = Today();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.Year, today.Month, today.Day);
  return text;
}

}  // namespace

std::optional<std::string> AuditPdfRefusal(const std::string& output) {
  struct stat info {};
  // A path that stat cannot find passes on to PatientFileRefusal. As stat follows links, a link to
  // a folder or a device is refused too.
  if (::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return output + ": not a regular file; the audit is written to a file";
  return PatientFileRefusal(output);
}

int WriteAuditPdf(const TAudit& audit, const TAuditPdfOptions& options, std::FILE* err) {
  // The moment is fixed before AuditDate asks for today's date, and `app` outlives the printer,
  // which needs Qt's application object.
  FixPdfMoment(options.Now);
  std::unique_ptr<QGuiApplication> app = StartQtForPdf();
  return TellPdfFailures(err, [&] {
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, options.Output, LocalePageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("VORN outcome audit"));
    const std::string printed = AuditDate();
    PrintPages(printer, 1, [&](const TSurface& paper, int) { DrawAuditPage(paper, audit, printed); });
    return 0;
  });
}

}  // namespace vorn
