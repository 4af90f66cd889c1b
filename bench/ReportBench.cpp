// Run by hand: build/bench/vorn_report_bench. Never part of the test suite.
// One report page to a PDF file, with three comparison files beside the
// patient: what the print button and vorn-cli report do for each copy.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>

#include "report/ScorRept.h"
#include "tests/support/ClinicFixture.h"

namespace vorn {
namespace {

void BM_ReportPageToPdf(benchmark::State& state) {
  test::LoadPatientWithThreeComparisons();
  TfmPrintReport report;
  const QString path = QDir::temp().filePath(QStringLiteral("vorn-report-bench.pdf"));
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    report.PrintReport(printer, "SMITH.VRN");
  }
  QFile::remove(path);
}
BENCHMARK(BM_ReportPageToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
