#include "cli/VisitsPdf.h"

#include <sys/stat.h>
#include <time.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppState.h"
#include "cli/Commands.h"
#include "cli/Format.h"
#include "cli/PdfCommand.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/PatientFileGuard.h"
#include "core/Scoring.h"
#include "report/VisitsReport.h"

namespace vorn {
namespace {

// Why the page must not go to its output: a patient file (FILE itself or any
// other, by name, link or content), or something that is no file.
std::optional<std::string> RefusedOutput(const VisitsPdfOptions& options) {
  const std::string& out = options.Output;
  struct stat info {};
  if (::stat(out.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return out + ": not a regular file; the page is written to a file";
    struct stat patient {};
    if (::stat(options.File.c_str(), &patient) == 0 && patient.st_dev == info.st_dev && patient.st_ino == info.st_ino)
      return out + ": this is the patient file; the page would replace it";
  }
  return PatientFileRefusal(out);
}

}  // namespace

int RunVisitsPdf(const VisitsPdfOptions& options, std::FILE* err) {
  if (const std::optional<std::string> refusal = RefusedOutput(options)) {
    std::fprintf(err, "vorn-cli: %s\n", refusal->c_str());
    return 2;
  }
  FixPdfMoment(options.Now);
  std::unique_ptr<QGuiApplication> app = StartQtForPdf();
  InitItemTable();
  return TellPdfFailures(err, [&] {
    const std::optional<TClientRecord> patient = ReadPatientFile(options.File, err);
    if (!patient) return 1;
    const std::string folder = options.Folder.empty() ? "." : options.Folder;
    if (!std::filesystem::is_directory(folder)) {
      std::fprintf(err, "vorn-cli: %s: not a folder\n", MessagePath(folder).c_str());
      return 1;
    }
    // FILE as it is on disk: one of the visits when it lies in the folder.
    const TFolderVisits found = FindVisits(*patient, folder);
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, options.Output, LocalePageSize());
    const TVisitsPage page{found.Visits, *patient, AbsolutePath(folder), false};
    PrintVisitsCopies(printer, page, FileNamePart(QFile::decodeName(options.File.c_str())).toStdString());
    return 0;
  });
}

}  // namespace vorn
