// Up to three other patients' results set beside the current patient: the
// summaries of imported files, held in memory only, and the slots they occupy.
// The slot decides a summary's colour and symbol on every chart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ClientRecord.h"

namespace vorn {

struct TComparisonSummary {
  std::string FileName;    // UTF-8: the file-name part of the path, its first ".VRN" removed
  char TestDate[16] = {};  // Windows-1252, as the file holds it
  std::int32_t OmitCostItem = 0;
  std::int32_t HearsWell = 0;
  TScoreBlock Scores[ScoreBlockCount] = {};
  float ItemScores[ItemCount] = {};
};

// The summary of a record read from a file named `fileName`, its scores worked
// out from the file's answers and flags: the scores a file stores may be those
// of earlier answers (a file saved before it was scored), and would be drawn
// where no answer puts them.
TComparisonSummary SummaryOf(const std::string& fileName, const TClientRecord& record);

inline constexpr int ComparisonSlots = 3;

struct TComparisonStore {
  std::array<TComparisonSummary, ComparisonSlots> Slots;
  std::int32_t ImportCount = 0;     // slots 0 .. ImportCount-1 are loaded
  std::int32_t NextImportSlot = 0;  // below 3 loaded: ImportCount; then the oldest slot

  // Puts the summary into the next slot and returns that slot; once all three
  // are loaded, each new summary replaces the one imported longest ago.
  int Take(TComparisonSummary summary);
  void Clear();
};

// The program's one store; it lives for the whole run and is emptied whenever
// the current patient file changes.
extern TComparisonStore ComparisonStore;

// The record an import reads its file into.
extern TClientRecord ImportScratch;

// Clears ImportScratch and reads the first 776 bytes of the file at
// `localPath` into it (a shorter file leaves the rest zero; nothing in it is
// checked). Returns the file's length: a patient file is 776 bytes. Throws
// EFileError when the file cannot be read.
std::uintmax_t ReadImportScratch(const std::string& localPath);
// Takes the summary of ImportScratch under `fileName` into the store; returns the slot.
int TakeImportScratch(const std::string& fileName);

// 1 when a loaded summary was scored with another omit-cost setting than `record`.
std::uint8_t CostSettingMismatchOf(const TComparisonStore& store, const TClientRecord& record);

// `text` without the first occurrence of `part` (exact case).
std::string WithoutFirst(std::string text, std::string_view part);

}  // namespace vorn
