// vorn-cli's table of options: how arguments are read by it, and that the
// manual page and the bash completion name exactly the options it holds.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace vorn {
namespace {

// The arguments after the command's name, as main() receives them.
class Words {
 public:
  // Parse hands out Pointers, which point into the strings of Text. They are taken only after Text
  // has its final place, and nothing may add to or change Text afterwards.
  explicit Words(std::vector<std::string> words) : Text(std::move(words)) {
    for (std::string& word : Text) Pointers.push_back(word.data());
  }
  // The command must be one the table holds, since the result of the search is dereferenced
  // unchecked.
  CliArguments Parse(std::string_view command) const { return CliArguments(*FindCliCommand(command), Pointers); }

 private:
  std::vector<std::string> Text;
  std::vector<char*> Pointers;
};

TEST(CliArgumentsTest, ValuesComeBehindAnEqualsSignOrAsTheNextArgument) {
  const Words words({"--compare", "a.VRN", "--compare=b.VRN", "-o", "x.pdf", "--output=y=z.pdf",
                     "--copies=", "--landscape", "FILE", "-"});
  const CliArguments args = words.Parse("report");
  EXPECT_EQ(args.Values("--compare"), (std::vector<std::string>{"a.VRN", "b.VRN"}));
  // The later of two settings wins: "-o x.pdf" comes first, then "--output=y=z.pdf". That word is
  // split at its first equals sign only, so the value keeps the second one.
  EXPECT_EQ(args.Value("--output"), "y=z.pdf");
  // An option given with an empty value answers "", which differs from the nullopt of one never
  // given, as --page-size below.
  EXPECT_EQ(args.Value("--copies"), "");
  EXPECT_EQ(args.Value("--page-size"), std::nullopt);
  EXPECT_TRUE(args.Has("--landscape"));
  // FILE stands right behind --landscape and is still an operand, because a flag does not take the
  // next argument. A lone "-" is an operand too.
  EXPECT_EQ(args.Operands(), (std::vector<std::string>{"FILE", "-"}));
  EXPECT_FALSE(args.HelpAsked());
}

TEST(CliArgumentsTest, DoubleDashEndsTheOptionsAndHelpEndsTheReading) {
  // The Words object dies at the end of this statement, so the checks below also need a result
  // that does not point back into it.
  const CliArguments ended = Words({"--stored", "--", "--identify", "-h", "--x=y"}).Parse("score");
  EXPECT_TRUE(ended.Has("--stored"));
  EXPECT_FALSE(ended.Has("--identify"));
  EXPECT_FALSE(ended.HelpAsked());
  EXPECT_EQ(ended.Operands(), (std::vector<std::string>{"--identify", "-h", "--x=y"}));
  // Reading stops at -h. If it went on, --bogus would throw CliUsageError, as in the cases of the
  // next test.
  EXPECT_TRUE(Words({"x", "-h", "--bogus"}).Parse("dump").HelpAsked());
  EXPECT_TRUE(Words({"--help"}).Parse("sample").HelpAsked());
  // A second spelling is taken on the command line but recorded under the table's own name. Asking
  // by the second spelling is an error, as a later test checks.
  EXPECT_TRUE(Words({"--anonymize"}).Parse("score").Has("--anonymise"));
}

TEST(CliArgumentsTest, WhatNoTableTakesIsAUsageError) {
  const struct {
    const char* Command;
    std::vector<std::string> Args;
    // The message names an unknown long option without its value, so "--bogus=1" gives "--bogus".
    // "--=x" has no name before the sign and "-o=x.VRN" is a short option, so both are quoted
    // whole. A missing value is reported by the spelling that was typed, hence "-o needs a file".
    const char* Message;
  } cases[] = {
      {"score", {"--bogus", "x"}, "unknown option --bogus"},
      {"score", {"--bogus=1", "x"}, "unknown option --bogus"},
      {"score", {"--=x"}, "unknown option --=x"},
      {"undump", {"-o=x.VRN", "a.json"}, "unknown option -o=x.VRN"},
      {"dump", {"--output=x", "a.VRN"}, "unknown option --output"},
      {"score", {"--stored=1", "x"}, "--stored takes no value"},
      {"sample", {"--help=no"}, "--help takes no value"},
      {"report", {"a.VRN", "-o"}, "-o needs a file"},
      {"report", {"a.VRN", "--page-size"}, "--page-size needs a4 or letter"},
  };
  for (const auto& c : cases) {
    // Each case needs at least one argument, because the first one labels its failures.
    SCOPED_TRACE(c.Args[0]);
    try {
      Words(c.Args).Parse(c.Command);
      // Reached only when Parse returns without throwing. An exception of another type passes the
      // catch and gtest reports it as a failure.
      ADD_FAILURE() << "taken";
    } catch (const CliUsageError& error) {
      EXPECT_EQ(error.Message, c.Message);
    }
  }
}

TEST(CliArgumentsTest, AskingForANameOutsideTheTableIsAFaultOfTheProgram) {
  const CliArguments args = Words({}).Parse("score");
  // A name missing from the command's table throws instead of answering false, so a misspelt name
  // in the program cannot pass for an option the user left out.
  EXPECT_THROW(args.Has("--output"), std::logic_error);
  EXPECT_THROW(args.Value("--anonymize"), std::logic_error);
}

// The common options belong to every command's table.
TEST(CliArgumentsTest, TheCommonOptionsAnswerForEveryCommand) {
  EXPECT_FALSE(Words({}).Parse("dump").Has("--help"));
  const CliArguments asked = Words({"-h"}).Parse("dump");
  EXPECT_TRUE(asked.Has("--help"));
  // A flag that was given has the value "", not nullopt, even when it was typed in its short form.
  EXPECT_EQ(asked.Value("--help"), "");
}

std::string ReadSource(const std::string& path) {
  // VORN_SOURCE_DIR has to be a string literal, as it is joined to "/" by the compiler. A file
  // that does not open is recorded as a failure and the test goes on with empty text.
  std::ifstream in(VORN_SOURCE_DIR "/" + path);
  EXPECT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using Names = std::set<std::string>;

Names NamesOf(std::span<const CliOption> options) {
  Names names;
  for (const CliOption& option : options) {
    names.insert(std::string(option.Name));
    if (!option.Short.empty()) names.insert(std::string(option.Short));
  }
  return names;
}

// The options a line of the manual page names: "\-o" and "\-\-output" in
// `.BI \-o " FILE\fR, " \-\-output " FILE"`.
Names ManOptions(std::string line) {
  // Font changes such as \fR go first: in "\fB\-\-output" the B would otherwise stand directly
  // before the dashes and the pattern below would not see a name start.
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  Names names;
  // A name must follow a blank, quote, comma or the line's start, so the dash inside "page-size"
  // starts none. The lookahead leaves the separator unread, so that it can also introduce the next
  // name. The regex is a named variable because the iterator keeps a pointer to it.
  const std::regex option(R"((^|[\s",])(--?[a-z][a-z-]*|--)(?=$|[\s",]))");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it)
    names.insert((*it)[2]);
  return names;
}

// Per ".SS command" section of the manual page, each option's tag line (the
// line after .TP), by the option's names.
struct ManPage {
  std::map<std::string, std::map<std::string, std::string>> Sections;
  Names Common;  // what the OPTIONS section names
};

ManPage ReadManPage() {
  ManPage page;
  std::istringstream text(ReadSource("docs/man/vorn-cli.1"));
  std::string section, line, previous;
  bool common = false;
  // previous is updated in the loop header so that the continue below does not skip it.
  for (; std::getline(text, line); previous = line) {
    if (line.starts_with(".SH")) {
      section.clear();
      common = line == ".SH OPTIONS";
    }
    // The lookup creates the section even if no option follows, which is how "help" gets its empty
    // entry.
    if (line.starts_with(".SS ")) page.Sections[section = line.substr(4)];
    if (common) page.Common.merge(ManOptions(line));
    // Only the line right behind .TP counts, so an option merely mentioned in running text does
    // not pass as documented.
    if (section.empty() || previous != ".TP") continue;
    for (const std::string& name : ManOptions(line)) page.Sections[section][name] = line;
  }
  return page;
}

// Per command of the completion, the words of its options="..." list; and the
// words every command's list is completed with.
struct Completion {
  std::map<std::string, Names> Commands;
  Names Common;
  Names First;  // what completes the word after vorn-cli
};

Names SplitWords(const std::string& text) {
  std::istringstream in(text);
  Names words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

Completion ReadCompletion() {
  const std::string script = ReadSource("assets/bash-completion/vorn-cli");
  Completion completion;
  // Matches a branch such as `report) options="-o --output"`, giving the command and its words.
  // The raw string needs the delimiter "re" because the pattern itself contains `)"`.
  const std::regex list(R"re(\n\s*([a-z]+)\) options="([^"]*)")re");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), list); it != std::sregex_iterator(); ++it)
    completion.Commands[(*it)[1]] = SplitWords((*it)[2]);
  std::smatch match;
  // If a pattern finds nothing, its set stays empty and the comparison with the table shows it.
  if (std::regex_search(script, match, std::regex(R"re(compgen -W "\$options ([^"]*)")re")))
    completion.Common = SplitWords(match[1]);
  // COMP_CWORD is 1 while bash completes the first word after the command's name.
  const std::regex first(R"re(COMP_CWORD" -eq 1 \]; then\s+COMPREPLY=\(\$\(compgen -W "([^"]*)")re");
  if (std::regex_search(script, match, first)) completion.First = SplitWords(match[1]);
  return completion;
}

TEST(CliOptionsAgreeTest, TheManualPageNamesEachCommandsOptionsAndNoOther) {
  const ManPage page = ReadManPage();
  // The page has a section for help, though CliCommands() does not list it.
  Names sections{"help"};
  for (const CliCommand& command : CliCommands()) {
    SCOPED_TRACE(command.Name);
    const std::string name(command.Name);
    sections.insert(name);
    ASSERT_TRUE(page.Sections.contains(name)) << "no .SS " << name;
    const std::map<std::string, std::string>& lines = page.Sections.at(name);
    Names named;
    for (const auto& [option, line] : lines) named.insert(option);
    EXPECT_EQ(named, NamesOf(command.Options));
    // A value is shown in italics, by the name the help gives it.
    for (const CliOption& option : command.Options) {
      // A missing option was already reported by the comparison above; skipping it keeps at() from
      // throwing.
      if (!lines.contains(std::string(option.Name))) continue;
      const std::string& line = lines.at(std::string(option.Name));
      // .BI alternates bold and italic, so it belongs on exactly those options that take a value.
      EXPECT_EQ(line.starts_with(".BI "), !option.ValueName.empty()) << line;
      if (!option.ValueName.empty()) {
        EXPECT_NE(line.find(" " + std::string(option.ValueName)), line.npos) << line;
      }
    }
  }
  Names pages;
  for (const auto& [section, lines] : page.Sections) pages.insert(section);
  EXPECT_EQ(pages, sections);
  EXPECT_TRUE(page.Sections.at("help").empty());
  Names common = NamesOf(CommonCliOptions());
  common.insert("--version");
  EXPECT_EQ(page.Common, common);
}

TEST(CliOptionsAgreeTest, TheCompletionOffersEachCommandsOptionsAndNoOther) {
  const Completion completion = ReadCompletion();
  Names commands{"help"};
  for (const CliCommand& command : CliCommands()) {
    SCOPED_TRACE(command.Name);
    commands.insert(std::string(command.Name));
    ASSERT_TRUE(completion.Commands.contains(std::string(command.Name)));
    EXPECT_EQ(completion.Commands.at(std::string(command.Name)), NamesOf(command.Options));
  }
  Names listed;
  for (const auto& [command, options] : completion.Commands) listed.insert(command);
  // help has no options list in the script, so it is left out here and put back for the check of
  // the first word.
  commands.erase("help");
  EXPECT_EQ(listed, commands);
  EXPECT_EQ(completion.Common, NamesOf(CommonCliOptions()));
  commands.insert({"help", "--help", "--version"});
  EXPECT_EQ(completion.First, commands);
}

}  // namespace
}  // namespace vorn
