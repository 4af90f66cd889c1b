// Run by hand: build/bench/vorn_report_bench. Never part of the test suite.
// One report page to a PDF file, with three comparison files beside the
// patient: what the print button and vorn-cli report do for each copy.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>
#include <cstring>

#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"
#include "report/ScorRept.h"

namespace vorn {
namespace {

void SetUpPatientAndComparisons() {
  InitItemTable();
  NewClientRecord();
  WriteTextField(ClientRecord.LastName, "Smith");
  WriteTextField(ClientRecord.FirstName, "John");
  WriteTextField(ClientRecord.Comments, "Good benefit in quiet, some difficulty in restaurants; review in six weeks.");
  std::memcpy(ClientRecord.Responses, "DEFGCDBEFADCEGB", ItemCount);
  ClientRecord.DirectMic = ClientRecord.TCoil = ClientRecord.Other = 1;
  ComparisonStore.Clear();
  for (const char* answers : {"CCCCCCCCCCCCCCC", "EEEEEEEEEEEEEEE", "GFEDCBAGFEDCBAG"}) {
    TClientRecord other = ClientRecord;
    std::memcpy(other.Responses, answers, ItemCount);
    ScoreRecord(other);
    ComparisonStore.Take(SummaryOf("OTHER.VRN", other));
  }
}

void BM_ReportPageToPdf(benchmark::State& state) {
  SetUpPatientAndComparisons();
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
