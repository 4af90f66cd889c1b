#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

struct ScoreOptions {
  bool Stored = false;    // print the blocks as the file stores them
  bool Identify = false;  // add the patient's names and ID
};

// Each returns the exit code: 0, or 1 when a file could not be used.
int RunScore(const ScoreOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err);
int RunDump(const std::string& file, std::FILE* out, std::FILE* err);

}  // namespace vorn
