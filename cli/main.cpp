// vorn-cli: scores, shows and reports patient files without opening a window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ReportCommand.h"
#include "cli/Samples.h"

namespace {

constexpr const char* Usage =
    "Usage: vorn-cli score [--stored] [--identify] FILE...\n"
    "       vorn-cli dump FILE\n"
    "       vorn-cli report FILE [--compare FILE]... -o OUT.pdf [--copies N]\n"
    "                [--page-size A4|Letter] [--landscape]\n"
    "       vorn-cli sample FOLDER\n"
    "       vorn-cli --help | --version\n"
    "\n"
    "  score       write one CSV row of scores per patient file to standard output;\n"
    "              each file is scored afresh from its answers, as VORN shows it\n"
    "    --stored    print the scores as the file stores them, without scoring\n"
    "    --identify  add the columns last_name, first_name, mi and id\n"
    "  dump        print the whole record of one patient file as JSON\n"
    "  report      write the printed report of one patient file as a PDF, one page\n"
    "              per copy, as the print button prints it; needs no display\n"
    "    --compare FILE   set another patient's file beside this one, as Import\n"
    "                     does (up to three; a fourth replaces the first)\n"
    "    -o OUT.pdf       the PDF file to write\n"
    "    --copies N       pages of the report in the file (default 1)\n"
    "    --page-size      A4 or Letter (default: from the system's locale)\n"
    "    --landscape      turn the page; the layout keeps its proportions\n"
    "  sample      write four sample patient files into FOLDER (never overwriting)\n"
    "\n"
    "Exit status: 0 on success, 1 when a file could not be read or written, 2 on a usage error.\n";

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

int Report(int argc, char** argv) {
  vorn::ReportOptions options;
  std::vector<std::string> files;
  bool optionsEnded = false;
  // The option's value, or nullptr when it is missing.
  auto value = [&](int& i) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--compare") {
      const char* file = value(i);
      if (!file) return UsageError("--compare needs a file");
      options.Compare.push_back(file);
    } else if (arg == "-o" || arg == "--output") {
      const char* file = value(i);
      if (!file) return UsageError("-o needs a file");
      options.Output = file;
    } else if (arg == "--copies") {
      const char* count = value(i);
      char* end = nullptr;
      long copies = count ? std::strtol(count, &end, 10) : 0;
      if (!count || *count == '\0' || *end != '\0' || copies < 1 || copies > 999)
        return UsageError("--copies needs a number from 1 to 999");
      options.Copies = static_cast<int>(copies);
    } else if (arg == "--page-size") {
      const char* size = value(i);
      if (!size || (std::strcmp(size, "A4") != 0 && std::strcmp(size, "Letter") != 0))
        return UsageError("--page-size is A4 or Letter");
      options.PageSize = size;
    } else if (arg == "--landscape") {
      options.Landscape = true;
    } else {
      return UsageError(("unknown option " + arg).c_str());
    }
  }
  if (files.size() != 1) return UsageError("report takes exactly one patient file");
  if (options.Output.empty()) return UsageError("report needs -o OUT.pdf");
  options.File = files[0];
  return vorn::RunReport(options, stderr);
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
  if (command == "report") return Report(argc, argv);
  if (command == "sample") {
    if (argc != 3) return UsageError("sample takes exactly one folder");
    return vorn::RunSample(argv[2], stdout, stderr);
  }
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
