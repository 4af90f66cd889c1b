// A clinic's outcome audit: the patients of the patient files in some folders,
// each at the latest visit, every score against the published norms, and the
// change from each patient's first visit to the latest. What it keeps is
// counts and numbers: nothing in it names a patient or a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ClientRecord.h"
#include "core/Norms.h"
#include "core/Visits.h"

namespace vorn {

// One patient's latest mean of a score and the norm band it is counted
// against (the one the score chart draws under that record's omit-cost
// setting).
struct TAuditPoint {
  float Mean;
  TScoreNorm Norm;
};

struct TAuditScore {
  std::vector<TAuditPoint> Points;  // in the order of the patients
  std::size_t Below = 0;            // mean < the band's lower end, in single precision
  std::size_t Within = 0;           // on an end counts as within
  std::size_t Above = 0;            // mean > the band's upper end
  std::optional<double> Mean;
  std::optional<double> Sd;  // with n - 1; none below two patients
  std::optional<double> Median;
  std::size_t N() const { return Points.size(); }
};

// Latest less first visit, over the patients with two dated visits or more
// whose block has answered items at both.
struct TAuditChange {
  std::size_t N = 0;
  std::optional<double> Mean;
};

// How the audit's table and page name the scores, in block order.
inline constexpr const char* AuditScoreLabels[ScoreBlockCount] = {"Global", "BS (PE)", "SC", "NF", "PI"};

struct TAudit {
  std::size_t Files = 0;    // the patient files found, each counted once
  std::size_t Refused = 0;  // of them, those not read as patient files
  std::size_t Patients = 0;
  TAuditScore Scores[ScoreBlockCount];  // global, BS, SC, NF, PI
  TAuditChange Change[ScoreBlockCount];
};

// Groups the visits, each scored and dated as VisitOf reads it, into
// patients by the visit rules (GroupPatients) and audits them. A patient's latest visit is
// the last one with a readable test date; a patient without one has the last
// in the order of the file names. The change runs from the first dated visit
// to the latest: a visit without a date cannot be placed in time. A block
// with no answered item is left out of its score. Files and Refused are the
// caller's.
TAudit AuditVisits(std::vector<TVisit> visits);

// A file found but not scored, and why, for the caller to say.
struct TAuditRefusal {
  std::string File;
  std::string Reason;       // why it could not be read; empty for a file of another size
  bool Unreadable = false;  // it could not be read at all (not merely not a patient file)
  std::uintmax_t Size = 0;  // the length of a file that is not a patient file's size
};

struct TAuditFiles {
  std::vector<TVisit> Visits;  // the patient files read, as VisitOf reads them
  std::vector<TAuditRefusal> Refused;
  std::vector<TAuditRefusal> Folders;  // folders that could not be read
  std::size_t Found = 0;
};

// Called now and then while the files are read: how many are done of how many.
using TAuditProgress = std::function<void(std::size_t done, std::size_t total)>;

// Every patient file directly in each folder, as PatientFilesIn finds them,
// and with `recursive` in their subfolders too (a link to a folder is not
// followed, so that no folder is walked twice or forever); a file reached
// twice, through a folder named twice or a hard link, is read once.
TAuditFiles ReadAuditFiles(const std::vector<std::string>& folders, bool recursive,
                           const TAuditProgress& progress = {});

// The audit of what ReadAuditFiles found, its counts of files included.
TAudit AuditFiles(TAuditFiles files);

// A figure of the audit for a table: `decimals` places, a + before a
// positive value with `sign`, "-" for none.
std::string AuditFigure(std::optional<double> value, int decimals, bool sign = false);

}  // namespace vorn
