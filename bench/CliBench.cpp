// The dump reader on dumps far larger than any real one: a dump is refused
// above 1 MiB, and reading one that size with many keys stays quick.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/Json.h"

namespace {

std::string ObjectWithKeys(int count) {
  std::string text = "{";
  for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return text + "}";
}

void BM_ParseJsonManyKeys(benchmark::State& state) {
  const std::string text = ObjectWithKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vorn::ParseJson(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseJsonManyKeys)->RangeMultiplier(3)->Range(10000, 90000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
