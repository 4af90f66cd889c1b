// vorn-cli sample: four made-up patients, scored, to try the program with.
#pragma once

#include <cstdio>
#include <string>

namespace vorn {

// Writes four sample patients into `folder` (for trying VORN out and for the
// README's pictures); never overwrites a file. Returns the exit code.
int RunSample(const std::string& folder, std::FILE* out, std::FILE* err);

}  // namespace vorn
