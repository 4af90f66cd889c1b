// vorn-cli: scores and shows patient files without opening a window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace {

constexpr const char* Usage =
    "Usage: vorn-cli score [--stored] [--identify] FILE...\n"
    "       vorn-cli dump FILE\n"
    "       vorn-cli --help | --version\n"
    "\n"
    "  score       write one CSV row of scores per patient file to standard output;\n"
    "              each file is scored afresh from its answers, as VORN shows it\n"
    "    --stored    print the scores as the file stores them, without scoring\n"
    "    --identify  add the columns last_name, first_name, mi and id\n"
    "  dump        print the whole record of one patient file as JSON\n"
    "\n"
    "Exit status: 0 on success, 1 when a file could not be read, 2 on a usage error.\n";

int UsageError(const char* message) {
  if (message) std::fprintf(stderr, "vorn-cli: %s\n", message);
  std::fputs(Usage, stderr);
  return 2;
}

int Score(int argc, char** argv) {
  vorn::ScoreOptions options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--stored") {
      options.Stored = true;
    } else if (!optionsEnded && arg == "--identify") {
      options.Identify = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return UsageError(("unknown option " + arg).c_str());
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return UsageError("score needs at least one file");
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return vorn::RunScore(options, files, stdout, stderr);
}

// Output that could not be written (a full disk, a closed pipe) is a failure too.
int FinishOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vorn-cli: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

int Run(int argc, char** argv) {
  if (argc < 2) return UsageError(nullptr);
  std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("vorn-cli %s\n", VORN_VERSION);
    return 0;
  }
  if (command == "score") return Score(argc, argv);
  if (command == "dump") {
    if (argc != 3) return UsageError("dump takes exactly one file");
    return vorn::RunDump(argv[2], stdout, stderr);
  }
  return UsageError(("unknown command " + command).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  return FinishOutput(Run(argc, argv));
}
