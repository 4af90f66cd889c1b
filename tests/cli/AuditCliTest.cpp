// vorn-cli audit end to end: the real binary on a small clinic whose numbers
// are worked out by hand below, and the progress line on its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <variant>

#include "cli/Audit.h"
#include "cli/Json.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "tests/support/CliRunner.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::CliResult;
using test::TempDir;

// The value every item of a subscale scores; 0 leaves its items unanswered.
struct TValues {
  // Values run from 1 to 7, as the answers A to G do. The rows of Clinic give the four numbers by
  // position, in the order BS, NF, SC, PI.
  int Bs, Nf, Sc, Pi;
};

// Answers whose scored values are `values`, reversed items turned round.
std::string Answers(TValues values) {
  std::string answers(ItemCount, ' ');
  for (int item = 1; item <= ItemCount; ++item) {
    const std::string& subscale = ItemTable[item - 1].Subscale;
    const int v = subscale == "BS"   ? values.Bs
                  : subscale == "NF" ? values.Nf
                  : subscale == "SC" ? values.Sc
                                     : values.Pi;
    // A value of 3 gives 'A' - 1 + 3 = 'C' on a plain item; on a reversed one 8 - 3 = 5 gives 'E',
    // which scoring turns back into 3. Only values from 1 to 7 stay within A to G.
    if (v != 0) answers[item - 1] = static_cast<char>('A' - 1 + (IsReversedItem(item) ? 8 - v : v));
  }
  return answers;
}

struct TPatientFile {
  const char* Name;
  const char* Id;
  const char* LastName;
  const char* TestDate;
  TValues Values;
  int OmitCost = 0;
  const char* Changed = "";  // answers put over those of Values; '.' keeps one
};

// Four patients in eight .VRN files:
//  - Harlow H-77, seen twice, and once more without ID# and without a readable
//    date (joined by name and birth date; the latest stays the 2025 visit);
//  - Ostrova, the cost item left out: SC 6 lies within that band (4.0 to 6.5)
//    and above the other (to 5.7); global 60/14;
//  - Quayle, no ID#: BS 19/5 = 3.8 on the band's lower end, no NF answered,
//    SC 4.0 on its lower end, PI 7 above; global 52/11;
//  - Ferris, in a subfolder, seen twice without a readable date: the latest is
//    the last by file name, all 2 (under a lower-case extension), and there
//    is no change without two dated visits;
// and a file that is not a patient file.
const TPatientFile Clinic[] = {
    {"Harlow-2024.VRN", "H-77", "Harlow", "03/01/2024", {4, 4, 4, 4}},
    {"Harlow-2025.VRN", "h-77 ", "Harlow", "3.1.2025", {6, 3, 5, 5}},
    {"Harlow-undated.VRN", "", "Harlow", "soon", {7, 7, 7, 7}},
    {"Ostrova.VRN", "O-12", "Ostrova", "06/01/2025", {4, 3, 6, 5}, 1},
    {"Quayle.VRN", "", "Quayle", "05/05/2025", {4, 0, 4, 7}, 0, "C........ "},
    {"sub/ferris-b.VRN", "F-3", "Ferris", "July", {3, 3, 3, 3}},
    {"sub/ferris.vrn", "F-3", "Ferris", "07/2025", {2, 2, 2, 2}},
};
const char* const Identifying[] = {"Harlow", "Ostrova", "Quayle", "Ferris", "ferris",   "H-77",
                                   "O-12",   "Quentin", "Notes",  "sub/",   "vorn-test"};

// Writes the clinic anew for each test, as GoogleTest makes a new fixture object each time, so a
// test may add, lock or overwrite files without changing another's numbers.
class AuditCliTest : public ::testing::Test {
 protected:
  // The item table must be filled before the first call of Answers, which looks up each item's
  // subscale in it, and sub must exist before its two files are written.
  void SetUp() override {
    InitItemTable();
    std::filesystem::create_directory(Dir.File("sub"));
    for (const TPatientFile& file : Clinic) {
      TClientRecord r;
      NewRecord(r);
      WriteTextField(r.ID, file.Id);
      WriteTextField(r.LastName, file.LastName);
      WriteTextField(r.FirstName, "Quentin");
      WriteTextField(r.DOB, "01/02/1950");
      WriteTextField(r.TestDate, file.TestDate);
      std::string answers = Answers(file.Values);
      // For Quayle, "C........ " sets item 1 to C, keeps items 2 to 9 and blanks item 10. Both
      // changed items are BS, which leaves 3 + 4 * 4 = 19 over five answers. Items past the end of
      // the string keep their letters.
      for (std::size_t i = 0; file.Changed[i]; ++i)
        if (file.Changed[i] != '.') answers[i] = file.Changed[i];
      std::memcpy(r.Responses, answers.data(), ItemCount);
      r.OmitCostItem = file.OmitCost;
      // Stored scores that are wrong: the audit scores afresh.
      for (TScoreBlock& block : r.Scores) block = {1, 0, 1, 1.0f};
      test::WriteBytes(Dir.File(file.Name), test::RecordBytes(r));
    }
    // The extension gets it counted and the length of 100 bytes gets it refused: seven patient
    // files and this one make 8 files, 1 refused.
    test::WriteBytes(Dir.File("Notes.VRN"), std::string(100, 'n'));
    test::WriteBytes(Dir.File("readme.txt"), "not a patient file, not counted");
  }

  CliResult Run(const std::string& args) { return test::RunCli(Dir, "audit " + args); }
  std::string Folder() const { return "'" + Dir.Path() + "'"; }

  TempDir Dir;
};

// The reference points into `object`, so the parsed document must be kept in a variable while it
// is used. A missing key fails the test without ending it, and the static empty value lets nested
// calls go on.
const JsonValue& Member(const JsonValue& object, const std::string& key) {
  for (const JsonMember& member : object.Members)
    if (member.Key == key) return member.Value;
  ADD_FAILURE() << "no key " << key;
  static const JsonValue none;
  return none;
}

// Keeps the document's order, so comparing with a list checks the order of the keys as well as
// their presence.
std::vector<std::string> Keys(const JsonValue& object) {
  std::vector<std::string> keys;
  for (const JsonMember& member : object.Members) keys.push_back(member.Key);
  return keys;
}

JsonValue Parsed(const std::string& text) {
  std::variant<JsonValue, JsonError> parsed = ParseJson(text);
  if (auto* error = std::get_if<JsonError>(&parsed)) {
    ADD_FAILURE() << error->Where << ": " << error->Message << "\n" << text;
    return {};
  }
  return std::get<JsonValue>(parsed);
}

// The kind is checked first because std::stod throws on a text that is no number. NAN equals
// nothing, so the caller's comparison fails too.
double Number(const JsonValue& value) {
  EXPECT_EQ(value.Type, JsonValue::Kind::Number);
  return value.Type == JsonValue::Kind::Number ? std::stod(value.Text) : NAN;
}

// What the audit should give for one score. The three counts add up to the size of Means; NF has
// only three means, as Quayle answered none of its items.
struct TExpected {
  const char* Key;
  std::vector<float> Means;  // the latest visits' means, as scoring gives them
  int Below, Within, Above;
  double Change;  // Harlow's, the one patient with two dated visits
};

double MeanOf(const std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// The sample deviation, divided by n - 1. For NF's 3, 3, 2 the squares add up to 0.667, and the
// root of 0.667 / 2 is 0.577, the 0.58 of the table. One value alone would give 0 / 0.
double SdOf(const std::vector<float>& v) {
  const double mean = MeanOf(v);
  double squares = 0;
  for (float x : v) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / static_cast<double>(v.size() - 1));
}

// Ostrova has six BS items at 4, three NF at 3, two SC at 6 once the cost item is out, and three
// PI at 5: 24 + 9 + 12 + 15 = 60 over 14. Both constants must stand above Expected, which is
// initialised from them.
const float Global2 = static_cast<float>(60.0 / 14), Global3 = static_cast<float>(52.0 / 11);
// Means come in the order Harlow 2025, Ostrova, Quayle, Ferris. Change is Harlow's 2025 visit less
// that of 2024, which is all 4: BS 6 - 4 = 2, NF 3 - 4 = -1. Taking the undated visit, all 7, for
// the latest would upset both.
const TExpected Expected[] = {
    {"global", {5, Global2, Global3, 2}, 1, 3, 0, 1.0},
    {"bs", {6, 4, 3.8f, 2}, 1, 3, 0, 2.0},
    {"sc", {5, 6, 4, 2}, 1, 3, 0, 1.0},
    {"nf", {3, 3, 2}, 1, 2, 0, -1.0},
    {"pi", {5, 5, 7, 2}, 1, 2, 1, 1.0},
};

TEST_F(AuditCliTest, JsonHoldsTheHandWorkedNumbersOfTheLatestVisits) {
  const CliResult result = Run("--recursive --json " + Folder());
  ASSERT_EQ(result.Exit, 0) << result.Err;
  const JsonValue audit = Parsed(result.Out);
  EXPECT_EQ(Keys(audit), (std::vector<std::string>{"files", "refused", "patients", "scores", "change"}));
  EXPECT_EQ(Number(Member(audit, "files")), 8);
  EXPECT_EQ(Number(Member(audit, "refused")), 1);
  EXPECT_EQ(Number(Member(audit, "patients")), 4);
  const JsonValue& scores = Member(audit, "scores");
  const JsonValue& change = Member(audit, "change");
  EXPECT_EQ(Keys(scores), (std::vector<std::string>{"global", "bs", "sc", "nf", "pi"}));
  EXPECT_EQ(Keys(change), Keys(scores));
  for (const TExpected& e : Expected) {
    SCOPED_TRACE(e.Key);
    const JsonValue& s = Member(scores, e.Key);
    EXPECT_EQ(Keys(s), (std::vector<std::string>{"n", "mean", "sd", "median", "below", "within", "above"}));
    std::vector<float> sorted = e.Means;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // An even count takes the middle of two values: global sorts to 2, 4.286, 4.727, 5 and gives
    // 4.506. The cast makes the sum in double, as a float sum would be rounded before the
    // comparison.
    const double median = n % 2 ? sorted[n / 2] : (static_cast<double>(sorted[n / 2 - 1]) + sorted[n / 2]) / 2;
    EXPECT_EQ(Number(Member(s, "n")), static_cast<double>(n));
    EXPECT_NEAR(Number(Member(s, "mean")), MeanOf(e.Means), 1e-6);
    EXPECT_NEAR(Number(Member(s, "sd")), SdOf(e.Means), 1e-6);
    EXPECT_NEAR(Number(Member(s, "median")), median, 1e-6);
    EXPECT_EQ(Number(Member(s, "below")), e.Below);
    EXPECT_EQ(Number(Member(s, "within")), e.Within);
    EXPECT_EQ(Number(Member(s, "above")), e.Above);
    const JsonValue& c = Member(change, e.Key);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"n", "mean"}));
    EXPECT_EQ(Number(Member(c, "n")), 1);
    EXPECT_NEAR(Number(Member(c, "mean")), e.Change, 1e-6);
  }
  // A file of the wrong length is named on the error stream, yet the exit status above is 0: it is
  // reported without failing the run.
  EXPECT_NE(result.Err.find("Notes.VRN: the file is 100 bytes long; a patient file is 776 bytes"), std::string::npos)
      << result.Err;
}

// One patient: no sd, and no change without two dated visits.
TEST_F(AuditCliTest, WhatCannotBeHadIsNull) {
  // Both files in sub have the ID# F-3 and no readable date, so the file name decides: '-' sorts
  // before '.', which makes ferris.vrn, all 2, the latest. One value has no spread, so sd is null
  // and not 0.
  const JsonValue audit = Parsed(Run("--json '" + Dir.File("sub") + "'").Out);
  const JsonValue& global = Member(Member(audit, "scores"), "global");
  EXPECT_EQ(Number(Member(global, "n")), 1);
  EXPECT_EQ(Number(Member(global, "mean")), 2);
  EXPECT_EQ(Member(global, "sd").Type, JsonValue::Kind::Null);
  const JsonValue& change = Member(Member(audit, "change"), "pi");
  EXPECT_EQ(Number(Member(change, "n")), 0);
  EXPECT_EQ(Member(change, "mean").Type, JsonValue::Kind::Null);
}

// The folder itself holds five patient files and Notes.VRN, so 6. In the second run sub is reached
// by recursion and again by name; counting its two files twice would give 10 instead of 8.
TEST_F(AuditCliTest, SubfoldersOnlyWithRecursiveAndAFileNamedTwiceCountsOnce) {
  const JsonValue flat = Parsed(Run("--json " + Folder()).Out);
  EXPECT_EQ(Number(Member(flat, "files")), 6);
  EXPECT_EQ(Number(Member(flat, "patients")), 3);
  const JsonValue twice = Parsed(Run("--json --recursive " + Folder() + " '" + Dir.File("sub") + "'").Out);
  EXPECT_EQ(Number(Member(twice, "files")), 8);
  EXPECT_EQ(Number(Member(twice, "patients")), 4);
}

// The lines are matched up to their line ends, which fixes widths and rounding too. BS is 15.8 / 4
// = 3.95 with the median (3.8 + 4) / 2 = 3.90. A change carries its sign even when it is positive.
TEST_F(AuditCliTest, TheTableShowsTheFiguresAndNamesNoOne) {
  const CliResult result = Run("--recursive " + Folder());
  ASSERT_EQ(result.Exit, 0) << result.Err;
  for (const char* line : {
           "Files: 8, refused: 1, patients: 4 (each at the latest visit)\n",
           "Score        n    mean     sd  median   below  within   above\n",
           "BS (PE)      4    3.95   1.64    3.90       1       3       0\n",
           "NF           3    2.67   0.58    3.00       1       2       0\n",
           "PI           4    4.75   2.06    5.00       1       2       1\n",
           "Global       1   +1.00\n",
           "NF           1   -1.00\n",
       })
    EXPECT_NE(result.Out.find(line), std::string::npos) << line << result.Out;
  for (const std::string& text : {Run("--recursive " + Folder()).Out, Run("--recursive --json " + Folder()).Out})
    for (const char* name : Identifying) EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

TEST_F(AuditCliTest, UnreadableFoldersAndFilesFailTheRunButNotTheAudit) {
  const std::string locked = Dir.File("Locked.VRN");
  // The copy has Ostrova's ID#, so the patients stay 3 whether it is read or not.
  std::filesystem::copy_file(Dir.File("Ostrova.VRN"), locked);
  ::chmod(locked.c_str(), 0);
  if (::geteuid() == 0) std::filesystem::remove(locked);  // root reads it anyway
  const CliResult result = Run("--json " + Folder() + " '" + Dir.File("missing") + "'");
  EXPECT_EQ(result.Exit, 1);
  EXPECT_NE(result.Err.find(Dir.File("missing") + ": No such file"), std::string::npos) << result.Err;
  EXPECT_EQ(Number(Member(Parsed(result.Out), "patients")), 3);
}

// The page: one, with the chart's and the table's texts and none that names
// anyone, the same bytes every time, and never over a patient file.
TEST_F(AuditCliTest, ThePdfIsOnePageOfNumbersAndNeverAPatientFile) {
  const std::string pdf = Dir.File("audit.pdf");
  ASSERT_EQ(Run("--recursive " + Folder() + " -o '" + pdf + "'").Exit, 0);
  const std::string info = Dir.File("info.txt"), text = Dir.File("text.txt");
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' >'" + info + "' && pdftotext '" + pdf + "' '" + text + "'").c_str()),
            0);
  EXPECT_TRUE(std::regex_search(test::ReadBytes(info), std::regex("Pages:\\s+1\n")));
  const std::string page = test::ReadBytes(text);
  for (const char* shown : {"VORN outcome audit", "8 patient files, 1 refused; 4 patients", "Printed: 2026-03-05",
                            "20th to 80th percentile", "3.95", "cost left out", "This is not a study"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  for (const char* name : Identifying) EXPECT_EQ(page.find(name), std::string::npos) << name;
  const std::string bytes = test::ReadBytes(pdf);
  // This run leaves out the subfolder and only has to succeed. The next repeats the first command
  // over the existing audit.pdf, which must come out with the same bytes.
  ASSERT_EQ(Run(Folder() + " -o '" + Dir.File("again.pdf") + "'").Exit, 0);
  ASSERT_EQ(Run("--recursive " + Folder() + " -o '" + pdf + "'").Exit, 0);
  EXPECT_EQ(test::ReadBytes(pdf), bytes);

  const std::string patient = test::ReadBytes(Dir.File("Ostrova.VRN"));
  test::WriteBytes(Dir.File("kept.pdf"), patient);  // a patient record under another name
  // An existing patient file, a new name with the patient extension in lower case, and a patient
  // record that only its content gives away are each refused as a usage error.
  for (const char* output : {"Ostrova.VRN", "new.vrn", "kept.pdf"}) {
    SCOPED_TRACE(output);
    const CliResult refused = Run(Folder() + " -o '" + Dir.File(output) + "'");
    EXPECT_EQ(refused.Exit, 2);
    EXPECT_EQ(refused.Out, "");  // refused before anything is read
    EXPECT_FALSE(std::filesystem::exists(Dir.File("new.vrn")));
  }
  EXPECT_EQ(test::ReadBytes(Dir.File("Ostrova.VRN")), patient);
  EXPECT_EQ(test::ReadBytes(Dir.File("kept.pdf")), patient);
}

TEST_F(AuditCliTest, UsageErrorsEndWithTwoBeforeAnythingIsRead) {
  // The last case is a good command line under a bad environment: the date setting is checked
  // early enough that no file is made.
  const struct {
    std::string Args, Environment, Message;
  } cases[] = {
      {"", "", "audit needs at least one folder"},
      {"--json=yes " + Folder(), "", "--json takes no value"},
      {Folder() + " -o ''", "", "-o needs a file"},
      {Folder() + " -o '" + Dir.File("a.pdf") + "'", "SOURCE_DATE_EPOCH=soon", "SOURCE_DATE_EPOCH is a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const CliResult result = test::RunCli(Dir, "audit " + c.Args, {}, c.Environment);
    EXPECT_EQ(result.Exit, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.File("a.pdf")));
}

TEST(AuditProgressLineTest, ShownOnATerminalAfterASecondAndTakenAway) {
  using namespace std::chrono;
  // A clock moved by hand: the lambda holds `now` by reference, so adding to it is time passing
  // for the progress line, and the test never waits.
  steady_clock::time_point now{};
  auto clock = [&now] { return now; };
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    {
      now = {};
      // The inner scope matters: the destructor takes the line away by writing to err, so it must
      // run before fclose.
      TAuditProgressLine line(err, terminal, clock);
      line.Update(256, 10000);
      // open_memstream brings `size` up to date only at a flush or close, so without this the 0
      // below would prove nothing.
      std::fflush(err);
      EXPECT_EQ(size, 0u);
      now += milliseconds(1500);
      line.Update(9000, 10000);
      line.Update(10000, 10000);
    }
    std::fclose(err);
    const std::string written(text, size);
    std::free(text);
    if (!terminal) {
      EXPECT_EQ(written, "");
      continue;
    }
    EXPECT_NE(written.find("\rvorn-cli audit: 9000 of 10000 files read"), std::string::npos) << written;
    // A return, blanks over the text and another return clear the line. The 41 blanks fit the last
    // text shown: "vorn-cli audit: " has 16 characters, "10000 of 10000" 14 and " files read" 11.
    EXPECT_TRUE(std::regex_search(written, std::regex("files read\r {41}\r$"))) << written;
  }
}

}  // namespace
}  // namespace vorn
