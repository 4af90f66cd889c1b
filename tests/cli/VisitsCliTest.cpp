// vorn-cli visits end to end: the real binary on the clinic folder of visits,
// its rows held to what vorn-cli score writes for the same files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli/Format.h"
#include "core/Scoring.h"
#include "tests/support/CliRunner.h"
#include "tests/support/VisitsFolder.h"

namespace vorn {
namespace {

using test::CliResult;
using test::Fields;
using test::Lines;
using test::MuellerVisits;
using test::TVisitFile;

constexpr const char* Header =
    "file,test_date,global_mean,bs_mean,sc_mean,nf_mean,pi_mean,global_change,bs_change,sc_change,nf_change,"
    "pi_change";
constexpr const char* Blocks[] = {"global", "bs", "sc", "nf", "pi"};

using Row = std::map<std::string, std::string>;

// Each row after the header, by the header's column names.
std::vector<Row> Rows(const std::string& csv) {
  const std::vector<std::string> lines = Lines(csv);
  std::vector<Row> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> names = Fields(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> values = Fields(lines[i]);
    EXPECT_EQ(values.size(), names.size()) << lines[i];
    Row row;
    for (std::size_t j = 0; j < names.size() && j < values.size(); ++j) row[names[j]] = values[j];
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> FileColumn(const std::vector<Row>& rows) {
  std::vector<std::string> files;
  for (const Row& row : rows) files.push_back(row.at("file"));
  return files;
}

// The fifteen answers with those of one subscale left blank.
std::string WithoutSubscale(std::string answers, const char* subscale) {
  InitItemTable();
  for (int item = 0; item < ItemCount; ++item)
    if (ItemTable[item].Subscale == subscale) answers[item] = ' ';
  return answers;
}

class VisitsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteVisitsFolder(Dir);
    // Stored scores that are not the answers' own: the rows must be scored afresh.
    TClientRecord stale = test::VisitRecord(MuellerVisits[2]);
    for (TScoreBlock& block : stale.Scores) block.Mean = 9;
    test::WriteBytes(Dir.File(MuellerVisits[2].Name), test::RecordBytes(stale));
  }

  CliResult Run(const std::string& args) { return test::RunCli(Dir, args); }
  std::string Path(const std::string& name) const { return Dir.File(name); }
  std::string Quoted(const std::string& name) const { return "'" + Path(name) + "'"; }

  // The row `score` writes for `args`, run from the same folder.
  Row ScoreRow(const std::string& args) {
    const std::vector<Row> rows = Rows(Run("score " + args).Out);
    EXPECT_EQ(rows.size(), 1u) << args;
    return rows.empty() ? Row{} : rows[0];
  }

  void Write(const std::string& name, const TVisitFile& visit) {
    test::WriteBytes(Path(name), test::RecordBytes(test::VisitRecord(visit)));
  }

  test::TempDir Dir;
};

// Whichever visit is named, the rows are all of them in order, each with
// score's own fields and its changes since the first row.
TEST_F(VisitsCliTest, RowsAreTheVisitsInOrderScoredAsScoreScoresThem) {
  const CliResult result = Run("visits " + Quoted(MuellerVisits[1].Name));
  EXPECT_EQ(result.Exit, 0) << result.Err;
  ASSERT_FALSE(Lines(result.Out).empty());
  EXPECT_EQ(Lines(result.Out)[0], Header);
  const std::vector<Row> rows = Rows(result.Out);
  std::vector<std::string> expected;
  for (const TVisitFile& visit : MuellerVisits) expected.push_back(Path(visit.Name));
  ASSERT_EQ(FileColumn(rows), expected);  // the undated last; the other ID# and Brook absent

  const Row first = ScoreRow("'" + rows[0].at("file") + "'");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.at("file"));
    const Row scored = ScoreRow("'" + row.at("file") + "'");
    EXPECT_EQ(row.at("test_date"), scored.at("test_date"));
    for (const std::string block : Blocks) {
      EXPECT_EQ(row.at(block + "_mean"), scored.at(block + "_mean")) << block;
      const float change = std::stof(scored.at(block + "_mean")) - std::stof(first.at(block + "_mean"));
      EXPECT_EQ(row.at(block + "_change"), FormatReal(change)) << block;
    }
  }
  for (const std::string block : Blocks) EXPECT_EQ(rows[0].at(block + "_change"), "0") << block;
  EXPECT_NE(rows[2].at("global_change"), "0");
  EXPECT_NE(rows[2].at("global_mean"), "9");

  EXPECT_EQ(result.Err,
            "vorn-cli: " + Dir.Path() + ": skipped 1 .VRN file that is not a patient file's size (776 bytes)\n");
}

TEST_F(VisitsCliTest, APatientSeenOnceIsOneRowWithoutChange) {
  const CliResult result = Run("visits " + Quoted("Brook-once.VRN"));
  EXPECT_EQ(result.Exit, 0) << result.Err;
  EXPECT_EQ(Lines(result.Out),
            (std::vector<std::string>{
                Header, Path("Brook-once.VRN") + ",12/24/2025,3.0666666,2,2,4.6666665,4.6666665," + "0,0,0,0,0"}));
}

// A block without an answer has no score to change from or to, on either
// side; the other blocks still have their changes.
TEST_F(VisitsCliTest, AChangeIsEmptyWhereEitherVisitHasNoAnswerInTheBlock) {
  Write("Mueller-no-sc.VRN", {"", "A-1007", "12/01/2025", WithoutSubscale("EEEEEEEEEEEEEEE", "SC").c_str()});
  Write("Casey-1.VRN", {"", "C-1", "01/05/2025", WithoutSubscale("DDDDDDDDDDDDDDD", "NF").c_str()});
  Write("Casey-2.VRN", {"", "C-1", "02/05/2025", "EEEEEEEEEEEEEEE"});
  struct Case {
    const char* File;
    const char* Visit;
    const char* Empty;
  } cases[] = {{"Mueller-first.VRN", "Mueller-no-sc.VRN", "sc"}, {"Casey-2.VRN", "Casey-2.VRN", "nf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Visit);
    const std::vector<Row> rows = Rows(Run("visits " + Quoted(c.File)).Out);
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.at("file") == Path(c.Visit); });
    ASSERT_NE(row, rows.end());
    for (const std::string block : Blocks) {
      EXPECT_EQ(row->at(block + "_change").empty(), block == c.Empty) << block;
      EXPECT_EQ(row->at(block + "_mean"), ScoreRow(Quoted(c.Visit)).at(block + "_mean")) << block;
    }
  }
}

// The visits are named as score names files: by the folder as FILE or
// --folder names it, FILE itself as given.
TEST_F(VisitsCliTest, TheFolderIsFilesOwnOrTheOneGiven) {
  const std::string archive = Path("archive");
  ASSERT_EQ(::mkdir(archive.c_str(), 0700), 0);
  Write("archive/old.VRN", {"", "A-1007", "11/30/2024", "BBBBBBBBBBBBBBB"});
  Write("archive/someone-else.VRN", {"", "Z-9", "11/30/2024", "BBBBBBBBBBBBBBB"});

  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir.Path());
  const std::vector<std::string> bare = FileColumn(Rows(Run("visits Mueller-third.VRN").Out));
  const std::vector<std::string> given = FileColumn(Rows(Run("visits Mueller-third.VRN --folder archive/").Out));
  const std::vector<std::string> joined = FileColumn(Rows(Run("visits --folder=archive Mueller-third.VRN").Out));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(bare, (std::vector<std::string>{"Mueller-first.VRN", "Mueller-second.VRN", "Mueller-third.VRN",
                                            "Mueller-undated.VRN"}));
  EXPECT_EQ(given, (std::vector<std::string>{"archive/old.VRN", "Mueller-third.VRN"}));
  EXPECT_EQ(joined, (std::vector<std::string>{"archive/old.VRN", "Mueller-third.VRN"}));
}

// A name or date a spreadsheet would run is marked as score marks it.
TEST_F(VisitsCliTest, TextsAreMarkedAsScoreMarksThem) {
  Write("-late.VRN", {"", "A-1007", "=later", "DDDDDDDDDDDDDDD"});
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir.Path());
  const std::vector<Row> rows = Rows(Run("visits Mueller-first.VRN").Out);
  const Row scored = ScoreRow("-- -late.VRN");
  std::filesystem::current_path(cwd);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].at("file"), "'-late.VRN");
  EXPECT_EQ(rows[3].at("test_date"), "'=later");
  EXPECT_EQ(rows[3].at("file"), scored.at("file"));
  EXPECT_EQ(rows[3].at("test_date"), scored.at("test_date"));
}

TEST_F(VisitsCliTest, AFileOrFolderThatCannotBeUsedIsAnError) {
  test::WriteBytes(Path("plain"), "x");
  struct Case {
    std::string Args;
    std::string Says;
  } cases[] = {
      {Quoted("notes.VRN"), Path("notes.VRN") + ": the file is 40 bytes long; a patient file is 776 bytes"},
      {Quoted("missing.VRN"), Path("missing.VRN") + ": No such file"},
      {Quoted("Brook-once.VRN") + " --folder " + Quoted("nowhere"), Path("nowhere") + ": No such file or directory"},
      {Quoted("Brook-once.VRN") + " --folder " + Quoted("plain"), Path("plain") + ": Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    const CliResult result = Run("visits " + c.Args);
    EXPECT_EQ(result.Exit, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("vorn-cli: " + c.Says)) << result.Err;
  }
}

TEST_F(VisitsCliTest, UsageErrorsExitTwoWithTheUsageOfVisits) {
  for (const char* args : {"", "a b", "a --folder", "a --folder=", "a --pdf=", "a --stored"}) {
    SCOPED_TRACE(args);
    const CliResult result = Run(std::string("visits ") + args);
    EXPECT_EQ(result.Exit, 2);
    EXPECT_NE(result.Err.find("Usage: vorn-cli visits FILE"), std::string::npos) << result.Err;
  }
}

// A file that cannot be read may be a visit the rows are missing.
TEST_F(VisitsCliTest, AnUnreadableFileIsCountedAndFailsTheCommand) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_EQ(::chmod(Path("Mueller-undated.VRN").c_str(), 0), 0);
  const CliResult result = Run("visits " + Quoted("Mueller-first.VRN"));
  EXPECT_EQ(result.Exit, 1);
  EXPECT_EQ(Rows(result.Out).size(), 3u);
  EXPECT_NE(result.Err.find(Dir.Path() + ": skipped 1 .VRN file that could not be read\n"), std::string::npos)
      << result.Err;
}

// With --pdf the page is the output: nothing goes to standard output. Its
// date comes from SOURCE_DATE_EPOCH, which is refused as report refuses it.
TEST_F(VisitsCliTest, PdfTakesThePlaceOfTheCsv) {
  const std::string args = "visits " + Quoted("Mueller-first.VRN") + " --pdf " + Quoted("visits.pdf");
  const CliResult result = Run(args);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Exit, 0) << result.Err;
  EXPECT_EQ(test::ReadBytes(Path("visits.pdf")).substr(0, 5), "%PDF-");
  const CliResult badDate = test::RunCli(Dir, args, {}, "SOURCE_DATE_EPOCH=soon");
  EXPECT_EQ(badDate.Exit, 2);
  EXPECT_NE(badDate.Err.find("SOURCE_DATE_EPOCH is a number"), std::string::npos) << badDate.Err;
}

}  // namespace
}  // namespace vorn
