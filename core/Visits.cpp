/*
 * Finds the patient files of a folder, decides which belong to the same patient and puts them in
 * order of test date. FindVisits lists the names, opens each file relative to the same open
 * folder, reads it once, compares identities and keeps the matches as scored visits. Identities
 * are compared after trimming and folding, so blanks and letter case do not separate two files of
 * one patient. GroupPatients answers the wider question of how many patients a set of files holds,
 * and works on identities alone.
 */
#include "core/Visits.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn {
namespace {

// 0xA0 is the no-break space of Windows-1252.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 0xA0;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Lower case of a Windows-1252 byte: ASCII, the Latin-1 capitals and the
// four capitals the code page keeps at 0x8A, 0x8C, 0x8E and 0x9F.
char FoldedByte(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  // 0xD7 is the multiplication sign, which lies among the capitals but has no lower case.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
  if (b == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string Folded(std::string_view text) {
  std::string out(Trimmed(text));
  std::transform(out.begin(), out.end(), out.begin(), FoldedByte);
  return out;
}

// Digits only: no sign, no blank. At most four digits cannot overflow.
std::optional<int> WholeNumber(std::string_view digits, std::size_t minDigits, std::size_t maxDigits) {
  if (digits.size() < minDigits || digits.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12 already, since it indexes the table; ReadVisitDate checks it first.
int DaysInMonth(int year, int month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

bool IsDateSeparator(char c) {
  return c == '/' || c == '.' || c == '-';
}

// The three numbers of a date between separators, or fewer when it has none.
std::vector<std::string_view> DateParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the text so that the last part is closed too. "3//2020" gives three parts,
  // the middle one empty, which WholeNumber then refuses.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsDateSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name must have something before the extension: ".VRN" alone does not count.
bool EndsWithPatientExtension(std::string_view name) {
  return name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".VRN", 4) == 0;
}

// A symbolic link in a folder others can write may have been planted there:
// it is followed only when it is the user's own. The entry's type from the
// folder itself spares a regular file the two looks at it.
bool IsPatientFileEntry(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat link {};
  // Looks at the link itself for its owner; the second look below follows it, so a link to a
  // folder or to nothing is refused.
  if (fstatat(folder, entry.d_name, &link, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(link.st_mode) && link.st_uid != geteuid()) return false;
  struct stat target {};
  return fstatat(folder, entry.d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
}

// An open folder, closed when done with.
class TOpenFolder {
 public:
  // An empty name means the current folder, in step with PrefixOf, which then adds nothing to the
  // file names. Dir is null when the folder cannot be opened, and PatientNamesIn gives no names
  // for it.
  explicit TOpenFolder(const std::string& folder) : Dir(opendir(folder.empty() ? "." : folder.c_str())) {}
  ~TOpenFolder() {
    if (Dir) closedir(Dir);
  }
  TOpenFolder(const TOpenFolder&) = delete;
  TOpenFolder& operator=(const TOpenFolder&) = delete;
  DIR* const Dir;
};

// The names of the patient files of an open folder, in order.
std::vector<std::string> PatientNamesIn(const TOpenFolder& folder) {
  std::vector<std::string> names;
  if (!folder.Dir) return names;
  while (const dirent* entry = readdir(folder.Dir)) {
    if (EndsWithPatientExtension(entry->d_name) && IsPatientFileEntry(dirfd(folder.Dir), *entry))
      names.emplace_back(entry->d_name);
  }
  // readdir promises no order; sorting by bytes makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PrefixOf(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// stat follows links, so two paths that lead to one file give the same identity.
std::optional<TFileIdentity> IdentityOfPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

// The scoring changes the visit's own copy; the caller's record stays as it was.
TVisit VisitOf(std::string file, const TClientRecord& record, bool now) {
  TVisit visit{std::move(file), record, ReadVisitDate(ReadTextField(record.TestDate)), now};
  if (!now) ScoreRecord(visit.Record);
  return visit;
}

// Error is worked out from Fd, so Fd must stay declared before it in the class.
TRecordFile::TRecordFile(int folder, const std::string& name)
    : Fd(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)), Error(Fd < 0 ? errno : 0) {}

TRecordFile::~TRecordFile() {
  if (Fd >= 0) close(Fd);
}

// Call this once for each object: the read moves the file position, so a second call on a patient
// file would find no bytes and answer NotPatientFile. The record is changed only when the answer
// is Record.
TReadResult TRecordFile::Read(TClientRecord& record) const {
  if (Fd < 0) return TReadResult::Unreadable;
  char bytes[ClientRecordSize + 1];
  const ssize_t size = read(Fd, bytes, sizeof bytes);
  if (size < 0) return TReadResult::Unreadable;
  if (size != static_cast<ssize_t>(ClientRecordSize)) return TReadResult::NotPatientFile;
  std::memcpy(&record, bytes, ClientRecordSize);
  return TReadResult::Record;
}

// Asks the open file, not its name, so the identity belongs to the bytes that Read gets even if
// the name has since been given to another file.
std::optional<TFileIdentity> TRecordFile::Identity() const {
  struct stat st {};
  if (Fd < 0 || fstat(Fd, &st) != 0) return std::nullopt;
  return TFileIdentity{st.st_dev, st.st_ino};
}

std::optional<std::uintmax_t> TRecordFile::Size() const {
  struct stat st {};
  if (Fd < 0 || fstat(Fd, &st) != 0) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

std::optional<TVisitDate> ReadVisitDate(std::string_view text) {
  const std::vector<std::string_view> parts = DateParts(Trimmed(text));
  if (parts.size() != 3) return std::nullopt;
  const std::optional<int> month = WholeNumber(parts[0], 1, 2);
  const std::optional<int> day = WholeNumber(parts[1], 1, 2);
  const std::optional<int> year = WholeNumber(parts[2], 4, 4);
  if (!month || !day || !year) return std::nullopt;
  // The month is checked before DaysInMonth uses it. "2/29/2024" passes, "2/29/2023" does not.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  return TVisitDate{*year, *month, *day};
}

// Howard Hinnant's days_from_civil.
long DaysSinceEpoch(const TVisitDate& date) {
  // Counts years from March, so that a leap day falls at the end of its year. For 1 January 1970,
  // y is 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 584388 + 135080 - 719468 =
  // 0.
  const long y = date.Year - (date.Month <= 2 ? 1 : 0);
  // Division rounds toward zero, so a negative year is shifted first: January of year 0 has y = -1
  // and must fall in era -1.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yearOfEra = y - era * 400;
  const long dayOfYear = (153 * (date.Month + (date.Month > 2 ? -3 : 9)) + 2) / 5 + date.Day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

TPatientIdentity IdentityOf(const TClientRecord& record) {
  return {Folded(ReadTextField(record.ID)), Folded(ReadTextField(record.LastName)),
          Folded(ReadTextField(record.FirstName)), Folded(ReadTextField(record.DOB))};
}

bool SamePatient(const TPatientIdentity& a, const TPatientIdentity& b) {
  if (!a.Id.empty() && !b.Id.empty()) return a.Id == b.Id;
  return a.LastName == b.LastName && a.FirstName == b.FirstName && a.BirthDate == b.BirthDate;
}

// Works in two passes, because a file without an ID# can be placed only when all the ID#s seen
// with its name are known, including those of later files.
std::vector<std::size_t> GroupPatients(const std::vector<TPatientIdentity>& files) {
  using TNameKey = std::tuple<std::string, std::string, std::string>;
  auto nameKey = [](const TPatientIdentity& f) { return TNameKey{f.LastName, f.FirstName, f.BirthDate}; };
  std::map<std::string, std::size_t> groupOfId;
  std::map<TNameKey, std::vector<std::string>> idsOfName;  // the distinct ID#s seen with a name
  std::size_t groups = 0;
  std::vector<std::size_t> group(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].Id.empty()) continue;
    // The current count is the number offered to a new ID#; it is used up only when the ID# was
    // really added.
    const auto [it, added] = groupOfId.try_emplace(files[i].Id, groups);
    if (added) ++groups;
    group[i] = it->second;
    std::vector<std::string>& ids = idsOfName[nameKey(files[i])];
    if (std::find(ids.begin(), ids.end(), files[i].Id) == ids.end()) ids.push_back(files[i].Id);
  }
  std::map<TNameKey, std::size_t> groupOfName;  // files without an ID# and no single ID# to join
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].Id.empty()) continue;
    const auto ids = idsOfName.find(nameKey(files[i]));
    const std::size_t idCount = ids == idsOfName.end() ? 0 : ids->second.size();
    if (idCount == 1) {
      // The first pass entered this ID# in groupOfId, so the lookup always finds it.
      group[i] = groupOfId[ids->second.front()];
    } else if (idCount > 1) {
      // A new number for each such file, even when two of them share a name: nothing tells which
      // of the ID#s either belongs to.
      group[i] = groups++;
    } else {
      const auto [it, added] = groupOfName.try_emplace(nameKey(files[i]), groups);
      if (added) ++groups;
      group[i] = it->second;
    }
  }
  // Number the groups in order of their first file, whatever pass made them.
  std::map<std::size_t, std::size_t> renumbered;
  // The size is taken before the insertion, so it is the next free number. If a file without an
  // ID# comes before an unrelated one with an ID#, the passes number them 1, 0 and this makes them
  // 0, 1.
  for (std::size_t& g : group) g = renumbered.try_emplace(g, renumbered.size()).first->second;
  return group;
}

// The record on screen has an empty file name when it was never saved, and so comes first among
// the visits of its day.
void OrderVisits(std::vector<TVisit>& visits) {
  std::stable_sort(visits.begin(), visits.end(), [](const TVisit& a, const TVisit& b) {
    if (a.Date.has_value() != b.Date.has_value()) return a.Date.has_value();
    if (a.Date && *a.Date != *b.Date) return *a.Date < *b.Date;
    return FileNameOf(a.File) < FileNameOf(b.File);
  });
}

std::vector<std::string> PatientFilesIn(const std::string& folder) {
  const std::string prefix = PrefixOf(folder);
  std::vector<std::string> files = PatientNamesIn(TOpenFolder(folder));
  for (std::string& file : files) file = prefix + file;
  return files;
}

TFolderVisits FindVisits(const TClientRecord& patient, const std::string& folder,
                         const std::optional<std::string>& now) {
  TFolderVisits found;
  const TPatientIdentity who = IdentityOf(patient);
  // The own file is known by device and inode, not by its path, so another spelling of the path or
  // a link does not make it a second visit. An empty or vanished path gives no identity, and then
  // no file is left out.
  const std::optional<TFileIdentity> ownFile = now ? IdentityOfPath(*now) : std::nullopt;
  if (now) found.Visits.push_back(VisitOf(*now, patient, true));
  const TOpenFolder open(folder);
  const std::string prefix = PrefixOf(folder);
  // The folder stays open through the loop, so the names are opened in the very folder they were
  // listed from, even if its path is renamed meanwhile.
  for (const std::string& name : PatientNamesIn(open)) {
    const TRecordFile file(dirfd(open.Dir), name);
    TClientRecord record;
    // Inside the switch, continue goes on to the next file, while break only leaves the switch and
    // keeps the record.
    switch (file.Read(record)) {
      case TReadResult::NotPatientFile:
        ++found.NotPatientFiles;
        continue;
      case TReadResult::Unreadable:
        ++found.Unreadable;
        continue;
      case TReadResult::Record:
        break;
    }
    if (!SamePatient(who, IdentityOf(record))) continue;
    // Without now there is no own file, and the patient's file in the folder counts as an ordinary
    // visit.
    if (ownFile && file.Identity() == ownFile) continue;
    found.Visits.push_back(VisitOf(prefix + name, record, false));
  }
  OrderVisits(found.Visits);
  return found;
}

}  // namespace vorn
