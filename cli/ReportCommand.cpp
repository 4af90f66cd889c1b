#include "cli/ReportCommand.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <exception>
#include <memory>

#include "cli/Commands.h"
#include "cli/Format.h"
#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "graphs/Comparisons.h"
#include "report/ScorRept.h"
#include "app/AppState.h"

namespace vorn {
namespace {

// The command says itself what went wrong; Qt's own notes about the
// environment (no runtime folder, a painter that did not begin) are noise on a
// tool's standard error. Its critical messages still show.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "vorn-cli: %s\n", qPrintable(message));
}

// Qt starts only for this command, so that score and dump stay quick; it
// draws offscreen unless told otherwise, so that no display is needed.
std::unique_ptr<QGuiApplication> StartQt() {
  qInstallMessageHandler(QtMessage);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorn-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

QPageSize ReportPageSize(const std::optional<std::string>& name) {
  if (name) return QPageSize(*name == "Letter" ? QPageSize::Letter : QPageSize::A4);
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

// The patient file becomes the current record, as a command-line open makes it.
bool LoadPatient(const std::string& file, std::FILE* err) {
  std::optional<TClientRecord> record = ReadPatientFile(file, err);
  if (!record) return false;
  ClientRecord = *record;
  CurrentFilePath = QFile::decodeName(file.c_str());
  CurrentFileName = FileNamePart(CurrentFilePath);
  return true;
}

}  // namespace

int RunReport(const ReportOptions& options, std::FILE* err) {
  std::unique_ptr<QGuiApplication> app = StartQt();
  InitItemTable();
  try {
    if (!LoadPatient(options.File, err)) return 1;
    ComparisonStore.Clear();
    for (const std::string& file : options.Compare) {
      ImportComparisonFile(file, FileNamePart(QFile::decodeName(file.c_str())).toStdString());
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(options.Output.c_str()));
    printer.setPageSize(ReportPageSize(options.PageSize));
    printer.setPageOrientation(options.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(options.Copies);
    TfmPrintReport report;
    report.PrintReportCopies(printer);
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
