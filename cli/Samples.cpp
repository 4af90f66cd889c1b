/*
 * Fills a folder with made-up patient files, built from a constant table of what differs between
 * them and from values they share. RunSample sets up the item table and the folder, then takes the
 * rows in order: SampleRecord turns a row into a complete, scored record, which is written unless
 * its name is taken. A file that is skipped or fails with EFileError does not stop the ones after
 * it; it only turns the exit code into 1.
 */
#include "cli/Samples.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/Format.h"
#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn {
namespace {

struct TSample {
  const char* File;
  const char* LastName;
  const char* FirstName;
  const char* Id;
  const char* Responses;  // fifteen letters, blank for no answer
  int OmitCostItem;
  int HearsWell;
  const char* TestDate;  // nullptr: today
};

// A patient doing well, one doing less well, one who left questions out and
// one whose clinic omits the cost item; and the first patient's visit on the
// day of the fitting, so that the sample folder has a patient seen twice.
constexpr TSample Samples[] = {
    {"Avery.VRN", "Avery", "Sam", "S-1001", "DEFDEFGEFDEFDEF", 0, 0, nullptr},
    {"Brook.VRN", "Brook", "Robin", "S-1002", "CCDCBCDCCBCDCCC", 0, 0, nullptr},
    {"Carter.VRN", "Carter", "Jo", "S-1003", "EF EFF GEF EFFE", 0, 1, nullptr},
    {"Dale.VRN", "Dale", "Kim", "S-1004", "FEFEFFEFFEFFEAF", 1, 0, nullptr},
    {"Avery-fitting.VRN", "Avery", "Sam", "S-1001", "CDDCDEECDCDDCDD", 0, 0, "09/30/2026"},
};

TClientRecord SampleRecord(const TSample& sample) {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.LastName, sample.LastName);
  WriteTextField(r.FirstName, sample.FirstName);
  WriteTextField(r.MI, "Q");
  WriteTextField(r.DOB, "05/17/1948");
  WriteTextField(r.ID, sample.Id);
  // A row without a date keeps the one NewRecord left.
  if (sample.TestDate) WriteTextField(r.TestDate, sample.TestDate);
  WriteTextField(r.Clinician, "Sample Clinic");
  WriteTextField(r.Comments, "Sample patient written by vorn-cli sample.\r\nFitted three months ago.");
  r.CHAE = 1;
  r.THAE = 2;
  r.DHAU = 2;
  r.HDU = 2;
  r.OmitCostItem = sample.OmitCostItem;
  r.HearsWell = sample.HearsWell;
  WriteTextField(r.RightEarMake, "Acme Hearing");
  WriteTextField(r.RightEarModel, "Clear 300");
  r.RightEarHAType = 4;
  WriteTextField(r.RightEarSerial, "R-20931");
  WriteTextField(r.RightEarFitDate, "09/30/2026");
  WriteTextField(r.LeftEarMake, "Acme Hearing");
  WriteTextField(r.LeftEarModel, "Clear 300");
  r.LeftEarHAType = 4;
  WriteTextField(r.LeftEarSerial, "L-20932");
  WriteTextField(r.LeftEarFitDate, "09/30/2026");
  r.DirectMic = 1;
  r.MultiProgram = 1;
  r.WDRC = 1;
  r.Other = 1;
  WriteTextField(r.OtherText, "Streaming");
  // A plain copy of as many bytes as the field holds, so the row's string must be at least that
  // long, and a blank keeps its place: "EF EFF GEF EFFE" leaves the third, seventh and eleventh
  // questions unanswered.
  std::memcpy(r.Responses, sample.Responses, sizeof r.Responses);
  ScoreRecord(r);
  return r;
}

}  // namespace

int RunSample(const std::string& folder, std::FILE* out, std::FILE* err) {
  InitItemTable();
  std::error_code error;
  // Missing parent folders are made too, and a folder that is already there is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(err, "vorn-cli: %s: cannot make the folder: %s\n", MessagePath(folder).c_str(),
                 error.message().c_str());
    return 1;
  }
  int status = 0;
  for (const TSample& sample : Samples) {
    std::string path = folder + "/" + sample.File;
    struct stat existing {};
    // lstat looks at the name itself, so a symbolic link counts as taken even when it points to
    // nothing.
    if (::lstat(path.c_str(), &existing) == 0) {
      std::fprintf(err, "vorn-cli: %s: already exists, not overwritten\n", MessagePath(path).c_str());
      status = 1;
      continue;
    }
    try {
      WriteRecordFile(path, SampleRecord(sample));
      std::fprintf(out, "%s\n", path.c_str());
    } catch (const EFileError& failure) {
      std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(path).c_str(), failure.Reason.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace vorn
