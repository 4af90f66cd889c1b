/*
 * Turns imported patient files into summaries and keeps the latest three in a ring of slots. An
 * import takes two calls, ReadImportScratch and then TakeImportScratch, which share the global
 * ImportScratch; between them the caller can judge the file by its length and give up with the
 * store unchanged.
 */
#include "graphs/Comparisons.h"

#include <algorithm>
#include <cstring>

#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn {

TComparisonStore ComparisonStore;
TClientRecord ImportScratch;

std::string WithoutFirst(std::string text, std::string_view part) {
  if (const auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
  return text;
}

TComparisonSummary SummaryOf(const std::string& fileName, const TClientRecord& record) {
  TComparisonSummary summary;
  summary.FileName = WithoutFirst(fileName, ".VRN");
  // The record's field is 11 bytes: never read past it, whatever the file holds.
  const std::string date = ReadTextField(record.TestDate);
  // At most 15 bytes are copied, so the zero that ends the text survives from the initializer.
  std::memcpy(summary.TestDate, date.data(), std::min(date.size(), sizeof summary.TestDate - 1));
  summary.OmitCostItem = record.OmitCostItem;
  summary.HearsWell = record.HearsWell;
  // Scoring writes into the record it is given, so it works on a copy and the caller's stays as
  // read.
  TClientRecord scored = record;
  ScoreRecord(scored);
  std::copy(std::begin(scored.Scores), std::end(scored.Scores), std::begin(summary.Scores));
  std::copy(std::begin(scored.ItemScores), std::end(scored.ItemScores), std::begin(summary.ItemScores));
  return summary;
}

// The fourth import goes to slot 0 again and the fifth to slot 1, while ImportCount stays at 3.
int TComparisonStore::Take(TComparisonSummary summary) {
  const int slot = NextImportSlot;
  Slots[slot] = std::move(summary);
  NextImportSlot = (NextImportSlot + 1) % ComparisonSlots;
  if (ImportCount < ComparisonSlots) ++ImportCount;
  return slot;
}

void TComparisonStore::Clear() {
  ImportCount = 0;
  NextImportSlot = 0;
  Slots = {};
}

std::uintmax_t ReadImportScratch(const std::string& localPath) {
  std::memset(&ImportScratch, 0, sizeof ImportScratch);
  std::uintmax_t size = 0;
  ReadRecordFile(localPath, ImportScratch, &size);
  return size;
}

int TakeImportScratch(const std::string& fileName) {
  return ComparisonStore.Take(SummaryOf(fileName, ImportScratch));
}

std::uint8_t CostSettingMismatchOf(const TComparisonStore& store, const TClientRecord& record) {
  std::uint8_t mismatch = 0;
  for (int i = 0; i < store.ImportCount; ++i) {
    if (store.Slots[i].OmitCostItem != record.OmitCostItem) mismatch = 1;
  }
  return mismatch;
}

}  // namespace vorn
