// Run by hand: build/bench/vorn_graphs_bench. Never part of the test suite.
// A full paint of each view of the graph page at 1920 x 1080 with three
// comparison files loaded, on an image as the paint box would draw it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"
#include "graphs/GrphData.h"
#include "platform/WorkArea.h"
#include "app/AppState.h"

namespace {

vorn::TClientRecord Answered(const char* answers, int omitCost) {
  vorn::TClientRecord record;
  vorn::NewRecord(record);
  vorn::WriteTextField(record.LastName, "Smith");
  std::memcpy(record.Responses, answers, vorn::ItemCount);
  record.OmitCostItem = omitCost;
  vorn::ScoreRecord(record);
  return record;
}

void PaintView(benchmark::State& state, int showItems) {
  vorn::SetWorkAreaForTesting(QRect(0, 0, 1920, 1080));
  vorn::InitItemTable();
  vorn::ClientRecord = Answered("DEFCEBCDEFGCDEF", 0);
  vorn::CurrentFileName = "SMITH.VRN";
  vorn::TfmGraphData page(nullptr);
  vorn::ComparisonStore.Clear();
  vorn::ComparisonStore.Take(vorn::SummaryOf("JONES.VRN", Answered("GGFGGFAGGFGGBGG", 0)));
  vorn::ComparisonStore.Take(vorn::SummaryOf("BROWN.VRN", Answered("CCDBC DCCDCC BC", 0)));
  vorn::ComparisonStore.Take(vorn::SummaryOf("GREEN.VRN", Answered("EEEEEEEEEEEEEEE", 1)));
  page.ShowItems = showItems;
  const int w = 1920 - 114;
  const int h = 1080 - 100;
  QImage image(w, h, QImage::Format_RGB32);
  vorn::TCanvasState canvasState;
  for (auto _ : state) {
    image.fill(Qt::white);  // what the window system does before a repaint
    QPainter painter(&image);
    page.PaintView(painter, w, h, canvasState);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_PaintScoresView(benchmark::State& state) {
  PaintView(state, 0);
}
void BM_PaintItemsView(benchmark::State& state) {
  PaintView(state, 1);
}
BENCHMARK(BM_PaintScoresView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintItemsView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
