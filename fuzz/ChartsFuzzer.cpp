// Any bytes as comparison files and as the current record, drawn by every
// chart and the score table on the screen and the paper surface.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ClientRecord.h"
#include "graphs/ChartCommon.h"
#include "graphs/Comparisons.h"
#include "graphs/ItemChart.h"
#include "graphs/ResponsePattern.h"
#include "graphs/ScoreChart.h"
#include "graphs/ScoreTable.h"
#include "platform/RecordingCanvas.h"

namespace {

std::string ScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder ? folder : "/tmp") + "/vorn-charts-fuzz-" + std::to_string(::getpid()) + ".VRN";
}

void DrawEverything(const vorn::TClientRecord& record) {
  const vorn::TChartInputs inputs{record, vorn::ComparisonStore, "current.VRN",
                                  vorn::CostSettingMismatchOf(vorn::ComparisonStore, record)};
  vorn::RecordingCanvas screenCanvas;
  vorn::TSurface screen = vorn::ScreenSurface(screenCanvas, 1806, 980, 1920);
  vorn::PaintScoreChart(screen, inputs);
  vorn::PaintScoreTable(screen, inputs);
  vorn::PaintResponsePattern(screen, inputs);
  vorn::PaintItemChart(screen, inputs);
  vorn::RecordingCanvas paperCanvas(600);
  vorn::TSurface paper = vorn::PaperSurface(paperCanvas, 4960, 7015);
  vorn::PrintScoreChart(paper, inputs);
  vorn::PrintScoreTable(paper, inputs);
  vorn::PrintResponsePattern(paper, inputs);
  vorn::PrintNormLegend(paper);
  vorn::PrintItemChart(paper, inputs);
}

}  // namespace

// The first 776 bytes (or fewer) are the current record; all the bytes are
// imported as a comparison file into each of the three slots, and once more
// so that the oldest slot is replaced.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  vorn::TClientRecord record;
  vorn::NewRecord(record);
  std::memcpy(&record, data, std::min(size, sizeof record));

  vorn::ComparisonStore.Clear();
  for (int import = 0; import < 4; ++import) {
    vorn::ReadImportScratch(path);
    vorn::TakeImportScratch("fuzz.VRN");
    if (vorn::ComparisonStore.ImportCount > vorn::ComparisonSlots) std::abort();
  }
  DrawEverything(record);
  return 0;
}
