// Run by hand: build/bench/vorn_bench. Never part of the test suite.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ClientRecord.h"
#include "core/Scoring.h"

namespace {

// Times scoring alone: the global record is filled once, outside the timed loop, and each pass
// scores the same answers again.
void BM_ScoreClientRecord(benchmark::State& state) {
  vorn::InitItemTable();
  vorn::NewClientRecord();
  // Fifteen bytes take the letters and leave out the literal's terminating zero.
  std::memcpy(vorn::ClientRecord.Responses, "ABCDEFGABCDEFGA", 15);
  for (auto _ : state) {
    vorn::ScoreClientRecord();
    benchmark::DoNotOptimize(vorn::ClientRecord.Scores);
  }
}
BENCHMARK(BM_ScoreClientRecord);

void BM_ReadAndScoreFile(benchmark::State& state) {
  vorn::InitItemTable();
  // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
  // six X's.
  char folder[] = "/tmp/vorn-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::string path = std::string(folder) + "/bench.VRN";
  vorn::NewClientRecord();
  std::memcpy(vorn::ClientRecord.Responses, "ABCDEFGABCDEFGA", 15);
  vorn::WriteClientFile(path);
  for (auto _ : state) {
    // The file is written once before the loop, so a pass costs one read and one scoring.
    vorn::ReadRecordFile(path, vorn::ClientRecord);
    vorn::ScoreClientRecord();
    benchmark::DoNotOptimize(vorn::ClientRecord.Scores);
  }
  ::unlink(path.c_str());
  ::rmdir(folder);
}
BENCHMARK(BM_ReadAndScoreFile);

}  // namespace

BENCHMARK_MAIN();
