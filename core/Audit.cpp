/*
 * Lists patient files, reads them into visits and reduces those to counts and figures.
 * ReadAuditFiles gathers the paths from the folders first, so the total is known, then sorts what
 * it reads into visits and refusals. AuditVisits groups visits into patients, adds each patient's
 * latest visit to the score blocks and first-to-latest differences to running sums, and works out
 * the statistics once the last patient is in. AuditFiles joins the two stages.
 */
#include "core/Audit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace vorn {
namespace {

// The latest visit of a patient's visits in OrderVisits' order: the last
// dated one, or the last of all when none has a date.
const TVisit& LatestVisit(const std::vector<TVisit>& visits) {
  for (auto it = visits.rbegin(); it != visits.rend(); ++it)
    if (it->Date) return *it;
  // Needs at least one visit, since back() on an empty vector is undefined. PatientsOf meets this
  // as long as GroupPatients leaves no gap in its group numbers.
  return visits.back();
}

std::size_t DatedVisits(const std::vector<TVisit>& visits) {
  return static_cast<std::size_t>(std::count_if(visits.begin(), visits.end(), [](const TVisit& v) { return v.Date; }));
}

void AddPoint(TAuditScore& score, int block, const TClientRecord& latest) {
  const TScoreBlock& scores = latest.Scores[block];
  // An unanswered block has a mean of 0, which would otherwise enter the statistics as a real
  // score.
  if (scores.Count == 0) return;
  // ScoreNorm numbers the blocks from 1, Scores from 0. The band follows the record's own
  // omit-cost setting, so two patients' points in one block can carry different bands.
  const TScoreNorm norm = ScoreNorm(block + 1, latest.OmitCostItem);
  score.Points.push_back({scores.Mean, norm});
  if (scores.Mean < norm.Lower)
    ++score.Below;
  else if (scores.Mean > norm.Upper)
    ++score.Above;
  else
    ++score.Within;
}

void Summarise(TAuditScore& score) {
  const std::size_t n = score.N();
  // With no points the figures stay unset, and AuditFigure shows them as "-".
  if (n == 0) return;
  std::vector<double> values;
  for (const TAuditPoint& point : score.Points) values.push_back(point.Mean);
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(n);
  score.Mean = mean;
  if (n >= 2) {
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    // Means 2, 4 and 6 have mean 4 and squares 4 + 0 + 4 = 8, so Sd is the root of 8 / 2, which is
    // 2.
    score.Sd = std::sqrt(squares / static_cast<double>(n - 1));
  }
  // Sorts the copy; Points must stay in patient order.
  std::sort(values.begin(), values.end());
  // Five values take the one at index 2, four values the average of those at 1 and 2.
  score.Median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TChangeSum {
  std::size_t N = 0;
  double Sum = 0;
};

void AddChange(TChangeSum (&change)[ScoreBlockCount], const TClientRecord& first, const TClientRecord& latest) {
  for (int block = 0; block < ScoreBlockCount; ++block) {
    // Both visits need answers in the block, so N can differ from block to block.
    if (first.Scores[block].Count == 0 || latest.Scores[block].Count == 0) continue;
    ++change[block].N;
    change[block].Sum += static_cast<double>(latest.Scores[block].Mean) - first.Scores[block].Mean;
  }
}

// The patients' visits, each patient's in OrderVisits' order, patients in
// the order of their first file.
std::vector<std::vector<TVisit>> PatientsOf(std::vector<TVisit> visits) {
  std::vector<TPatientIdentity> identities;
  identities.reserve(visits.size());
  // Identities are taken before the visits are moved out below; groups[i] belongs to visits[i].
  for (const TVisit& visit : visits) identities.push_back(IdentityOf(visit.Record));
  const std::vector<std::size_t> groups = GroupPatients(identities);
  std::vector<std::vector<TVisit>> patients;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    if (groups[i] >= patients.size()) patients.resize(groups[i] + 1);
    patients[groups[i]].push_back(std::move(visits[i]));
  }
  // LatestVisit and AuditVisits' use of front() both depend on this order.
  for (std::vector<TVisit>& patient : patients) OrderVisits(patient);
  return patients;
}

// The subfolders of `folder` in name order, links to folders left out;
// nothing when the folder cannot be read.
std::optional<std::vector<std::string>> SubfoldersOf(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  // back() needs a non-empty name, which is why ListFolder passes "." for an empty one.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> subfolders;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::string path = prefix + entry->d_name;
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder is not taken for a folder. An entry
    // that vanished since readdir is skipped.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subfolders.push_back(std::move(path));
  }
  closedir(dir);
  std::sort(subfolders.begin(), subfolders.end());
  return subfolders;
}

void ListFolder(const std::string& folder, bool recursive, std::vector<std::string>& files, TAuditFiles& found) {
  // Called even without `recursive`, because it also tells whether the folder can be read.
  const std::optional<std::vector<std::string>> subfolders = SubfoldersOf(folder.empty() ? "." : folder);
  if (!subfolders) {
    // The reason is errno as opendir left it, so no call that may change errno belongs in between.
    found.Folders.push_back({folder, std::strerror(errno), true});
    return;
  }
  for (std::string& file : PatientFilesIn(folder)) files.push_back(std::move(file));
  if (recursive)
    for (const std::string& subfolder : *subfolders) ListFolder(subfolder, true, files, found);
}

// A file reached twice, through a folder named twice or a hard link, is
// counted and read once.
void ReadOne(const std::string& path, std::set<std::pair<dev_t, ino_t>>& seen, TAuditFiles& found) {
  const TRecordFile file(AT_FDCWD, path);
  const std::optional<TFileIdentity> identity = file.Identity();
  if (!identity) {
    // Without an identity the path cannot be checked against `seen`, so it counts each time it is
    // listed.
    ++found.Found;
    found.Refused.push_back({path, std::strerror(file.OpenError() ? file.OpenError() : errno), true});
    return;
  }
  // Inode numbers are unique only within one device, hence the pair.
  if (!seen.emplace(identity->Device, identity->Inode).second) return;
  ++found.Found;
  TClientRecord record{};
  switch (file.Read(record)) {
    case TReadResult::Record:
      found.Visits.push_back(VisitOf(path, record, false));
      break;
    case TReadResult::NotPatientFile:
      // The reason stays empty and the length is passed on, for the caller to word the message.
      found.Refused.push_back({path, "", false, file.Size().value_or(0)});
      break;
    case TReadResult::Unreadable:
      found.Refused.push_back({path, "cannot be read", true});
      break;
  }
}

}  // namespace

TAudit AuditVisits(std::vector<TVisit> visits) {
  TAudit audit;
  TChangeSum change[ScoreBlockCount];
  const std::vector<std::vector<TVisit>> patients = PatientsOf(std::move(visits));
  audit.Patients = patients.size();
  for (const std::vector<TVisit>& patient : patients) {
    const TVisit& latest = LatestVisit(patient);
    for (int block = 0; block < ScoreBlockCount; ++block) AddPoint(audit.Scores[block], block, latest.Record);
    // With a single dated visit, first and latest would be the same and add a false change of 0.
    // Taking front() as the first dated visit relies on OrderVisits placing dated visits ahead of
    // undated ones.
    if (DatedVisits(patient) >= 2) AddChange(change, patient.front().Record, latest.Record);
  }
  for (int block = 0; block < ScoreBlockCount; ++block) {
    Summarise(audit.Scores[block]);
    audit.Change[block].N = change[block].N;
    if (change[block].N > 0) audit.Change[block].Mean = change[block].Sum / static_cast<double>(change[block].N);
  }
  return audit;
}

TAuditFiles ReadAuditFiles(const std::vector<std::string>& folders, bool recursive, const TAuditProgress& progress) {
  TAuditFiles found;
  std::vector<std::string> files;
  for (const std::string& folder : folders) ListFolder(folder, recursive, files, found);
  std::set<std::pair<dev_t, ino_t>> seen;
  found.Visits.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    ReadOne(files[i], seen, found);
    if (progress && (i + 1) % 256 == 0) progress(i + 1, files.size());
  }
  // Comes even when there were no files, as (0, 0), so a listener must not divide by the total
  // unchecked. With 512 files the calls report 256, 512 and 512 again.
  if (progress) progress(files.size(), files.size());
  return found;
}

TAudit AuditFiles(TAuditFiles files) {
  // Only Visits is moved from; Found and Refused are still intact for the lines below.
  TAudit audit = AuditVisits(std::move(files.Visits));
  audit.Files = files.Found;
  // Unreadable folders are kept in Folders and are not part of this count.
  audit.Refused = files.Refused.size();
  return audit;
}

std::string AuditFigure(std::optional<double> value, int decimals, bool sign) {
  if (!value) return "-";
  // A value that rounds to zero is 0, never "-0.00".
  const double v = std::fabs(*value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : *value;
  char text[64];
  // With two decimals and `sign`, 0.25 gives "+0.25", while -0.004 was set to zero above and gives
  // "0.00" without a sign.
  std::snprintf(text, sizeof text, sign && v != 0 ? "%+.*f" : "%.*f", decimals, v);
  return text;
}

}  // namespace vorn
