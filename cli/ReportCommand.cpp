#include "cli/ReportCommand.h"

#include <sys/stat.h>
#include <time.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "app/AppState.h"
#include "cli/Commands.h"
#include "cli/Format.h"
#include "cli/PdfCommand.h"
#include "core/ClientRecord.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/PatientFileGuard.h"
#include "core/Scoring.h"
#include "graphs/Comparisons.h"
#include "report/ScorRept.h"

namespace vorn {
namespace {

QPageSize ReportPageSize(const std::optional<std::string>& name) {
  if (name) return QPageSize(*name == "Letter" ? QPageSize::Letter : QPageSize::A4);
  return LocalePageSize();
}

// The patient file becomes the current record, as a command-line open makes it.
bool LoadPatient(const std::string& file, std::FILE* err) {
  std::optional<TClientRecord> record = ReadPatientFile(file, err);
  if (!record) return false;
  ClientRecord = *record;
  return true;
}

bool SameFile(const std::string& file, const struct stat& other) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

// Why the report must not go to its output at all: it would replace a patient
// file, or never be written. Said before anything is read or written.
std::optional<std::string> RefusedOutput(const ReportOptions& options) {
  const std::string& out = options.Output;
  struct stat info {};
  if (::stat(out.c_str(), &info) == 0) {
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
      return out + ": not a regular file; the report is written to a file";
    if (SameFile(options.File, info)) return out + ": this is the patient file; the report would replace it";
    for (const std::string& file : options.Compare) {
      if (SameFile(file, info)) return out + ": this is a comparison file; the report would replace it";
    }
  }
  // Any other patient file, by its name, through a link or by what it holds;
  // a new file too, named as a patient file.
  return PatientFileRefusal(out);
}

// Import's rule: the current patient's own file, under the same path, is no comparison.
bool ComparesWithItself(const ReportOptions& options) {
  const std::string patient = AbsolutePath(options.File);
  return std::any_of(options.Compare.begin(), options.Compare.end(),
                     [&patient](const std::string& file) { return AbsolutePath(file) == patient; });
}

}  // namespace

int RunReport(const ReportOptions& options, std::FILE* err) {
  if (const std::optional<std::string> refusal = RefusedOutput(options)) {
    std::fprintf(err, "vorn-cli: %s\n", refusal->c_str());
    return 2;
  }
  if (ComparesWithItself(options)) {
    std::fprintf(err, "vorn-cli: The file you attempted to import was the current subject's file.\n");
    return 2;
  }
  FixPdfMoment(options.Now);
  std::unique_ptr<QGuiApplication> app = StartQtForPdf();
  InitItemTable();
  return TellPdfFailures(err, [&] {
    if (!LoadPatient(options.File, err)) return 1;
    ComparisonStore.Clear();
    for (const std::string& file : options.Compare) {
      // No one is there to say that a file of another size is a patient's.
      if (const std::uintmax_t size = ReadImportScratch(file); size != ClientRecordSize) {
        SayNotAPatientFile(file, size, err);
        return 1;
      }
      TakeImportScratch(FileNamePart(QFile::decodeName(file.c_str())).toStdString());
    }

    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, options.Output, ReportPageSize(options.PageSize));
    printer.setPageOrientation(options.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(options.Copies);
    HighContrastCharts = options.HighContrast;
    TfmPrintReport report;
    report.PrintReportCopies(printer, FileNamePart(QFile::decodeName(options.File.c_str())).toStdString());
    return 0;
  });
}

}  // namespace vorn
