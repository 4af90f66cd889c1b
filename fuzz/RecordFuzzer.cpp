// Any bytes as a patient file: read, scored, exported as CSV, dumped as JSON
// and the dump read back to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/Commands.h"
#include "cli/RecordJson.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"

namespace {

// The process id keeps fuzzers running side by side out of each other's file.
std::string ScratchFile() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder ? folder : "/tmp") + "/vorn-record-fuzz-" + std::to_string(::getpid()) + ".VRN";
}

// Aborts unless the scores agree with each other: no block counts more than 6 items, a mean lies
// between 1 and 7, and the global block is the sum of the others. An item score of 0 passes as no
// score.
void CheckScores(const vorn::TClientRecord& r) {
  int count = 0, total = 0;
  for (int block = vorn::BSBlock; block <= vorn::PIBlock; ++block) {
    const vorn::TScoreBlock& b = r.Scores[block];
    if (b.Count < 0 || b.Count > 6 || b.Missing < 0 || b.Count + b.Missing > 6) std::abort();
    if (b.Count > 0 && (b.Mean < 1.0f || b.Mean > 7.0f)) std::abort();
    count += b.Count;
    total += b.Total;
  }
  if (r.Scores[vorn::GlobalBlock].Count != count || r.Scores[vorn::GlobalBlock].Total != total) std::abort();
  for (float item : r.ItemScores)
    if (item != 0.0f && (item < 1.0f || item > 7.0f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchFile();
  static std::FILE* sink = std::fopen("/dev/null", "w");
  vorn::InitItemTable();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  // Zeroed first, so a short input leaves zeros behind the bytes it supplies. For 100 bytes the
  // read must return 100; for a longer file, ClientRecordSize.
  vorn::TClientRecord record{};
  std::size_t read = vorn::ReadRecordFile(path, record);
  if (read != std::min(size, vorn::ClientRecordSize)) std::abort();
  if (std::memcmp(&record, data, read) != 0) std::abort();
  vorn::ScoreRecord(record);
  CheckScores(record);

  vorn::RunScore({false, true}, {path}, sink, sink);
  vorn::RunScore({true, false}, {path}, sink, sink);
  vorn::RunDump(path, sink, sink);

  // A true result from RecordFromJson counts as failure. The comparison is by bytes, because
  // comparing floats would call a NaN different from itself and comparing texts could miss what
  // follows their end.
  vorn::TClientRecord undumped{};
  if (vorn::RecordFromJson(vorn::RecordJson(record), undumped)) std::abort();
  if (std::memcmp(&undumped, &record, sizeof record) != 0) std::abort();
  return 0;
}
