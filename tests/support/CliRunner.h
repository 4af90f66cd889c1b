// Runs the real vorn-cli as a separate process, as a shell would, with its
// output and messages caught in files of the test's folder.
//
// It runs with no display (the command-line tool must never need one) and on
// a calendar clock set to FixedDate by libfaketime, so that nothing it prints
// depends on the day the tests run. The library is preloaded directly rather
// than through the faketime wrapper, which would turn a crash into exit 1.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

namespace vorn::test {

struct CliResult {
  int Exit;
  std::string Out, Err;
};

// Noon, so that the date is the same in every time zone a clinic may be in.
inline constexpr const char* CliFixedTime = "2026-03-05 12:00:00";

// An empty locale leaves the test's own; any other sets LC_ALL to it.
inline CliResult RunCli(const TempDir& dir, const std::string& args, const std::string& locale = {}) {
  const std::string out = dir.File("cli-stdout"), err = dir.File("cli-stderr");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  command += " LD_PRELOAD='" VORN_FAKETIME_LIBRARY "' FAKETIME_DONT_FAKE_MONOTONIC=1";
  command += " FAKETIME='@" + std::string(CliFixedTime) + "'";
  if (!locale.empty()) command += " LC_ALL=" + locale;
  command += " '" VORN_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), ReadBytes(out), ReadBytes(err)};
}

}  // namespace vorn::test
