#include "cli/PdfCommand.h"

#include <QFile>
#include <QHashSeed>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>

#include "cli/Format.h"
#include "core/Clock.h"
#include "core/FileError.h"

namespace vorn {
namespace {

// The command says itself what went wrong; Qt's own notes about the
// environment (no runtime folder, a painter that did not begin) are noise on a
// tool's standard error. Its critical messages still show.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "vorn-cli: %s\n", qPrintable(message));
}

}  // namespace

std::unique_ptr<QGuiApplication> StartQtForPdf() {
  qInstallMessageHandler(QtMessage);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vorn-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

void FixPdfMoment(const std::optional<std::int64_t>& now) {
  FixNow(now);
  if (!now) return;
  // Qt orders the fonts of a PDF by their hashes: a seed of its own each run
  // would order them differently. And the PDF's dates are written in the
  // local zone, whose offset would change their length.
  QHashSeed::setDeterministicGlobalSeed();
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

QPageSize LocalePageSize() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                      : QPageSize::A4);
}

void SetPdfOutput(QPrinter& printer, const std::string& output, const QPageSize& size) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QFile::decodeName(output.c_str()));
  printer.setPageSize(size);
}

std::string AbsolutePath(const std::string& file) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  return error ? file : path.lexically_normal().string();
}

int TellPdfFailures(std::FILE* err, const std::function<int()>& write) {
  try {
    return write();
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(error.Path).c_str(), error.Reason.c_str());
  } catch (const std::exception& error) {
    std::fprintf(err, "vorn-cli: %s\n", error.what());
  }
  return 1;
}

}  // namespace vorn
