// Runs the real vorn-cli as a separate process, as a shell would, with its
// output and messages caught in files of the test's folder.
//
// It runs with no display (the command-line tool must never need one) and at
// a moment fixed by SOURCE_DATE_EPOCH, so that nothing it prints depends on
// the day the tests run. A vorn-cli that ends on a signal fails the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace vorn::test {

struct CliResult {
  int Exit;
  std::string Out, Err;
};

// 2026-03-05 12:00:00 UTC: noon, so that the date is the same in every time
// zone a clinic may be in.
inline constexpr const char* CliFixedEpoch = "1772712000";

// vorn-cli ends with 0, 1 or 2 by itself; a signal shows as the shell's
// 128 + N, or as the signal itself when the shell ran it in its own place.
inline int CliExitCode(int status) {
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "vorn-cli ended on signal " << WTERMSIG(status);
    return 128 + WTERMSIG(status);
  }
  const int code = WEXITSTATUS(status);
  if (code >= 128) ADD_FAILURE() << "vorn-cli ended on signal " << code - 128;
  return code;
}

// An empty locale leaves the test's own; any other sets LC_ALL to it.
inline CliResult RunCli(const TempDir& dir, const std::string& args, const std::string& locale = {},
                        const std::string& environment = {}) {
  const std::string out = dir.File("cli-stdout"), err = dir.File("cli-stderr");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  command += " SOURCE_DATE_EPOCH=" + std::string(CliFixedEpoch);
  if (!locale.empty()) command += " LC_ALL=" + locale;
  if (!environment.empty()) command += " " + environment;
  command += " '" VORN_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "'";
  return {CliExitCode(std::system(command.c_str())), ReadBytes(out), ReadBytes(err)};
}

// The lines of a command's output, each without its line feed.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The fields of a CSV line that has no quoted field.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t end; (end = line.find(',', start)) != std::string::npos; start = end + 1)
    fields.push_back(line.substr(start, end - start));
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace vorn::test
