// The visits of a patient: the patient files of one folder that belong to the
// same patient, in the order of their test dates.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClientRecord.h"

namespace vorn {

struct TVisitDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  auto operator<=>(const TVisitDate&) const = default;
};

// A test date read as month/day/year, each separator "/", "." or "-", the
// year in four digits; nothing when it is not a date of the calendar.
std::optional<TVisitDate> ReadVisitDate(std::string_view text);

// Days since 1 January 1970 (negative before it), for spacing visits in time.
long DaysSinceEpoch(const TVisitDate& date);

// What tells one patient from another, each field trimmed of blanks and
// folded to lower case (Windows-1252 letters included).
struct TPatientIdentity {
  std::string Id;
  std::string LastName;
  std::string FirstName;
  std::string BirthDate;
  bool operator==(const TPatientIdentity&) const = default;
};

TPatientIdentity IdentityOf(const TClientRecord& record);

// The same ID# when both have one; otherwise the same last name, first name
// and birth date. Two different ID#s are two patients.
bool SamePatient(const TPatientIdentity& a, const TPatientIdentity& b);

// For counting patients across many files, where the pairwise rule is not
// enough (a file without an ID# may match two patients with different ID#s):
// the files with an ID# are grouped by it; a file without one joins the one
// group whose files have its name and birth date, or the files without an
// ID# that share them; a file that matches two ID#s is a patient of its own.
// Returns each file's group number, 0, 1, 2... in order of first appearance.
std::vector<std::size_t> GroupPatients(const std::vector<TPatientIdentity>& files);

struct TVisit {
  std::string File;  // the path; empty for the patient on screen that was never saved
  TClientRecord Record;
  std::optional<TVisitDate> Date;
  bool Now = false;  // the patient on screen, with what is not saved yet
};

// A visit read from `file`: its test date read, and its record scored from
// its answers unless it is `now`, the record on screen, which its caller has
// scored (a file's stored scores may be stale).
TVisit VisitOf(std::string file, const TClientRecord& record, bool now);

struct TFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

enum class TReadResult { Record, NotPatientFile, Unreadable };

// One open and one read per file: a clinic's folders may hold tens of
// thousands. A read of one byte more than a record tells its size; a pipe put
// in a file's place since the folder was read does not keep the open waiting.
class TRecordFile {
 public:
  // `name` relative to the open folder `folder`, or AT_FDCWD for a path.
  TRecordFile(int folder, const std::string& name);
  ~TRecordFile();
  TRecordFile(const TRecordFile&) = delete;
  TRecordFile& operator=(const TRecordFile&) = delete;

  // The errno of a failed open, 0 when the file is open.
  int OpenError() const { return Error; }
  TReadResult Read(TClientRecord& record) const;
  std::optional<TFileIdentity> Identity() const;
  // The length of the open file, for saying why it is no patient file.
  std::optional<std::uintmax_t> Size() const;

 private:
  const int Fd;
  int Error = 0;
};

// By test date; visits on the same day and those whose date cannot be read
// (which come last) in order of their file names.
void OrderVisits(std::vector<TVisit>& visits);

struct TFolderVisits {
  std::vector<TVisit> Visits;
  std::size_t NotPatientFiles = 0;  // ".VRN" files that are not 776 bytes long, skipped
  std::size_t Unreadable = 0;       // files that could not be opened or read, skipped
};

// The patient files directly in `folder`: every regular file whose name ends
// in ".VRN" in any letter case (a symbolic link only when the user owns it).
std::vector<std::string> PatientFilesIn(const std::string& folder);

// The visits of `patient` among the patient files of `folder`, in order, each
// record scored from its answers.
// With `now`, `patient` is the record on screen: it is one visit, marked Now,
// and stands in place of its own file `*now` (empty when it has none).
TFolderVisits FindVisits(const TClientRecord& patient, const std::string& folder,
                         const std::optional<std::string>& now = std::nullopt);

}  // namespace vorn
