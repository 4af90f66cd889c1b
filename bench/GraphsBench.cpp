// Run by hand: build/bench/vorn_graphs_bench. Never part of the test suite.
// A full paint of each view of the graph page with three comparison files
// loaded, on an image as the paint box would draw it, on a 1920 x 1080 and a
// 3840 x 2160 work area.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "graphs/GrphData.h"
#include "platform/CanvasSelfCheck.h"
#include "platform/Memory.h"
#include "platform/QtCanvas.h"
#include "platform/WorkArea.h"
#include "tests/support/ClinicFixture.h"

namespace {

// Between the timed runs of the "Cold" benchmarks: three times what the
// largest caches of today's machines hold written elsewhere, as a window's
// image may find the caches once the window system has shown it and other
// programs have run. A 3726 x 2060 image (30 MB) fits a 32 MB cache all but
// whole, so that one filled again and again is mostly written into the cache.
void EvictCaches(benchmark::State& state) {
  static std::vector<char> elsewhere(96 << 20);
  state.PauseTiming();
  std::fill(elsewhere.begin(), elsewhere.end(), static_cast<char>(elsewhere[0] + 1));
  benchmark::DoNotOptimize(elsewhere.data());
  state.ResumeTiming();
}

// What a paint costs before it: nothing, the caches emptied, or what a file
// dialog hands back before it opens (the paint after it makes its inks again).
enum class TBefore { Nothing, EmptyCaches, FileDialog };

void PaintView(benchmark::State& state, int showItems, int workAreaW, int workAreaH,
               TBefore before = TBefore::Nothing) {
  vorn::SetWorkAreaForTesting(QRect(0, 0, workAreaW, workAreaH));
  vorn::TfmGraphData page(nullptr);
  vorn::test::LoadPatientWithThreeComparisons();  // the page forgets comparisons when it is made
  page.ShowItems = showItems;
  // The paint box: the work area less the button panel and the bars above and below.
  const int w = workAreaW - 114;
  const int h = workAreaH - 100;
  QImage image(w, h, QImage::Format_RGB32);
  vorn::TCanvasState canvasState;
  for (auto _ : state) {
    if (before == TBefore::EmptyCaches) EvictCaches(state);
    if (before == TBefore::FileDialog) {
      state.PauseTiming();
      vorn::HandBackMemory();
      state.ResumeTiming();
    }
    // The paint box is opaque: the window system fills nothing before it.
    QPainter painter(&image);
    page.PaintView(painter, w, h, canvasState);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_PaintScoresView(benchmark::State& state) {
  PaintView(state, 0, 1920, 1080);
}
void BM_PaintItemsView(benchmark::State& state) {
  PaintView(state, 1, 1920, 1080);
}
void BM_PaintScoresViewAfterFileDialog(benchmark::State& state) {
  PaintView(state, 0, 1920, 1080, TBefore::FileDialog);
}
void BM_PaintScoresView4K(benchmark::State& state) {
  PaintView(state, 0, 3840, 2160);
}
void BM_PaintItemsView4K(benchmark::State& state) {
  PaintView(state, 1, 3840, 2160);
}
// The yardstick of the 4K paints: the painter filling the whole 3726 x 2060
// image once, as the window system did before each of them when the paint box
// was not opaque; a paint writes each of those pixels about once.
void BackgroundFill4K(benchmark::State& state, bool cold) {
  QImage image(3840 - 114, 2160 - 100, QImage::Format_RGB32);
  for (auto _ : state) {
    if (cold) EvictCaches(state);
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
  }
}
// The canvas's check of itself, run once after the program's first paint:
// each kind of stored ink probed both ways. The stores are emptied before
// each run, so that it makes its inks as the program's one run does; Qt's and
// FreeType's own caches stay warm after the first. The first run of a process
// is the program's: BM_StoredInkCheckFirst, run alone
// (--benchmark_filter=StoredInkCheckFirst), gives it.
void BM_StoredInkCheck(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    vorn::QtCanvas::BreakStoredInkForTesting(vorn::QtCanvas::TInkKind::None);
    state.ResumeTiming();
    benchmark::DoNotOptimize(vorn::StoredInkDifference());
  }
}
void BM_StoredInkCheckFirst(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vorn::StoredInkDifference());
}
BENCHMARK(BM_StoredInkCheckFirst)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredInkCheck)->Unit(benchmark::kMillisecond);
void BM_BackgroundFill4K(benchmark::State& state) {
  BackgroundFill4K(state, false);
}
void BM_PaintScoresView4KCold(benchmark::State& state) {
  PaintView(state, 0, 3840, 2160, TBefore::EmptyCaches);
}
void BM_PaintItemsView4KCold(benchmark::State& state) {
  PaintView(state, 1, 3840, 2160, TBefore::EmptyCaches);
}
void BM_BackgroundFill4KCold(benchmark::State& state) {
  BackgroundFill4K(state, true);
}
BENCHMARK(BM_PaintScoresView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintItemsView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScoresViewAfterFileDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScoresView4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintItemsView4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundFill4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScoresView4KCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintItemsView4KCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundFill4KCold)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
