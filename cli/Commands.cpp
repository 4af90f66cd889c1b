#include "cli/Commands.h"

#include <dirent.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>

#include "cli/Format.h"
#include "cli/RecordJson.h"
#include "core/AtomicFile.h"
#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "core/Visits.h"

namespace vorn {
namespace {

// A key longer than this is surely the wrong file.
constexpr std::size_t KeyFileLimit = 1 << 16;
// A dump is a few kilobytes; anything far larger is not one.
constexpr std::size_t DumpLimit = 1 << 20;

std::string ScoreHeader(const ScoreOptions& options) {
  std::string header = "file";
  if (options.Identify) header += ",last_name,first_name,mi,id,birth_date";
  header += ",test_date,omit_cost,hears_well";
  for (const char* block : ScoreKeys)
    for (const char* part : {"_mean", "_count", "_missing"}) header += std::string(",") + block + part;
  for (int item = 1; item <= ItemCount; ++item) header += ",item" + std::to_string(item);
  return header + "\n";
}

// A stored real that is not a finite number has no CSV number: an empty field.
std::string CsvReal(float value) {
  return std::isfinite(value) ? FormatReal(value) : "";
}

// A text from a file or the command line, as a CSV field.
std::string CsvText(const std::string& text, bool verbatim) {
  return CsvField(verbatim ? text : SpreadsheetSafe(text));
}

std::string ScoreRow(const std::string& fileColumn, const TClientRecord& r, const ScoreOptions& options) {
  auto text = [&options](const std::string& field) { return CsvText(field, options.Verbatim); };
  std::string row = text(fileColumn);
  auto add = [&row](const std::string& field) { row += "," + field; };
  if (options.Identify) {
    for (const std::string& field : {ReadTextFieldUtf8(r.LastName), ReadTextFieldUtf8(r.FirstName),
                                     ReadTextFieldUtf8(r.MI), ReadTextFieldUtf8(r.ID), ReadTextFieldUtf8(r.DOB)})
      add(text(field));
  }
  add(text(ReadTextFieldUtf8(r.TestDate)));
  add(std::to_string(r.OmitCostItem));
  add(std::to_string(r.HearsWell));
  for (const TScoreBlock& block : r.Scores) {
    add(CsvReal(block.Mean));
    add(std::to_string(block.Count));
    add(std::to_string(block.Missing));
  }
  for (float item : r.ItemScores) add(CsvReal(item));
  return row + "\n";
}

void Write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

std::string VisitsHeader() {
  std::string header = "file,test_date";
  for (const char* part : {"_mean", "_change"})
    for (const char* block : ScoreKeys) header += std::string(",") + block + part;
  return header + "\n";
}

// A block with no answered item has a mean of 0 that is no score, so there is
// no change to or from it.
std::string Change(const TScoreBlock& visit, const TScoreBlock& first) {
  if (visit.Count == 0 || first.Count == 0) return "";
  return FormatReal(visit.Mean - first.Mean);
}

// `first` is the first visit; both are scored.
std::string VisitRow(const TVisit& visit, const TVisit& first) {
  const TClientRecord& r = visit.Record;
  std::string row = CsvText(ValidUtf8(visit.File), false) + "," + CsvText(ReadTextFieldUtf8(r.TestDate), false);
  for (const TScoreBlock& block : r.Scores) row += "," + CsvReal(block.Mean);
  for (int block = 0; block < ScoreBlockCount; ++block)
    row += "," + Change(r.Scores[block], first.Record.Scores[block]);
  return row + "\n";
}

// How messages name the folder the visits are looked for in.
std::string FolderName(const std::string& folder) {
  return MessagePath(folder.empty() ? "." : folder);
}

// The visits are only those FindVisits could list; a folder it cannot open
// would look like a patient seen once.
bool CanListFolder(const std::string& folder, std::FILE* err) {
  if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
    closedir(dir);
    return true;
  }
  std::fprintf(err, "vorn-cli: %s: %s\n", FolderName(folder).c_str(), std::strerror(errno));
  return false;
}

// Files of another size are not patient files, and are no fault; a file that
// could not be read may be a visit that is missing from the rows.
int SaySkipped(const std::string& folder, const TFolderVisits& found, std::FILE* err) {
  const std::string name = FolderName(folder);
  if (const std::size_t n = found.NotPatientFiles)
    std::fprintf(err, "vorn-cli: %s: skipped %zu .VRN %s not a patient file's size (776 bytes)\n", name.c_str(), n,
                 n == 1 ? "file that is" : "files that are");
  if (const std::size_t n = found.Unreadable) {
    std::fprintf(err, "vorn-cli: %s: skipped %zu .VRN %s that could not be read\n", name.c_str(), n,
                 n == 1 ? "file" : "files");
    return 1;
  }
  return 0;
}

std::optional<std::string> ReadDump(const std::string& file, std::FILE* err) {
  try {
    std::string text;
    if (file == "-") {
      // Never more than one byte past the limit, whatever the pipe holds.
      text.resize(DumpLimit + 1);
      std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<std::size_t>(std::cin.gcount()));
      if (std::cin.bad()) throw EFileError(file, "cannot read standard input");
    } else {
      text = ReadFileStart(file, DumpLimit + 1);
    }
    if (text.size() > DumpLimit) throw EFileError(file, "longer than 1 MiB, too long for a dump of a patient file");
    return text;
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(file).c_str(), error.Reason.c_str());
    return std::nullopt;
  }
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string KeyedDigest(const std::string& key, std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
       bytes.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// Of the file's name without its folder, so that the same file gets the same
// pseudonym however it was named on the command line.
std::string Pseudonym(const std::string& key, const std::string& file) {
  return HexDigits(KeyedDigest(key, BaseName(file)));
}

std::optional<std::string> ReadKey(const std::string& file, std::FILE* err) {
  std::string key;
  try {
    key = ReadFileStart(file, KeyFileLimit + 1);
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: key file %s: %s\n", MessagePath(file).c_str(), error.Reason.c_str());
    return std::nullopt;
  }
  const char* problem = key.empty() ? "is empty" : key.size() > KeyFileLimit ? "is longer than 64 KiB" : nullptr;
  if (!problem) return key;
  std::fprintf(err, "vorn-cli: key file %s: %s\n", MessagePath(file).c_str(), problem);
  return std::nullopt;
}

void SayNotAPatientFile(const std::string& file, std::uintmax_t size, std::FILE* err) {
  std::fprintf(err, "vorn-cli: %s: the file %s, so it is not read as one\n", MessagePath(file).c_str(),
               RecordSizeMismatch(size).c_str());
}

std::optional<TClientRecord> ReadPatientFile(const std::string& file, std::FILE* err) {
  TClientRecord record{};
  try {
    std::uintmax_t size = 0;
    ReadRecordFile(file, record, &size);
    if (size != ClientRecordSize) {
      SayNotAPatientFile(file, size, err);
      return std::nullopt;
    }
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(file).c_str(), error.Reason.c_str());
    return std::nullopt;
  }
  return record;
}

int RunScore(const ScoreOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err) {
  std::optional<std::string> key;
  if (options.KeyFile && !(key = ReadKey(*options.KeyFile, err))) return 1;
  InitItemTable();
  Write(out, ScoreHeader(options));
  int status = 0;
  for (const std::string& file : files) {
    std::optional<TClientRecord> record = ReadPatientFile(file, err);
    if (!record) {
      status = 1;
      continue;
    }
    if (!options.Stored) ScoreRecord(*record);
    Write(out, ScoreRow(key ? Pseudonym(*key, file) : ValidUtf8(file), *record, options));
  }
  return status;
}

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : file.substr(0, slash);
}

int RunVisits(const VisitsOptions& options, std::FILE* out, std::FILE* err) {
  const std::optional<TClientRecord> patient = ReadPatientFile(options.File, err);
  if (!patient || !CanListFolder(options.Folder, err)) return 1;
  InitItemTable();
  TClientRecord scored = *patient;
  ScoreRecord(scored);
  const TFolderVisits found = FindVisits(scored, options.Folder, options.File);
  Write(out, VisitsHeader());
  for (const TVisit& visit : found.Visits) Write(out, VisitRow(visit, found.Visits.front()));
  return SaySkipped(options.Folder, found, err);
}

int RunDump(const std::string& file, std::FILE* out, std::FILE* err) {
  std::optional<TClientRecord> record = ReadPatientFile(file, err);
  if (!record) return 1;
  Write(out, RecordJson(*record));
  return 0;
}

int RunUndump(const std::string& json, const std::string& output, std::FILE* err) {
  std::optional<std::string> text = ReadDump(json, err);
  if (!text) return 1;
  TClientRecord record{};
  if (std::optional<RecordJsonError> error = RecordFromJson(*text, record)) {
    std::string subject = error->Key.empty() ? "the dump" : "\"" + error->Key + "\"";
    std::fprintf(err, "vorn-cli: %s: %s %s; nothing written\n", MessagePath(json).c_str(), subject.c_str(),
                 error->Message.c_str());
    return 1;
  }
  try {
    for (const std::string& warning : WriteRecordFile(output, record))
      std::fprintf(err, "vorn-cli: %s: written, but %s\n", MessagePath(output).c_str(), warning.c_str());
  } catch (const EFileError& error) {
    std::fprintf(err, "vorn-cli: %s: %s\n", MessagePath(output).c_str(), error.Reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vorn
