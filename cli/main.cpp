// vorn-cli: scores, shows, rebuilds and reports patient files without opening a window.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Audit.h"
#include "cli/AuditPdf.h"
#include "cli/Commands.h"
#include "cli/Fhir.h"
#include "cli/Help.h"
#include "cli/Options.h"
#include "cli/ReportCommand.h"
#include "cli/Samples.h"
#include "cli/VisitsPdf.h"
#include "core/Clock.h"

namespace {

using vorn::CliUsageError;

// The command's arguments after its name, read by its table of options.
vorn::CliArguments Arguments(const char* command, int argc, char** argv) {
  // Run has found the command in argv[1] by now, so argc is at least 2. FindCliCommand's result is
  // dereferenced unchecked: a name passed here must be in its table. For "dump a.VRN" argc is 3
  // and the span holds the one argument after the name.
  return vorn::CliArguments(*vorn::FindCliCommand(command), std::span<char* const>(argv + 2, argv + argc));
}

// The text is dereferenced unchecked, so `command` must have one; HelpCommand makes sure of that
// for a name typed by the user.
int Help(const std::string& command) {
  std::fputs(vorn::CommandHelp(command)->c_str(), stdout);
  return 0;
}

int Score(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("score", argc, argv);
  if (args.HelpAsked()) return Help("score");
  vorn::ScoreOptions options;
  options.Stored = args.Has("--stored");
  options.Identify = args.Has("--identify");
  options.Verbatim = args.Has("--verbatim");
  options.KeyFile = args.Value("--key-file");
  const bool anonymise = args.Has("--anonymise");
  const std::vector<std::string>& files = args.Operands();
  if (anonymise && options.Identify) throw CliUsageError{"--anonymise hides who the files are; --identify shows it"};
  // Two truth values that differ mean one option came without the other; both or neither passes.
  if (anonymise != options.KeyFile.has_value()) throw CliUsageError{"--anonymise and --key-file go together"};
  if (files.empty()) throw CliUsageError{"score needs at least one file"};
  // Static because stdout goes on using the buffer after this function has returned, up to the
  // flush in FinishOutput and the exit. setvbuf has to come before the first output to the stream,
  // so nothing may be printed above it on this path. With 65536 bytes, fully buffered, the output
  // goes out in large writes, on a terminal too.
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return vorn::RunScore(options, files, stdout, stderr);
}

int Dump(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("dump", argc, argv);
  if (args.HelpAsked()) return Help("dump");
  if (args.Operands().size() != 1) throw CliUsageError{"dump takes exactly one file"};
  return vorn::RunDump(args.Operands()[0], stdout, stderr);
}

int Undump(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("undump", argc, argv);
  if (args.HelpAsked()) return Help("undump");
  const std::string output = args.Value("--output").value_or("");
  if (args.Operands().size() != 1) throw CliUsageError{"undump takes exactly one dump (- for standard input)"};
  if (output.empty()) throw CliUsageError{"undump needs -o FILE"};
  return vorn::RunUndump(args.Operands()[0], output, stderr);
}

// "a4" or "letter" in any case, as the report command names them.
std::string PageSizeName(const std::string& size) {
  // The spelling returned matters: ReportPageSize compares with exactly "Letter" and takes A4 for
  // every other name.
  if (strcasecmp(size.c_str(), "a4") == 0) return "A4";
  if (strcasecmp(size.c_str(), "letter") == 0) return "Letter";
  throw CliUsageError{"--page-size is a4 or letter"};
}

// The reproducible-builds convention: unset or empty, the clock decides.
std::optional<std::int64_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value) return std::nullopt;
  // A value that is set but does not parse ends the command instead of falling back to the clock,
  // so a typing error cannot pass for a reproducible run.
  if (const std::optional<std::int64_t> epoch = vorn::ParseSourceDateEpoch(value)) return epoch;
  throw CliUsageError{"SOURCE_DATE_EPOCH is a number of seconds since 1970-01-01 00:00 UTC"};
}

int Copies(const std::string& count) {
  const std::optional<std::int64_t> copies = vorn::ParseWholeNumber(count, 999);
  if (!copies || *copies < 1) throw CliUsageError{"--copies needs a number from 1 to 999"};
  return static_cast<int>(*copies);
}

int Report(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("report", argc, argv);
  if (args.HelpAsked()) return Help("report");
  vorn::ReportOptions options;
  options.Compare = args.Values("--compare");
  options.Output = args.Value("--output").value_or("");
  if (const std::optional<std::string> copies = args.Value("--copies")) options.Copies = Copies(*copies);
  if (const std::optional<std::string> size = args.Value("--page-size")) options.PageSize = PageSizeName(*size);
  options.Landscape = args.Has("--landscape");
  options.HighContrast = args.Has("--high-contrast");
  if (args.Operands().size() != 1) throw CliUsageError{"report takes exactly one patient file"};
  if (options.Output.empty()) throw CliUsageError{"report needs -o OUT.pdf"};
  options.File = args.Operands()[0];
  options.Now = SourceDateEpoch();
  return vorn::RunReport(options, stderr);
}

// An option's value that is there but empty names nothing: `complaint` says so.
std::optional<std::string> NonEmptyValue(const vorn::CliArguments& args, const char* option, const char* complaint) {
  std::optional<std::string> value = args.Value(option);
  // Only a value that was given is checked; a missing option passes through as nullopt, so that
  // the caller can choose its default.
  if (value && value->empty()) throw CliUsageError{complaint};
  return value;
}

// With --pdf the page is the output, as report's PDF is, and standard output
// stays empty; without it the CSV is.
int Visits(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("visits", argc, argv);
  if (args.HelpAsked()) return Help("visits");
  const std::optional<std::string> folder = NonEmptyValue(args, "--folder", "--folder needs a folder");
  const std::optional<std::string> pdf = NonEmptyValue(args, "--pdf", "--pdf needs a file");
  if (args.Operands().size() != 1) throw CliUsageError{"visits takes exactly one patient file"};
  const std::string& file = args.Operands()[0];
  const std::string where = folder.value_or(vorn::FolderOf(file));
  // SOURCE_DATE_EPOCH is read only for the PDF, so a malformed one does not stop the CSV.
  if (pdf) return vorn::RunVisitsPdf({file, where, *pdf, SourceDateEpoch()}, stderr);
  return vorn::RunVisits({file, where}, stdout, stderr);
}

int Sample(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("sample", argc, argv);
  if (args.HelpAsked()) return Help("sample");
  if (args.Operands().size() != 1) throw CliUsageError{"sample takes exactly one folder"};
  return vorn::RunSample(args.Operands()[0], stdout, stderr);
}

int Audit(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("audit", argc, argv);
  if (args.HelpAsked()) return Help("audit");
  vorn::TAuditOptions options;
  options.Folders = args.Operands();
  options.Recursive = args.Has("--recursive");
  options.Json = args.Has("--json");
  if (options.Folders.empty()) throw CliUsageError{"audit needs at least one folder"};
  vorn::TAuditPdfWriter pdf;
  if (const std::optional<std::string> output = NonEmptyValue(args, "--output", "-o needs a file")) {
    // Refused before a single file is read: a clinic's folders take a while.
    if (const std::optional<std::string> refusal = vorn::AuditPdfRefusal(*output)) {
      std::fprintf(stderr, "vorn-cli: %s\n", refusal->c_str());
      // Returned rather than thrown: Run would add the usage lines to a CliUsageError, and the
      // command line itself was well formed.
      return 2;
    }
    const vorn::TAuditPdfOptions pdfOptions{*output, SourceDateEpoch()};
    // Captured by value, since pdfOptions is gone at the end of this block and RunAudit gets the
    // writer after it.
    pdf = [pdfOptions](const vorn::TAudit& audit) { return vorn::WriteAuditPdf(audit, pdfOptions, stderr); };
  }
  return vorn::RunAudit(options, stdout, stderr, pdf);
}

int Fhir(int argc, char** argv) {
  const vorn::CliArguments args = Arguments("fhir", argc, argv);
  if (args.HelpAsked()) return Help("fhir");
  vorn::FhirOptions options;
  options.KeyFile = args.Value("--key-file");
  // Without -o the output is the empty string, which NonEmptyValue keeps a user from giving, so
  // empty can only mean that the option is absent.
  options.Output = NonEmptyValue(args, "--output", "-o needs a file").value_or("");
  if (args.Has("--anonymise") != options.KeyFile.has_value())
    throw CliUsageError{"--anonymise and --key-file go together"};
  if (args.Operands().empty()) throw CliUsageError{"fhir needs at least one file"};
  options.Timestamp = SourceDateEpoch();
  return vorn::RunFhir(options, args.Operands(), stdout, stderr);
}

int HelpCommand(int argc, char** argv) {
  if (argc == 2) {
    std::fputs(vorn::GeneralUsage, stdout);
    return 0;
  }
  // argc is tested first, so argv[2] is read only when there is exactly one name; Help may then
  // rely on its text being there.
  if (argc != 3 || !vorn::CommandHelp(argv[2])) throw CliUsageError{"help takes the name of one command"};
  return Help(argv[2]);
}

// The usage lines of the command's help, or of every command.
void PrintUsage(const std::string& command) {
  const std::optional<std::string> help = vorn::CommandHelp(command);
  if (!help || command == "help") {
    std::fputs(vorn::GeneralUsage, stderr);
    return;
  }
  const std::string& text = *help;
  // Only the part up to the first blank line is shown; in a text without one, find gives npos and
  // substr takes the whole text.
  std::fprintf(stderr, "%s\nTry 'vorn-cli help %s' for more.\n", text.substr(0, text.find("\n\n")).c_str(),
               command.c_str());
}

// Picks the handler by argv[1] and turns a CliUsageError thrown on the way, by a handler or by the
// checks here, into a message, the usage and exit code 2. Exceptions of other types pass through.
int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    // The 2 makes HelpCommand see no further arguments, so "--help score" prints the general
    // usage.
    if (command == "--help" || command == "-h") return HelpCommand(2, argv);
    if (command == "--version") {
      std::printf("vorn-cli %s\n", VORN_VERSION);
      return 0;
    }
    static const std::map<std::string, int (*)(int, char**)> Commands = {
        {"score", Score}, {"dump", Dump},     {"undump", Undump}, {"report", Report},   {"visits", Visits},
        {"audit", Audit}, {"sample", Sample}, {"fhir", Fhir},     {"help", HelpCommand}};
    auto found = Commands.find(command);
    // No command at all gives an empty message: the handler below then prints just the usage,
    // still with exit code 2.
    if (found == Commands.end()) throw CliUsageError{command.empty() ? "" : "unknown command " + command};
    return found->second(argc, argv);
  } catch (const CliUsageError& error) {
    if (!error.Message.empty()) std::fprintf(stderr, "vorn-cli: %s\n", error.Message.c_str());
    PrintUsage(command);
    return 2;
  }
}

// Output that could not be written (a full disk, a closed pipe) is a failure too.
int FinishOutput(int status) {
  // Both tests are needed: the flush catches what was still in the buffer, ferror a write that
  // failed earlier in the run and left its mark on the stream. Either replaces the status, so even
  // a 2 becomes 1.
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
