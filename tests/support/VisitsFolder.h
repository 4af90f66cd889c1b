// A clinic folder of visits for the tests of the visit rules, the window's
// visits page and the command-line tool: Müller (ID# A-1007) seen three
// times with three styles of date and once with a date that cannot be read,
// another Müller with the same name and birth date but another ID#, a patient
// seen once, and a file that is not a patient file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "tests/support/TempDir.h"

namespace vorn::test {

struct TVisitFile {
  const char* Name;
  const char* Id;
  const char* TestDate;
  const char* Answers;  // fifteen letters, blank for no answer
};

// In the order the visits of Müller A-1007 take: by date, the unreadable one last.
inline const std::vector<TVisitFile> MuellerVisits = {
    {"Mueller-first.VRN", "A-1007", "03/02/2025", "CCCCCCCCCCCCCCC"},
    {"Mueller-second.VRN", " a-1007 ", "9.15.2025", "DDDDEEEEDDDDE D"},
    {"Mueller-third.VRN", "A-1007", "01-20-2026", "EEEEFFFFEEEEFFE"},
    {"Mueller-undated.VRN", "A-1007", "next week", "GGGGGGGGGGGGGGG"},
};

inline TClientRecord VisitRecord(const TVisitFile& visit) {
  TClientRecord r = FullRecord();
  WriteTextField(r.ID, visit.Id);
  WriteTextField(r.TestDate, visit.TestDate);
  std::memcpy(r.Responses, visit.Answers, ItemCount);
  ScoreRecord(r);
  return r;
}

// Writes the folder's files into `dir` and returns nothing: the names above
// and "Mueller-other-id.VRN", "Brook-once.VRN" and "notes.VRN" (40 bytes).
inline void WriteVisitsFolder(const TempDir& dir) {
  for (const TVisitFile& visit : MuellerVisits) WriteBytes(dir.File(visit.Name), RecordBytes(VisitRecord(visit)));
  WriteBytes(dir.File("Mueller-other-id.VRN"),
             RecordBytes(VisitRecord({"", "B-2000", "06/01/2025", "AAAAAAAAAAAAAAA"})));
  TClientRecord brook = VisitRecord({"", "", "12/24/2025", "BBBBBBBBBBBBBBB"});
  WriteTextField(brook.LastName, "Brook");
  WriteTextField(brook.FirstName, "Sam");
  WriteBytes(dir.File("Brook-once.VRN"), RecordBytes(brook));
  WriteBytes(dir.File("notes.VRN"), std::string(40, 'n'));
}

}  // namespace vorn::test
