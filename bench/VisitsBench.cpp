// Run by hand: build/bench/vorn_visits_bench. Never part of the test suite.
// The visits page of a patient seen 20 times, in a clinic folder of 10,000
// patient files: from asking for the page until its chart has painted, the
// folder's files read and the patient's visits found on the way.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "shell/VisitsDialog.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int Files = 10000;
constexpr int Visits = 20;

vorn::TClientRecord Patient(const std::string& id, int visit) {
  vorn::TClientRecord r = vorn::test::FullRecord();
  vorn::WriteTextField(r.ID, id.c_str());
  const std::string date = std::to_string(1 + visit % 12) + "/15/" + std::to_string(2010 + visit / 12);
  vorn::WriteTextField(r.TestDate, date.c_str());
  for (int i = 0; i < vorn::ItemCount; ++i) r.Responses[i] = static_cast<char>('A' + (i + visit) % 7);
  vorn::ScoreRecord(r);
  return r;
}

// The patient's visits among other patients' files, each of those another ID#.
std::string WriteClinicFolder(const QTemporaryDir& dir) {
  const std::string folder = dir.path().toStdString();
  for (int n = 0; n < Files; ++n) {
    const bool ours = n % (Files / Visits) == 0;
    const std::string id = ours ? "A-1007" : "P-" + std::to_string(n);
    vorn::test::WriteBytes(folder + "/patient-" + std::to_string(n) + ".VRN",
                           vorn::test::RecordBytes(Patient(id, ours ? n / (Files / Visits) : n)));
  }
  return folder;
}

QString Folder;

void BM_OpenVisitsPage(benchmark::State& state) {
  const vorn::TClientRecord now = Patient("A-1007", Visits - 1);
  const QString file = Folder + "/patient-" + QString::number(Files - Files / Visits) + ".VRN";
  std::size_t visits = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vorn::TfmVisits page(nullptr, now, Folder, file, Folder, false);
    vorn::test::PaintCounter counter(page.VisitsPaintBox);
    page.show();
    while (counter.Paints == 0) QApplication::processEvents(QEventLoop::AllEvents);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    visits = page.Visits().size();
  }
  state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_OpenVisitsPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// The part of it that reads the folder.
void BM_FindVisits(benchmark::State& state) {
  const vorn::TClientRecord now = Patient("A-1007", Visits - 1);
  for (auto _ : state) benchmark::DoNotOptimize(vorn::FindVisits(now, Folder.toStdString(), std::string()));
}
BENCHMARK(BM_FindVisits)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  vorn::InitItemTable();
  QTemporaryDir dir;
  Folder = QString::fromStdString(WriteClinicFolder(dir));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
