#include "cli/AuditPdf.h"

#include <sys/stat.h>
#include <time.h>

#include <QFile>
#include <QGuiApplication>
#include <QHashSeed>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cstdlib>
#include <exception>
#include <memory>

#include "cli/Format.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/PatientFileGuard.h"
#include "graphs/AuditChart.h"
#include "report/ScorRept.h"

namespace vorn {
namespace {

// Qt's own notes about the environment are noise on a tool's standard
// error; its critical messages still show.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "vorn-cli: %s\n", qPrintable(message));
}

// Qt starts only once the audit is made, offscreen unless told otherwise, so
// that no display is needed.
std::unique_ptr<QGuiApplication> StartQt() {
  qInstallMessageHandler(QtMessage);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorn-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

QPageSize AuditPageSize() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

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
  if (::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return output + ": not a regular file; the audit is written to a file";
  return PatientFileRefusal(output);
}

int WriteAuditPdf(const TAudit& audit, const TAuditPdfOptions& options, std::FILE* err) {
  FixNow(options.Now);
  if (options.Now) {
    // Qt orders a PDF's fonts by their hashes, and writes its dates in the
    // local zone: both are fixed so that the bytes are the same every run.
    QHashSeed::setDeterministicGlobalSeed();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  std::unique_ptr<QGuiApplication> app = StartQt();
  try {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(options.Output.c_str()));
    printer.setPageSize(AuditPageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("VORN outcome audit"));
    const std::string printed = AuditDate();
    PrintPages(printer, 1, [&](const TSurface& paper, int) { DrawAuditPage(paper, audit, printed); });
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(error.Path).c_str(), error.Reason.c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(err, "vorn-cli: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace vorn
