// vorn-cli's options: one table per command, from which the arguments are
// parsed and each help's Options section is written. The manual page and the
// bash completion name them again, and a test holds those to this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct CliOption {
  std::string_view Name;       // "--output"
  std::string_view Short;      // "-o", or empty
  std::string_view ValueName;  // "FILE" in the help; empty for an option that takes no value
  std::string_view Needs;      // the value in words, for the message when it is missing: "a file"
  std::string_view Help;       // the help's lines, '\n' between them
  std::string_view Alias;      // another spelling that is taken, shown nowhere ("--anonymize")
};

struct CliCommand {
  std::string_view Name;
  std::span<const CliOption> Options;
};

// Every command that takes options, in the order of the general usage; "help"
// takes none. Each also takes the common options.
std::span<const CliCommand> CliCommands();
const CliCommand* FindCliCommand(std::string_view name);

// -h and --help, which every command takes, and "--", after which every
// argument is an operand.
std::span<const CliOption> CommonCliOptions();

// A usage error: vorn-cli ends with status 2.
struct CliUsageError {
  std::string Message;
};

// A command's arguments, read from left to right: options with their values
// ("--output FILE" or "--output=FILE"), operands, "--" and, before it, a help
// request, which ends the reading. Throws CliUsageError.
class CliArguments {
 public:
  CliArguments(const CliCommand& command, std::span<char* const> args);

  bool HelpAsked() const { return Help; }
  const std::vector<std::string>& Operands() const { return OperandList; }
  // By the option's Name, of the command's table or the common one ("--help");
  // a name in neither is a fault of the program and throws std::logic_error.
  bool Has(std::string_view name) const;
  std::optional<std::string> Value(std::string_view name) const;  // the last one given
  std::vector<std::string> Values(std::string_view name) const;   // all, in the order given

 private:
  const CliOption* Find(std::string_view given) const;
  void Take(const std::string& arg, std::span<char* const> args, std::size_t& i);
  const CliOption& Known(std::string_view name) const;

  const CliCommand& Command;
  std::vector<std::pair<const CliOption*, std::string>> Given;
  std::vector<std::string> OperandList;
  bool Help = false;
};

// The "Options:" section of a command's help, the common options last.
std::string CliOptionsHelp(const CliCommand& command);

}  // namespace vorn
