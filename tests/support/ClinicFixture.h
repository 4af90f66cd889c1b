// A patient with every block of the report filled in and three comparison
// files beside him (one with missing answers, one scored with the cost item
// omitted): the case the benchmarks measure and the reference images show.
#pragma once

#include <cstring>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "graphs/Comparisons.h"

namespace vorn::test {

inline TClientRecord AnsweredRecord(const char* lastName, const char* answers, int omitCost) {
  TClientRecord record;
  NewRecord(record);
  WriteTextField(record.LastName, lastName);
  WriteTextField(record.TestDate, "03/05/2026");
  std::memcpy(record.Responses, answers, ItemCount);
  record.OmitCostItem = omitCost;
  ScoreRecord(record);
  return record;
}

// Makes the fixture the program's current record and comparison store.
inline void LoadPatientWithThreeComparisons() {
  InitItemTable();
  ClientRecord = AnsweredRecord("Smith", "DEFCEBCDEFGCDEF", 0);
  WriteTextField(ClientRecord.FirstName, "John");
  WriteTextField(ClientRecord.Comments, "Good benefit in quiet, some difficulty in restaurants; review in six weeks.");
  ClientRecord.DirectMic = ClientRecord.TCoil = ClientRecord.Other = 1;
  CurrentFilePath = "SMITH.VRN";
  CurrentFileName = "SMITH.VRN";
  ComparisonStore.Clear();
  ComparisonStore.Take(SummaryOf("JONES.VRN", AnsweredRecord("Jones", "GGFGGFAGGFGGBGG", 0)));
  ComparisonStore.Take(SummaryOf("BROWN.VRN", AnsweredRecord("Brown", "CCDBC DCCDCC BC", 0)));
  ComparisonStore.Take(SummaryOf("GREEN.VRN", AnsweredRecord("Green", "EEEEEEEEEEEEEEE", 1)));
}

}  // namespace vorn::test
