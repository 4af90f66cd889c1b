/*
 * Turns a command line into options and operands by looking arguments up in constant tables, and
 * writes the help from the same rows. The constructor walks the arguments and hands each option to
 * Take, which stores a pointer to its row together with the value. Has, Value and Values later
 * find the row by name and compare those pointers, so short forms and aliases need no further
 * handling. Unknown options and missing values throw during parsing; a wrong name in a later query
 * throws as a program error.
 */
#include "cli/Options.h"

#include <algorithm>
#include <stdexcept>

namespace vorn {

namespace {

// Rows are filled by position, in the order of CliOption's fields. An empty third field, the
// value's name, makes Take refuse a value, so an option that takes one must fill it.
constexpr CliOption ScoreOptionTable[] = {
    {"--stored", "", "", "", "print the scores as the file stores them, without scoring", ""},
    {"--identify", "", "", "", "add the columns last_name, first_name, mi, id and birth_date", ""},
    {"--anonymise", "", "", "",
     "put a pseudonym in the file column in place of the file's\n"
     "name, for sharing scores outside the clinic: HMAC-SHA256 of\n"
     "the file's name (without its folder) under the key, as 64 hex\n"
     "digits; the same key gives the same pseudonym in every run.\n"
     "Needs --key-file; not with --identify",
     "--anonymize"},
    {"--key-file", "", "KEY", "a file",
     "the file whose bytes are the key; keep it secret, for\n"
     "example: head -c 32 /dev/urandom > KEY",
     ""},
    {"--verbatim", "", "", "",
     "print every text exactly as stored (see below); the output\n"
     "is then for programs to read, not for opening in a spreadsheet",
     ""},
};

constexpr CliOption UndumpOptionTable[] = {
    {"--output", "-o", "FILE", "a file", "the patient file to write (an existing one is replaced)", ""},
};

constexpr CliOption ReportOptionTable[] = {
    {"--compare", "", "FILE", "a file",
     "set another patient's file beside this one, as Import\n"
     "does (up to three; a fourth replaces the first)",
     ""},
    {"--output", "-o", "OUT.pdf", "a file", "the PDF file to write", ""},
    {"--copies", "", "N", "a number", "pages of the report in the file, 1 to 999 (default 1)", ""},
    {"--page-size", "", "SIZE", "a4 or letter",
     "a4 or letter, in any case (default: from the system's\n"
     "locale)",
     ""},
    {"--landscape", "", "", "", "turn the page; the layout keeps its proportions", ""},
    {"--high-contrast", "", "", "",
     "the charts' high-contrast look, as the window's View menu\n"
     "sets it",
     ""},
};

constexpr CliOption VisitsOptionTable[] = {
    {"--folder", "", "DIR", "a folder", "look for the other visits in DIR (default: FILE's folder)", ""},
    {"--pdf", "", "OUT.pdf", "a file",
     "write the visits page as a PDF, as the window prints it, in\n"
     "place of the CSV",
     ""},
};

constexpr CliOption AuditOptionTable[] = {
    {"--recursive", "", "", "", "also the patient files in the folders' subfolders, and\nin theirs", ""},
    {"--json", "", "", "", "print one JSON object in place of the table", ""},
    {"--output", "-o", "AUDIT.pdf", "a file", "also write the audit as a one-page PDF", ""},
};

constexpr CliOption FhirOptionTable[] = {
    {"--output", "-o", "OUT.json", "a file",
     "the file to write the bundle to, as VORN saves (default:\n"
     "standard output); never a patient file",
     ""},
    {"--anonymise", "", "", "",
     "each patient is only the pseudonym that score --anonymise\n"
     "gives the file under the same key: no name, ID# or birth\n"
     "date. Needs --key-file",
     "--anonymize"},
    {"--key-file", "", "KEY", "a file", "the file whose bytes are the key, as for score", ""},
};

// The "--" row serves the help and Known; the constructor acts on the argument itself, and Find
// passes over the row.
constexpr CliOption CommonOptionTable[] = {
    {"--", "", "", "", "every argument after it is a file", ""},
    {"--help", "-h", "", "", "show this help", ""},
};

constexpr CliCommand CommandTable[] = {
    {"score", ScoreOptionTable},
    {"dump", {}},
    {"undump", UndumpOptionTable},
    {"report", ReportOptionTable},
    {"visits", VisitsOptionTable},
    {"audit", AuditOptionTable},
    {"sample", {}},
    {"fhir", FhirOptionTable},
};

bool Names(const CliOption& option, std::string_view given) {
  return given == option.Name || (!option.Short.empty() && given == option.Short) ||
         (!option.Alias.empty() && given == option.Alias);
}

// "-o, --output FILE", as the help shows an option.
std::string Label(const CliOption& option) {
  std::string label = option.Short.empty() ? "" : std::string(option.Short) + ", ";
  label += option.Name;
  if (!option.ValueName.empty()) label += " " + std::string(option.ValueName);
  return label;
}

}  // namespace

std::span<const CliCommand> CliCommands() {
  return CommandTable;
}

const CliCommand* FindCliCommand(std::string_view name) {
  for (const CliCommand& command : CommandTable)
    if (command.Name == name) return &command;
  return nullptr;
}

std::span<const CliOption> CommonCliOptions() {
  return CommonOptionTable;
}

// Command is kept as a reference, so the caller's command must outlive this object. The loop stops
// once Take sets Help: a mistake after --help is not reported, while one before it still throws.
CliArguments::CliArguments(const CliCommand& command, std::span<char* const> args) : Command(command) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && !Help; ++i) {
    const std::string arg = args[i];
    // An empty argument and a lone "-" are operands, and after "--" so is everything else, even a
    // name that starts with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-')
      OperandList.push_back(arg);
    else if (arg == "--")
      optionsEnded = true;
    else
      Take(arg, args, i);
  }
}

// One option at args[i], and its value: behind '=' in the same argument, or
// the next argument.
void CliArguments::Take(const std::string& arg, std::span<char* const> args, std::size_t& i) {
  // Only long options are split at '='. "-o=x" is looked up whole and refused as unknown; its
  // value has to be the next argument.
  const std::size_t equals = arg.starts_with("--") ? arg.find('=', 2) : std::string::npos;
  // In "--=x" no name stands before the '=', so the argument is looked up whole. "--output=a=b"
  // splits at index 8 and keeps "a=b" as the value.
  const bool joined = equals != std::string::npos && equals > 2;
  const std::string name = joined ? arg.substr(0, equals) : arg;
  const CliOption* option = Find(name);
  if (!option) throw CliUsageError{"unknown option " + name};
  if (option->ValueName.empty()) {
    if (joined) throw CliUsageError{name + " takes no value"};
    if (option->Name == "--help") Help = true;
    Given.emplace_back(option, "");
  } else if (joined) {
    Given.emplace_back(option, arg.substr(equals + 1));
  } else {
    // The next argument is the value even when it starts with a dash. Advancing i, the
    // constructor's own counter, keeps the loop from reading it again as an operand.
    if (i + 1 >= args.size()) throw CliUsageError{arg + " needs " + std::string(option->Needs)};
    Given.emplace_back(option, args[++i]);
  }
}

const CliOption* CliArguments::Find(std::string_view given) const {
  for (const CliOption& option : Command.Options)
    if (Names(option, given)) return &option;
  for (const CliOption& option : CommonOptionTable)
    if (option.Name != "--" && Names(option, given)) return &option;
  return nullptr;
}

// Matches the full Name, not the short form or alias. It returns the row itself, because the
// queries compare its address with those stored in Given.
const CliOption& CliArguments::Known(std::string_view name) const {
  for (const CliOption& option : Command.Options)
    if (option.Name == name) return option;
  for (const CliOption& option : CommonOptionTable)
    if (option.Name == name) return option;
  throw std::logic_error(std::string(Command.Name) + " has no option " + std::string(name));
}

bool CliArguments::Has(std::string_view name) const {
  const CliOption* option = &Known(name);
  return std::any_of(Given.begin(), Given.end(), [&](const auto& given) { return given.first == option; });
}

// nullopt means not given, while an empty string can come from "--output=" or from an option that
// takes no value.
std::optional<std::string> CliArguments::Value(std::string_view name) const {
  std::vector<std::string> values = Values(name);
  if (values.empty()) return std::nullopt;
  return values.back();
}

std::vector<std::string> CliArguments::Values(std::string_view name) const {
  const CliOption* option = &Known(name);
  std::vector<std::string> values;
  for (const auto& [given, value] : Given)
    if (given == option) values.push_back(value);
  return values;
}

// Each option's label, then its help lines in one column, two spaces right of
// the longest label.
std::string CliOptionsHelp(const CliCommand& command) {
  std::vector<const CliOption*> options;
  for (const CliOption& option : command.Options) options.push_back(&option);
  for (const CliOption& option : CommonOptionTable) options.push_back(&option);
  std::size_t column = 0;
  for (const CliOption* option : options) column = std::max(column, Label(*option).size());
  // Two spaces of indent and two of gap. For undump the longest label is "-o, --output FILE" with
  // 17 characters, so the help text starts after 21.
  column += 4;

  std::string help = "Options:\n";
  for (const CliOption* option : options) {
    std::string line = "  " + Label(*option);
    // The step runs before the test, so after the last line start wraps to 0 and is not used
    // again. An empty Help still gives one line with the label.
    for (std::size_t start = 0, end = 0; end != std::string_view::npos; start = end + 1) {
      end = option->Help.find('\n', start);
      line.resize(column, ' ');
      help += line;
      help += option->Help.substr(start, end == std::string_view::npos ? end : end - start);
      help += '\n';
      line.clear();
    }
  }
  return help;
}

}  // namespace vorn
