// The commands of vorn-cli that need no Qt (score, visits, dump and undump):
// each reads patient files through the core and writes to the streams it is
// given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClientRecord.h"

namespace vorn {

// The scores in block order, as the CSV columns and the JSON keys name them.
inline constexpr const char* ScoreKeys[ScoreBlockCount] = {"global", "bs", "sc", "nf", "pi"};

struct ScoreOptions {
  bool Stored = false;                 // print the blocks as the file stores them
  bool Identify = false;               // add the patient's names, ID and birth date
  bool Verbatim = false;               // texts exactly as stored, even those a spreadsheet would run
  std::optional<std::string> KeyFile;  // --anonymise: pseudonyms under the key in this file
};

struct VisitsOptions {
  std::string File;    // the patient, itself one of the visits
  std::string Folder;  // where the other visits are looked for ("" for the current folder)
};

// Reads one whole patient file, or says on `err` why it cannot (it cannot be
// read, or it is not a patient file's size).
std::optional<TClientRecord> ReadPatientFile(const std::string& file, std::FILE* err);
// Says on `err` that `file`, `size` bytes long, is not read as a patient file.
void SayNotAPatientFile(const std::string& file, std::uintmax_t size, std::FILE* err);

// The folder `file` is in, named as the path names it: "" for a bare name,
// so that the files found there are named as `score *.VRN` names them.
std::string FolderOf(const std::string& file);

// The HMAC-SHA256 of `bytes` under `key`, as 32 bytes.
std::string KeyedDigest(const std::string& key, std::string_view bytes);
// The pseudonym of `file` under `key` that score --anonymise writes: the
// HMAC-SHA256 of its name without its folder, as 64 hex digits.
std::string Pseudonym(const std::string& key, const std::string& file);
// The bytes of a key file, or says on `err` why they cannot be a key.
std::optional<std::string> ReadKey(const std::string& file, std::FILE* err);

// Each returns the exit code: 0, or 1 when a file could not be used.
int RunScore(const ScoreOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err);
// One CSV row per visit of the patient, scored and written as RunScore
// writes them, with each mean's change since the first visit.
int RunVisits(const VisitsOptions& options, std::FILE* out, std::FILE* err);
int RunDump(const std::string& file, std::FILE* out, std::FILE* err);
// Reads a dump ("-": standard input) and writes the patient file it describes;
// nothing is written when any part of the dump is wrong.
int RunUndump(const std::string& json, const std::string& output, std::FILE* err);

}  // namespace vorn
