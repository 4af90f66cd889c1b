// vorn-cli: scores, shows, rebuilds and reports patient files without opening a window.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/ReportCommand.h"
#include "cli/Samples.h"
#include "core/Clock.h"

namespace {

// Thrown for a usage error: exit status 2.
struct UsageError {
  std::string Message;
};

// A command's arguments: options with and without a value, then files.
// "-h" or "--help" before "--" asks for the command's help.
class Arguments {
 public:
  using Flag = std::function<void()>;
  using Valued = std::function<void(const std::string&)>;

  void On(std::initializer_list<const char*> names, Flag flag) {
    for (const char* name : names) Flags[name] = flag;
  }
  void On(std::initializer_list<const char*> names, const char* valueName, Valued valued) {
    for (const char* name : names) Values[name] = {valueName, valued};
  }

  // Returns false when help was asked for.
  bool Parse(int argc, char** argv, std::vector<std::string>& files) {
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        files.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "-h" || arg == "--help") {
        return false;
      } else if (auto flag = Flags.find(arg); flag != Flags.end()) {
        flag->second();
      } else if (auto valued = Values.find(arg); valued != Values.end()) {
        if (i + 1 >= argc) throw UsageError{arg + " needs " + valued->second.first};
        valued->second.second(argv[++i]);
      } else {
        throw UsageError{"unknown option " + arg};
      }
    }
    return true;
  }

 private:
  std::map<std::string, Flag> Flags;
  std::map<std::string, std::pair<const char*, Valued>> Values;
};

int Help(const std::string& command) {
  std::fputs(vorn::CommandHelp(command), stdout);
  return 0;
}

int Score(int argc, char** argv) {
  vorn::ScoreOptions options;
  bool anonymise = false;
  Arguments args;
  args.On({"--stored"}, [&] { options.Stored = true; });
  args.On({"--identify"}, [&] { options.Identify = true; });
  args.On({"--verbatim"}, [&] { options.Verbatim = true; });
  args.On({"--anonymise", "--anonymize"}, [&] { anonymise = true; });
  args.On({"--key-file"}, "a file", [&](const std::string& file) { options.KeyFile = file; });
  std::vector<std::string> files;
  if (!args.Parse(argc, argv, files)) return Help("score");
  if (anonymise && options.Identify) throw UsageError{"--anonymise hides who the files are; --identify shows it"};
  if (anonymise != options.KeyFile.has_value()) throw UsageError{"--anonymise and --key-file go together"};
  if (files.empty()) throw UsageError{"score needs at least one file"};
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return vorn::RunScore(options, files, stdout, stderr);
}

int Dump(int argc, char** argv) {
  std::vector<std::string> files;
  if (!Arguments().Parse(argc, argv, files)) return Help("dump");
  if (files.size() != 1) throw UsageError{"dump takes exactly one file"};
  return vorn::RunDump(files[0], stdout, stderr);
}

int Undump(int argc, char** argv) {
  std::string output;
  Arguments args;
  args.On({"-o", "--output"}, "a file", [&](const std::string& file) { output = file; });
  std::vector<std::string> files;
  if (!args.Parse(argc, argv, files)) return Help("undump");
  if (files.size() != 1) throw UsageError{"undump takes exactly one dump (- for standard input)"};
  if (output.empty()) throw UsageError{"undump needs -o FILE"};
  return vorn::RunUndump(files[0], output, stderr);
}

// "a4" or "letter" in any case, as the report command names them.
std::string PageSizeName(const std::string& size) {
  if (strcasecmp(size.c_str(), "a4") == 0) return "A4";
  if (strcasecmp(size.c_str(), "letter") == 0) return "Letter";
  throw UsageError{"--page-size is a4 or letter"};
}

// The reproducible-builds convention: unset or empty, the clock decides.
std::optional<std::int64_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value) return std::nullopt;
  if (const std::optional<std::int64_t> epoch = vorn::ParseSourceDateEpoch(value)) return epoch;
  throw UsageError{"SOURCE_DATE_EPOCH is a number of seconds since 1970-01-01 00:00 UTC"};
}

int Report(int argc, char** argv) {
  vorn::ReportOptions options;
  Arguments args;
  args.On({"--compare"}, "a file", [&](const std::string& file) { options.Compare.push_back(file); });
  args.On({"-o", "--output"}, "a file", [&](const std::string& file) { options.Output = file; });
  args.On({"--copies"}, "a number", [&](const std::string& count) {
    char* end = nullptr;
    long copies = std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || copies < 1 || copies > 999)
      throw UsageError{"--copies needs a number from 1 to 999"};
    options.Copies = static_cast<int>(copies);
  });
  args.On({"--page-size"}, "a4 or letter", [&](const std::string& size) { options.PageSize = PageSizeName(size); });
  args.On({"--landscape"}, [&] { options.Landscape = true; });
  std::vector<std::string> files;
  if (!args.Parse(argc, argv, files)) return Help("report");
  if (files.size() != 1) throw UsageError{"report takes exactly one patient file"};
  if (options.Output.empty()) throw UsageError{"report needs -o OUT.pdf"};
  options.File = files[0];
  options.Now = SourceDateEpoch();
  return vorn::RunReport(options, stderr);
}

int Sample(int argc, char** argv) {
  std::vector<std::string> folders;
  if (!Arguments().Parse(argc, argv, folders)) return Help("sample");
  if (folders.size() != 1) throw UsageError{"sample takes exactly one folder"};
  return vorn::RunSample(folders[0], stdout, stderr);
}

int HelpCommand(int argc, char** argv) {
  if (argc == 2) {
    std::fputs(vorn::GeneralUsage, stdout);
    return 0;
  }
  if (argc != 3 || !vorn::CommandHelp(argv[2])) throw UsageError{"help takes the name of one command"};
  return Help(argv[2]);
}

// The usage lines of the command's help, or of every command.
void PrintUsage(const std::string& command) {
  const char* help = vorn::CommandHelp(command);
  if (!help || command == "help") {
    std::fputs(vorn::GeneralUsage, stderr);
    return;
  }
  std::string text = help;
  std::fprintf(stderr, "%s\nTry 'vorn-cli help %s' for more.\n", text.substr(0, text.find("\n\n")).c_str(),
               command.c_str());
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "--help" || command == "-h") return HelpCommand(2, argv);
    if (command == "--version") {
      std::printf("vorn-cli %s\n", VORN_VERSION);
      return 0;
    }
    static const std::map<std::string, int (*)(int, char**)> Commands = {{"score", Score},   {"dump", Dump},
                                                                         {"undump", Undump}, {"report", Report},
                                                                         {"sample", Sample}, {"help", HelpCommand}};
    auto found = Commands.find(command);
    if (found == Commands.end()) throw UsageError{command.empty() ? "" : "unknown command " + command};
    return found->second(argc, argv);
  } catch (const UsageError& error) {
    if (!error.Message.empty()) std::fprintf(stderr, "vorn-cli: %s\n", error.Message.c_str());
    PrintUsage(command);
    return 2;
  }
}

// Output that could not be written (a full disk, a closed pipe) is a failure too.
int FinishOutput(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vorn-cli: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return FinishOutput(Run(argc, argv));
}
