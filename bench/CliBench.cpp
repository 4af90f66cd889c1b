// The dump reader on dumps far larger than any real one: a dump is refused
// above 1 MiB, and reading one that size with many keys stays quick. And the
// audit of a clinic of 10,000 patient files, which should take under a second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "cli/Audit.h"
#include "cli/Json.h"
#include "core/ClientRecord.h"
#include "core/TextFields.h"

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

// A clinic folder of `files` visits of about a third as many patients, most
// with an ID#, some dated in a way that cannot be read, a few not patient files.
class ClinicFolder {
 public:
  explicit ClinicFolder(int files) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-audit-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Path = pattern;
    std::mt19937 random(7);
    for (int i = 0; i < files; ++i) Write(i, random);
  }
  ~ClinicFolder() { std::filesystem::remove_all(Path); }
  ClinicFolder(const ClinicFolder&) = delete;
  ClinicFolder& operator=(const ClinicFolder&) = delete;

  std::string Path;

 private:
  void Write(int i, std::mt19937& random) {
    std::ofstream out(Path + "/P" + std::to_string(i) + ".VRN", std::ios::binary);
    if (i % 500 == 0) {
      out << "not a patient file";
      return;
    }
    vorn::TClientRecord r;
    vorn::NewRecord(r);
    const int patient = i / 3;
    vorn::WriteTextField(r.LastName, "Name" + std::to_string(patient));
    vorn::WriteTextField(r.DOB, "01/01/1950");
    if (patient % 10) vorn::WriteTextField(r.ID, "ID-" + std::to_string(patient));
    const std::string date = i % 50 ? "0" + std::to_string(1 + i % 3) + "/15/202" + std::to_string(i % 7) : "later";
    vorn::WriteTextField(r.TestDate, date);
    for (char& answer : r.Responses) answer = static_cast<char>('A' + random() % 8);  // 'H' is no answer
    r.OmitCostItem = patient % 4 == 0;
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
};

void BM_AuditTenThousandFiles(benchmark::State& state) {
  const ClinicFolder clinic(10000);
  for (auto _ : state) {
    const vorn::TAudit audit = vorn::AuditFiles(vorn::ReadAuditFiles({clinic.Path}, false));
    benchmark::DoNotOptimize(vorn::AuditJson(audit));
  }
}
BENCHMARK(BM_AuditTenThousandFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
