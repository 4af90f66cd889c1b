// Run by hand: build/bench/vorn_page_switch_bench. Never part of the test suite.
// The main window with a patient and three comparison files loaded: each
// benchmark presses one page's tool bar button, coming from the page before it
// in the tool bar's order, and stops the clock once the new page has painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <chrono>

#include "app/PageForm.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/support/ClinicFixture.h"
#include "tests/support/PaintCounter.h"

namespace {

struct TPageButton {
  const char* Name;
  vorn::TPageForm* (*Page)();
};

const TPageButton PageButtons[4] = {
    {"ClientInfoButton", [] { return static_cast<vorn::TPageForm*>(vorn::fmClientInfo); }},
    {"DataEntryButton", [] { return static_cast<vorn::TPageForm*>(vorn::fmBatchEntry); }},
    {"ClientEditButton", [] { return static_cast<vorn::TPageForm*>(vorn::fmClientEdit); }},
    {"GraphDataButton", [] { return static_cast<vorn::TPageForm*>(vorn::fmGraphData); }},
};

// Presses the button and runs the event loop until its page has painted; a
// page already showing does not paint again. The window repaints in one pass:
// the page first, then every control on it, then the flush to the window, all
// before processEvents returns; so the clock stops once everything the switch
// paints is on its way to the screen.
void PressAndWaitForPaint(int index) {
  vorn::TPageForm* page = PageButtons[index].Page();
  if (page->Showing()) return;
  vorn::test::PaintCounter counter(page);
  vorn::fmWinMain->findChild<QToolButton*>(PageButtons[index].Name)->click();
  while (counter.Paints == 0) QApplication::processEvents(QEventLoop::AllEvents);
}

void BM_PageSwitch(benchmark::State& state) {
  const int to = static_cast<int>(state.range(0));
  const int from = (to + 3) % 4;
  for (auto _ : state) {
    PressAndWaitForPaint(from);
    const auto start = std::chrono::steady_clock::now();
    PressAndWaitForPaint(to);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetLabel(PageButtons[to].Name);
}
BENCHMARK(BM_PageSwitch)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The settings file lives in the working folder: keep it out of the user's.
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  QApplication app(argc, argv);
  vorn::CreateForms();
  vorn::fmWinMain->show();
  QApplication::processEvents();
  vorn::test::LoadPatientWithThreeComparisons();
  vorn::fmGraphData->CostSettingMismatch = 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vorn::DestroyForms();
  return 0;
}
