#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/ClientRecord.h"

namespace vorn {

struct ScoreOptions {
  bool Stored = false;    // print the blocks as the file stores them
  bool Identify = false;  // add the patient's names and ID
};

// Reads one whole patient file, or says on `err` why it cannot (it cannot be
// read, or it is shorter than a patient file).
std::optional<TClientRecord> ReadPatientFile(const std::string& file, std::FILE* err);

// Each returns the exit code: 0, or 1 when a file could not be used.
int RunScore(const ScoreOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err);
int RunDump(const std::string& file, std::FILE* out, std::FILE* err);

}  // namespace vorn
