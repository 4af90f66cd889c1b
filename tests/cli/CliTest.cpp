// vorn-cli end to end: the real binary on files that the test makes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "tests/support/CliRunner.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::CliResult;
using test::Fields;
using test::Lines;
using test::ReadBytes;
using test::RecordBytes;
using test::TempDir;
using test::WriteBytes;

// Each test makes records and other files in a folder of its own, runs the vorn-cli binary on them
// through the shell, and checks the exit status, the output and the error stream separately. In
// these tests 0 is success, 1 a file that failed and 2 a refused command line. Where a command
// must not write, the target is compared before and after.
class CliTest : public ::testing::Test {
 protected:
  // The text goes to a shell, so paths need the quotes the tests put round them, and a redirection
  // works, as where undump reads `-`.
  CliResult Run(const std::string& args) { return test::RunCli(Dir, args); }

  // `name` may lead into a subfolder, which must exist already. A name used before is overwritten,
  // as the formula cases do with p.VRN.
  std::string MakeFile(const std::string& name, const TClientRecord& record) {
    std::string path = Dir.File(name);
    WriteBytes(path, RecordBytes(record));
    return path;
  }

  TempDir Dir;
};

// 34 columns: four about the file, three for each of the five scores, and fifteen items.
// --anonymise keeps this header; --identify puts five more columns after the first.
constexpr const char* Header =
    "file,test_date,omit_cost,hears_well,global_mean,global_count,global_missing,bs_mean,bs_count,bs_missing,"
    "sc_mean,sc_count,sc_missing,nf_mean,nf_count,nf_missing,pi_mean,pi_count,pi_missing,item1,item2,item3,"
    "item4,item5,item6,item7,item8,item9,item10,item11,item12,item13,item14,item15";

TEST_F(CliTest, ScoreWritesOneRowPerFileScoredAfresh) {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.TestDate, "01/02/2026");
  // The items add up to 47, and 47 / 15 is 3.1333334 as a float; BS has 11 / 6. D scores 4 on
  // plain and reversed items alike, since 8 - 4 = 4.
  std::memcpy(r.Responses, "ADBDBBDDBBDDDDD", 15);  // BS: 1,2,2,2,2,2
  std::string path = MakeFile("a.VRN", r);          // stored scores are all zero

  CliResult result = Run("score '" + path + "'");
  EXPECT_EQ(result.Exit, 0) << result.Err;
  std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Header);
  EXPECT_EQ(lines[1],
            path + ",01/02/2026,0,0,3.1333334,15,0,1.8333334,6,0,4,3,0,4,3,0,4,3,0,1,4,2,4,2,2,4,4,2,2,4,4,4,4,4");

  // --stored shows what the file holds: three zeros for the global score, twelve for the subscales
  // and fifteen for the items. The run before has therefore not written its scores back.
  result = Run("score --stored '" + path + "'");
  EXPECT_EQ(Lines(result.Out)[1], path + ",01/02/2026,0,0" + std::string(",0,0,0") + ",0,0,0,0,0,0,0,0,0,0,0,0" +
                                      ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

// A flag that a file written elsewhere holds as 2 is printed as 2, keeps its
// item in, and the help says so.
TEST_F(CliTest, FlagsArePrintedAsTheFileStoresThemAsTheHelpSays) {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.TestDate, "01/02/2026");
  std::memset(r.Responses, 'D', 15);
  // Only 1 leaves the cost item out. With 2 the count below stays 15; treating any value but 0 as
  // set would give 14.
  r.OmitCostItem = 2;
  r.HearsWell = 2;
  const std::string path = MakeFile("flags.VRN", r);
  CliResult result = Run("score '" + path + "'");
  EXPECT_EQ(result.Exit, 0) << result.Err;
  EXPECT_TRUE(Lines(result.Out)[1].starts_with(path + ",01/02/2026,2,2,4,15,")) << result.Out;
  const std::string help = Run("help score").Out;
  for (const char* column : {"omit_cost       the integer the file stores", "hears_well      the integer the file"})
    EXPECT_NE(help.find(column), std::string::npos) << column;
  EXPECT_EQ(help.find("else 0\n  hears_well"), std::string::npos);
  EXPECT_NE(help.find("printed as it stands"), std::string::npos);
}

TEST_F(CliTest, IdentifyAddsQuotedNamesInUtf8) {
  TClientRecord r = test::FullRecord();  // last name "Müller" in Windows-1252
  // The comma and the quotes make the CSV quote this field and double each quote inside it.
  WriteTextField(r.FirstName, "Ann, \"Jo\"");
  std::string path = MakeFile("b.VRN", r);
  CliResult result = Run("score --identify '" + path + "'");
  std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("file,last_name,first_name,mi,id,birth_date,test_date,")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with(path + ",M\u00fcller,\"Ann, \"\"Jo\"\"\",K,A-1007,04/12/1941,")) << lines[1];
}

// A text a spreadsheet would run as a formula is marked as text, in the
// file column too; --verbatim gives it as stored.
TEST_F(CliTest, FormulasAreMarkedAsTextUnlessVerbatim) {
  struct Case {
    const char* LastName;
    const char* Marked;
  };
  // The mark is an apostrophe before a text that begins with =, +, -, @, |, a tab or a carriage
  // return. A leading blank and no-break space do not hide the = behind them, and the hyphen
  // inside Smith-Jones is no reason to mark. Quoting comes after marking, so the apostrophe stands
  // inside the quotes.
  for (Case c : {Case{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, Case{"+1", "'+1"}, Case{"-2", "'-2"},
                 Case{"@SUM(A1)", "'@SUM(A1)"}, Case{"\tx", "'\tx"}, Case{"\rx", "\"'\rx\""}, Case{"|x", "'|x"},
                 Case{" \xa0=1", "' \u00a0=1"}, Case{"Smith-Jones", "Smith-Jones"}}) {
    SCOPED_TRACE(c.LastName);
    TClientRecord r = test::FullRecord();
    WriteTextField(r.LastName, c.LastName);
    std::string path = MakeFile("p.VRN", r);
    std::vector<std::string> lines = Lines(Run("score --identify '" + path + "'").Out);
    ASSERT_EQ(lines.size(), 2u);
    // The 2 counts the commas on either side of the name, so the field is compared to its end.
    EXPECT_EQ(lines[1].substr(0, path.size() + 2 + std::strlen(c.Marked)), path + "," + c.Marked + ",");
    std::string verbatim = Lines(Run("score --identify --verbatim '" + path + "'").Out).at(1);
    EXPECT_EQ(verbatim.find('\''), std::string::npos) << verbatim;
  }
  std::string named = MakeFile("=1+1.VRN", test::FullRecord());
  // A full path begins with / and would not be marked, so the file is named from within its
  // folder. The working directory belongs to the whole test process and is put back for the tests
  // that follow.
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir.Path());
  EXPECT_EQ(Lines(Run("score '=1+1.VRN'").Out).at(1).substr(0, 10), "'=1+1.VRN,");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(Lines(Run("score --verbatim '" + named + "'").Out).at(1).substr(0, named.size() + 1), named + ",");
}

// The numbers the tool writes are never marked, even negative ones from a
// damaged file; a text that looks like one is outside input and is marked.
TEST_F(CliTest, NumbersStayNumbersWhereTextsLikeThemAreMarked) {
  TClientRecord r = test::FullRecord();
  WriteTextField(r.LastName, "-1.5");
  r.OmitCostItem = -1;
  r.Scores[GlobalBlock].Mean = -1.5f;
  r.Scores[GlobalBlock].Count = -3;
  r.ItemScores[0] = -2.0f;
  // --stored is needed here, as scoring afresh would replace the damaged numbers.
  const std::vector<std::string> lines = Lines(Run("score --stored --identify '" + MakeFile("n.VRN", r) + "'").Out);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> names = Fields(lines[0]), values = Fields(lines[1]);
  ASSERT_EQ(names.size(), values.size()) << lines[1];
  std::map<std::string, std::string> row;
  for (std::size_t i = 0; i < names.size(); ++i) row[names[i]] = values[i];
  EXPECT_EQ(row["last_name"], "'-1.5");
  EXPECT_EQ(row["omit_cost"], "-1");
  EXPECT_EQ(row["global_mean"], "-1.5");
  EXPECT_EQ(row["global_count"], "-3");
  EXPECT_EQ(row["item1"], "-2");
  // last_name is the one field that should be marked; with it gone, no other may begin with an
  // apostrophe.
  row.erase("last_name");
  for (const auto& [name, value] : row) EXPECT_FALSE(value.starts_with('\'')) << name << ": " << value;
}

TEST_F(CliTest, BadFilesAreReportedAndTheOthersStillScored) {
  std::string good = MakeFile("good.VRN", test::FullRecord());
  std::string shortFile = Dir.File("short.VRN");
  WriteBytes(shortFile, std::string(100, 'Q'));
  std::string missing = Dir.File("missing.VRN");
  std::string pdf = Dir.File("report.pdf");
  // The heading is 9 bytes, so the file has the 26009 that its message gives.
  WriteBytes(pdf, "%PDF-1.4\n" + std::string(26000, 's'));
  // The good file comes last, so its row shows that four failures in a row did not stop the run.
  // The errors are expected in the order of the arguments.
  CliResult result =
      Run("score '" + shortFile + "' '" + missing + "' '" + Dir.Path() + "' '" + pdf + "' '" + good + "'");
  EXPECT_EQ(result.Exit, 1);
  std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, good.size() + 1), good + ",");
  std::vector<std::string> errors = Lines(result.Err);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find(shortFile + ": the file is 100 bytes long; a patient file is 776 bytes"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find(missing + ": No such file"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("Is a directory"), std::string::npos) << errors[2];
  EXPECT_NE(errors[3].find(pdf + ": the file is 26009 bytes long; a patient file is 776 bytes"), std::string::npos)
      << errors[3];
}

TEST_F(CliTest, OddFilesAndNamesAreHandled) {
  // An empty file, a FIFO (which must not hang), a huge sparse file beginning
  // with a record (read only as far as it goes, and said not to be a patient
  // file), and a name that is not UTF-8.
  WriteBytes(Dir.File("empty.VRN"), "");
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
  // open would hang the command and this test.
  ASSERT_EQ(::mkfifo(Dir.File("pipe.VRN").c_str(), 0600), 0);
  std::string huge = Dir.File("huge.VRN");
  WriteBytes(huge, RecordBytes(test::FullRecord()));
  // 8 << 30 is 8589934592, the length in the message; LL keeps the shift from overflowing an int.
  // truncate extends the file without writing data, so it takes next to no disk space.
  ASSERT_EQ(::truncate(huge.c_str(), 8LL << 30), 0);  // 8 GiB, sparse
  std::string odd = MakeFile("\xff-name.VRN", test::FullRecord());

  CliResult result =
      Run("score '" + Dir.File("empty.VRN") + "' '" + Dir.File("pipe.VRN") + "' '" + huge + "' '" + odd + "'");
  EXPECT_EQ(result.Exit, 1);
  std::vector<std::string> errors = Lines(result.Err);
  ASSERT_EQ(errors.size(), 3u) << result.Err;
  EXPECT_NE(errors[0].find("is 0 bytes long"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Not a regular file"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find(huge + ": the file is 8589934592 bytes long; a patient file is 776 bytes"),
            std::string::npos)
      << errors[2];
  std::vector<std::string> rows = Lines(result.Out);
  ASSERT_EQ(rows.size(), 2u);
  // The CSV stays UTF-8: the bad byte becomes U+FFFD.
  EXPECT_TRUE(rows[1].starts_with(Dir.File("\ufffd-name.VRN,"))) << rows[1];
  // dump must refuse it too, although its first 776 bytes are a good record.
  EXPECT_EQ(Run("dump '" + huge + "'").Exit, 1);
}

TEST_F(CliTest, MessagesShowALineBreakInANameEscaped) {
  // Each message has to stay on one line, so the line break and the control byte are written out
  // as \n and \x01. The file is never made; its absence brings the message.
  CliResult result = Run("score '" + Dir.File("two\nlines\x01.VRN") + "'");
  EXPECT_EQ(result.Exit, 1);
  EXPECT_EQ(Lines(result.Err).size(), 1u) << result.Err;
  EXPECT_NE(result.Err.find("two\\nlines\\x01.VRN: No such file"), std::string::npos) << result.Err;
}

TEST_F(CliTest, StoredRealsThatAreNotNumbersAreEmptyFields) {
  TClientRecord r = test::FullRecord();
  r.Scores[GlobalBlock].Mean = __builtin_nanf("");
  r.ItemScores[14] = __builtin_inff();
  CliResult result = Run("score --stored '" + MakeFile("nan.VRN", r) + "'");
  std::vector<std::string> lines = Lines(result.Out);
  ASSERT_EQ(lines.size(), 2u);
  // Behind the two flags the mean is empty, while the count 15 and the missing 0 keep their
  // columns. item15 is the last column, so its infinity leaves a comma at the end of the line.
  EXPECT_NE(lines[1].find(",0,0,,15,0,"), std::string::npos) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(",")) << lines[1];
}

TEST_F(CliTest, AnonymiseGivesTheSamePseudonymUnderTheSameKey) {
  std::string key = Dir.File("key");
  WriteBytes(key, "k");
  std::string avery = MakeFile("Avery.VRN", test::FullRecord());
  // HMAC-SHA256 of "Avery.VRN" under the key "k", the folder left out.
  const std::string pseudonym = "bb5eb21ff4c5b1c7249d72f56348250c8ebb6dac9173f8749f89476aabc87e55";
  ASSERT_EQ(::mkdir(Dir.File("elsewhere").c_str(), 0700), 0);
  std::string moved = MakeFile("elsewhere/Avery.VRN", test::FullRecord());
  // The same file name in two folders must give one pseudonym, so only the name and the key may go
  // into it. The whole output is searched for the name, since another column could give it away as
  // well.
  for (const std::string& name : {avery, moved}) {
    CliResult result = Run("score --anonymise --key-file '" + key + "' '" + name + "'");
    EXPECT_EQ(result.Exit, 0) << result.Err;
    std::vector<std::string> lines = Lines(result.Out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], Header);
    EXPECT_TRUE(lines[1].starts_with(pseudonym + ",")) << lines[1];
    EXPECT_EQ(result.Out.find("Avery"), std::string::npos);
  }
  WriteBytes(key, "another key");
  EXPECT_EQ(Run("score --anonymise --key-file '" + key + "' '" + avery + "'").Out.find(pseudonym), std::string::npos);

  WriteBytes(key, "");
  // An empty key file is refused just as a missing one is, before a single row could go out under
  // no proper key.
  for (const std::string& keyFile : {key, Dir.File("no-key")}) {
    CliResult result = Run("score --anonymise --key-file '" + keyFile + "' '" + avery + "'");
    EXPECT_EQ(result.Exit, 1);
    EXPECT_EQ(result.Out, "");  // not even the header
    EXPECT_TRUE(result.Err.starts_with("vorn-cli: key file ")) << result.Err;
  }
}

TEST_F(CliTest, UndumpWritesTheDumpedBytesAndNothingWhenTheDumpIsWrong) {
  TClientRecord r = test::FullRecord();
  // These bytes lie behind the end of the comment text, and the reserved byte set next is not
  // zero. The dump must carry both, or the copy would differ from the original.
  std::memcpy(r.Comments + 30, "old tail", 8);
  r.Reserved[0] = 7;
  std::string original = MakeFile("original.VRN", r);
  std::string json = Dir.File("dump.json");
  WriteBytes(json, Run("dump -- '" + original + "'").Out);
  std::string copy = Dir.File("copy.VRN");
  CliResult result = Run("undump '" + json + "' -o '" + copy + "'");
  EXPECT_EQ(result.Exit, 0) << result.Err;
  EXPECT_EQ(ReadBytes(copy), ReadBytes(original));
  std::string piped = Dir.File("piped.VRN");
  EXPECT_EQ(Run("undump - --output='" + piped + "' <'" + json + "'").Exit, 0);
  EXPECT_EQ(ReadBytes(piped), ReadBytes(original));

  std::string dump = ReadBytes(json);
  // The 9 is the length of "CHAE": 2 with its quotes. 1e3 is valid JSON and equals 1000, but it is
  // refused because of how it is written.
  WriteBytes(json, dump.replace(dump.find("\"CHAE\": 2"), 9, "\"CHAE\": 1e3"));
  for (const std::string& target : {copy, Dir.File("new.VRN")}) {
    // One target exists and the other does not: the first must keep its bytes, and the second must
    // not come into being, even empty.
    std::string before = ReadBytes(target);
    result = Run("undump '" + json + "' -o '" + target + "'");
    EXPECT_EQ(result.Exit, 1);
    EXPECT_EQ(result.Err, "vorn-cli: " + json + ": \"CHAE\" should be a whole number, not 1e3; nothing written\n");
    EXPECT_EQ(ReadBytes(target), before);
  }
  EXPECT_EQ(::access(Dir.File("new.VRN").c_str(), F_OK), -1);
}

// Standard input is read no further than the limit: an endless stream ends
// the command at once, with nothing written.
TEST_F(CliTest, UndumpStopsReadingAnEndlessInputAtTheLimit) {
  std::string target = Dir.File("z.VRN");
  std::string err = Dir.File("err"), written = Dir.File("written");
  // 64 MiB offered through a pipe; the writer, told of the closed pipe rather
  // than killed by it, says how much it got rid of. (No memory limit: the
  // sanitizers' shadow memory takes more address space than any limit allows.)
  int status = std::system(("(trap '' PIPE; dd if=/dev/zero bs=65536 count=1024 2>'" + written +
                            "') | '" VORN_CLI_PATH "' undump - -o '" + target + "' 2>'" + err + "'")
                               .c_str());
  // A pipeline's status is that of its last command, here vorn-cli, however dd ended.
  EXPECT_EQ(test::CliExitCode(status), 1);
  EXPECT_EQ(ReadBytes(err), "vorn-cli: -: longer than 1 MiB, too long for a dump of a patient file\n");
  EXPECT_FALSE(std::filesystem::exists(target));
  // What the pipe holds besides the 1 MiB read: 64 KiB here, a few MiB at most anywhere.
  const std::string says = ReadBytes(written);
  // dd writes a line such as "17+0 records out". The number is cut out from the line break before
  // it, or from the start of the text, up to the plus sign. 128 blocks of 64 KiB are 8 MiB, where
  // the 1 MiB limit alone takes 16 blocks.
  const std::size_t out = says.find("+0 records out");
  ASSERT_NE(out, std::string::npos) << says;
  const std::size_t start = says.rfind('\n', out) == std::string::npos ? 0 : says.rfind('\n', out) + 1;
  EXPECT_LT(std::stoi(says.substr(start, out - start)), 128) << says;
}

// A device, a FIFO or a read-only file named as the output keeps what it is.
TEST_F(CliTest, UndumpReplacesOnlyAWritableRegularFile) {
  std::string json = Dir.File("dump.json");
  WriteBytes(json, Run("dump -- '" + MakeFile("original.VRN", test::FullRecord()) + "'").Out);
  std::string device = Dir.File("mynull"), fifo = Dir.File("fifo.VRN"), readOnly = Dir.File("kept.VRN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  WriteBytes(readOnly, "old");
  ::chmod(readOnly.c_str(), 0444);
  struct Case {
    std::string Target;
    std::string Says;
  };
  std::vector<Case> cases = {{fifo, "Not a regular file: it is a FIFO"}, {readOnly, "the file is read-only"}};
  // Making a device node takes root; 1 and 3 are the numbers of /dev/null on Linux. Root can open
  // a read-only file for writing, so that refusal has to come from the file's mode and not from a
  // failed open.
  if (::geteuid() == 0 && ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({device, "Not a regular file: it is a character device"});
  else
    std::printf("SKIPPED: the character device case needs root\n");
  for (const Case& c : cases) {
    CliResult result = Run("undump '" + json + "' -o '" + c.Target + "'");
    EXPECT_EQ(result.Exit, 1);
    EXPECT_EQ(result.Err, "vorn-cli: " + c.Target + ": " + c.Says + "\n");
  }
  struct stat info {};
  // Three cases mean that the device was made. Renaming a finished file over it would have left a
  // regular file in its place.
  if (cases.size() == 3) {
    EXPECT_TRUE(::stat(device.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
  }
  EXPECT_EQ(ReadBytes(readOnly), "old");
}

TEST_F(CliTest, SampleWritesScoredPatientsAndNeverOverwrites) {
  CliResult first = Run("sample '" + Dir.File("new/folder") + "'");
  EXPECT_EQ(first.Exit, 0) << first.Err;
  ASSERT_EQ(Lines(first.Out).size(), 5u);
  std::string avery = Dir.File("new/folder/Avery.VRN");
  // Four patients, one of them seen twice: a header and a row per visit.
  EXPECT_EQ(Lines(Run("visits '" + avery + "'").Out).size(), 3u);
  EXPECT_EQ(Lines(Run("visits '" + Dir.File("new/folder/Dale.VRN") + "'").Out).size(), 2u);
  EXPECT_EQ(ReadBytes(avery).size(), 776u);
  // Stored and afresh agree: the samples are written scored.
  EXPECT_EQ(Run("score --stored '" + avery + "'").Out, Run("score '" + avery + "'").Out);
  std::string before = ReadBytes(avery);
  // The second run finds the names taken: five error lines, status 1, and the first run's file
  // unchanged.
  CliResult second = Run("sample '" + Dir.File("new/folder") + "'");
  EXPECT_EQ(second.Exit, 1);
  EXPECT_EQ(Lines(second.Err).size(), 5u);
  EXPECT_EQ(ReadBytes(avery), before);
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  // k and x are never made, yet the status is 2 and not the 1 of a missing file, so the command
  // line is judged first. Some options need each other (--anonymise and --key-file), some exclude
  // each other (--identify and --anonymise), and --stored takes no value.
  for (const char* args : {"", "score", "score --bogus x", "frobnicate", "dump", "dump a b", "score --anonymise x",
                           "score --key-file k x", "score --identify --anonymise --key-file k x", "score --stored=1 x",
                           "undump a.json", "undump -o x.VRN", "report a -o b.pdf --page-size A5", "help frobnicate",
                           "sample", "fhir", "fhir --anonymise x", "fhir --key-file k x", "fhir -o '' x"}) {
    SCOPED_TRACE(args);
    CliResult result = Run(args);
    EXPECT_EQ(result.Exit, 2);
    EXPECT_NE(result.Err.find("Usage: vorn-cli"), std::string::npos);
  }
  CliResult help = Run("--help");
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(help.Out.find("Usage: vorn-cli"), std::string::npos);
  EXPECT_EQ(Run("--version").Out, "vorn-cli " VORN_VERSION "\n");
}

TEST_F(CliTest, EachCommandHasItsHelp) {
  // A command added to vorn-cli belongs in this list, or its help goes unchecked. The three ways
  // of asking for it must give the same text.
  for (const std::string command : {"score", "dump", "undump", "report", "visits", "audit", "sample", "fhir"}) {
    SCOPED_TRACE(command);
    CliResult help = Run("help " + command);
    EXPECT_EQ(help.Exit, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage: vorn-cli " + command + " ")) << help.Out;
    for (const char* part : {"Exit status:", "Example:\n  vorn-cli "})
      EXPECT_NE(help.Out.find(part), std::string::npos) << part;
    EXPECT_EQ(Run(command + " --help").Out, help.Out);
    EXPECT_EQ(Run(command + " -h").Out, help.Out);
  }
  EXPECT_NE(Run("help score").Out.find("global_missing"), std::string::npos);
  EXPECT_NE(Run("help dump").Out.find("TextTails"), std::string::npos);
  EXPECT_NE(Run("help visits").Out.find("global_change"), std::string::npos);
  EXPECT_NE(Run("--help").Out.find("\n  visits   "), std::string::npos);
  EXPECT_NE(Run("help fhir").Out.find("https://vorn.org/fhir/Questionnaire/tavernel"), std::string::npos);
}

TEST_F(CliTest, DumpPrintsTheWholeRecordAsJson) {
  TClientRecord r = test::FullRecord();
  r.Responses[14] = 'N';
  // JSON has no NaN, so it becomes null and the later items keep their places: the 6 is item 2,
  // reversed and answered B (8 - 2), and the 3 is item 3, answered C.
  r.ItemScores[0] = __builtin_nanf("");
  std::string path = MakeFile("c.VRN", r);
  CliResult result = Run("dump '" + path + "'");
  EXPECT_EQ(result.Exit, 0) << result.Err;
  for (const char* expected :
       {"\"FileMark\": \"QT\"", "\"LastName\": \"M\u00fcller\"", "\"Comments\": \"Line one\\r\\nLine \\\"two\\\"\"",
        "\"RightEarHAType\": 4", "\"Binaural\": 1", "\"OtherText\": \"Bluetooth\"",
        "\"Reserved\": \"0000000000000000000000000000000000000000\"", "\"Responses\": \"ABCDEFGABCDEFGN\"",
        "\"Scores\": [{\"Count\": 15, \"Missing\": 0, \"Total\": 51, \"Mean\": 3.4}, {\"Count\": 6,",
        "\"ItemScores\": [null, 6, 3, "}) {
    EXPECT_NE(result.Out.find(expected), std::string::npos) << expected << "\n" << result.Out;
  }
  EXPECT_EQ(Run("dump '" + Dir.File("none.VRN") + "'").Exit, 1);
}

// A vorn-cli that crashes fails its test, whether the shell ran it in its own
// place or reported the signal as its exit status.
TEST(CliRunnerTest, ACrashFailsTheTest) {
  // $$ is the shell that system() started, so that shell itself dies and the signal is in the wait
  // status. The macro passes only if the call fails with the given text.
  EXPECT_NONFATAL_FAILURE(test::CliExitCode(std::system("kill -SEGV $$")), "signal 11");
  // An inner shell dies here, and the outer one ends normally with 128 + 6 = 134, which must be
  // read as signal 6 as well.
  EXPECT_NONFATAL_FAILURE(test::CliExitCode(std::system("sh -c 'kill -ABRT $$'; exit $?")), "signal 6");
  // An ordinary status comes back without a failure, as many tests expect 1 or 2.
  EXPECT_EQ(test::CliExitCode(std::system("exit 2")), 2);
}

}  // namespace
}  // namespace vorn
