// vorn-cli report end to end: the real binary writes PDFs from files that the
// test makes, read back with poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "tests/support/CliRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteLimit.h"

namespace vorn {
namespace {

using Result = test::CliResult;
using test::ReadBytes;
using test::TempDir;

// Each test runs the command on patient files in a temporary folder and judges it by exit code,
// error text and the PDF it leaves. SetUp writes one patient file and two comparison files before
// each test, and Run starts the command on them. What poppler's tools print passes through Tool,
// which the other helpers parse for page count, paper size or lines of text; word positions are
// parsed outside the class by Words. The tools share one output file that each call overwrites, so
// their output is handed on as a string and not as a path.
class ReportCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two escapes are the UTF-8 bytes of one letter, so the name goes through the command as
    // non-ASCII text. A hex escape takes in every hex digit after it; the L ends this one.
    Patient = MakeFile("M\xc3\xbcLLER.VRN", test::FullRecord());
    TClientRecord other = test::FullRecord();
    // Both comparison files get the same record and date, so only the file name tells their legend
    // lines apart: "FIRST - 07/04/2025" and "SECOND - 07/04/2025".
    WriteTextField(other.TestDate, "07/04/2025");
    First = MakeFile("FIRST.VRN", other);
    Second = MakeFile("SECOND.VRN", other);
  }

  // With no display the command picks its platform itself; C unless told.
  Result Run(const std::string& args, const std::string& locale = "C") { return test::RunCli(Dir, args, locale); }

  std::string Tool(const std::string& command) {
    const std::string out = Dir.File("tool-out");
    // A failed tool is reported with its command and the test goes on, because ASSERT macros
    // cannot be used in a function that returns a value. The quotes hold only while the folder's
    // path has no single quote in it.
    EXPECT_EQ(std::system((command + " >'" + out + "' 2>/dev/null").c_str()), 0) << command;
    return ReadBytes(out);
  }
  int Pages(const std::string& pdf) {
    std::smatch m;
    // The match points into this string, so it has to be a named variable that lives as long as
    // the match is read.
    const std::string info = Tool("pdfinfo '" + pdf + "'");
    // With no page count in the output the result is -1, which fails the caller's comparison
    // instead of throwing from stoi.
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }
  std::string PageSize(const std::string& pdf) {
    std::smatch m;
    const std::string info = Tool("pdfinfo '" + pdf + "'");
    // The two numbers stay text as pdfinfo prints them, such as "595 x 842". An empty result means
    // that no size was found.
    return std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+)")) ? m[1].str() : "";
  }
  // The lines of one page's text, each without its leading and trailing blanks.
  std::vector<std::string> TextLines(const std::string& pdf, int page = 1) {
    // The same number for the first and last page limits the text to that page, and the final dash
    // sends it to standard output, where Tool collects it.
    std::istringstream text(
        Tool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
      // On a line of blanks alone the search gives npos, and the erase then empties the whole
      // line.
      line.erase(0, line.find_first_not_of(' '));
      // pdftotext ends a page with a form feed, which is cut here with the blanks. If nothing else
      // is left, npos + 1 wraps to 0 and the line becomes empty, so the next step drops it.
      line.erase(line.find_last_not_of(" \f") + 1);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  // Writes the record under the name in the test's folder, replacing a file already there, and
  // returns the full path for use in arguments.
  std::string MakeFile(const std::string& name, const TClientRecord& record) {
    const std::string path = Dir.File(name);
    test::WriteBytes(path, test::RecordBytes(record));
    return path;
  }
  // Keeps a path, or a value with a blank such as " 3", together as one argument. A single quote
  // inside the text is not escaped.
  std::string Quoted(const std::string& path) { return "'" + path + "'"; }

  TempDir Dir;
  std::string Patient, First, Second;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  // The whole line must be equal, so an expected text that shares its line with other text counts
  // as missing.
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReportCliTest, WritesTheWholePageWithTheComparisonsWithoutADisplay) {
  const std::string pdf = Dir.File("report.pdf");
  const Result result = Run("report " + Quoted(Patient) + " --compare " + Quoted(First) + " --compare " +
                            Quoted(Second) + " -o " + Quoted(pdf));
  // The checks below read the PDF, so a failed run stops the test here and shows the command's own
  // error.
  ASSERT_EQ(result.Exit, 0) << result.Err;
  EXPECT_EQ(Pages(pdf), 1);
  const std::string info = Tool("pdfinfo '" + pdf + "'");
  // The run of blanks is pdfinfo's column padding, and the three escaped bytes are an en dash in
  // UTF-8. The newline at the end makes the title match to its last character.
  EXPECT_NE(info.find("Title:           VORN report \xe2\x80\x93 M\xc3\xbcLLER.VRN\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         VORN\n"), std::string::npos) << info;
  const std::vector<std::string> lines = TextLines(pdf);
  // The elements must all be std::string for the loop to deduce the list's type; a bare literal
  // among them would not compile.
  for (const std::string& line : {
           std::string("Tavernel (VORN)"),
           std::string("Printed: March 5, 2026"),  // the clock that vorn-cli runs on
           std::string("NAME: M\xc3\xbcller, Anna K"),
           std::string("FILE NAME: M\xc3\xbcLLER.VRN"),
           std::string("Current Hearing Aid Experience: 1 to 10 years"),
           std::string("Degree of Hearing Difficulty: Severe"),
           std::string("Description of Hearing Aid(s)"),
           std::string("Type: BTE"),
           std::string("Directional Mic, Other(Bluetooth)"),
           std::string("VORN scores"),
           std::string("Response Pattern"),
           std::string("20th to 80th Percentile"),
           std::string("FIRST - 07/04/2025"),
           std::string("SECOND - 07/04/2025"),
       })
    EXPECT_TRUE(Has(lines, line)) << "missing: " << line;
}

TEST_F(ReportCliTest, EachCopyIsAPageOfItsOwn) {
  const std::string pdf = Dir.File("copies.pdf");
  ASSERT_EQ(Run("report " + Quoted(Patient) + " --copies 3 -o " + Quoted(pdf)).Exit, 0);
  // The loop below asks pdftotext for pages 1 to 3, so it runs only when all three are there.
  ASSERT_EQ(Pages(pdf), 3);
  for (int page = 1; page <= 3; ++page) {
    const std::vector<std::string> lines = TextLines(pdf, page);
    EXPECT_TRUE(Has(lines, "Tavernel (VORN)")) << page;
    EXPECT_TRUE(Has(lines, "NAME: M\xc3\xbcller, Anna K")) << page;
  }
}

TEST_F(ReportCliTest, PaperFollowsTheOptionsOrTheLocale) {
  // Without options the locale decides: A4 for de_DE, Letter for en_US. A named size wins over the
  // locale in either letter case and with a blank or an equals sign, and landscape swaps the
  // sides, 612 x 792 becoming 792 x 612.
  const struct {
    const char* Options;
    const char* Locale;
    const char* Size;
  } cases[] = {
      {"", "de_DE.UTF-8", "595 x 842"},
      {"", "en_US.UTF-8", "612 x 792"},
      {"--page-size a4", "en_US.UTF-8", "595 x 842"},
      {"--page-size LETTER --landscape", "C", "792 x 612"},
      {"--page-size=letter", "de_DE.UTF-8", "612 x 792"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Options) + " " + c.Locale);
    const std::string pdf = Dir.File("paper.pdf");
    ASSERT_EQ(Run("report " + Quoted(Patient) + " " + c.Options + " -o " + Quoted(pdf), c.Locale).Exit, 0);
    // The expected sizes are nine characters long. The cut drops decimals after the height, while
    // decimals in the width would shift the text and fail the check.
    EXPECT_EQ(PageSize(pdf).substr(0, 9), c.Size);
  }
}

TEST_F(ReportCliTest, PrintedDateNamesTheMonthInTheSystemsLanguage) {
  const std::string pdf = Dir.File("de.pdf");
  ASSERT_EQ(Run("report " + Quoted(Patient) + " -o " + Quoted(pdf), "de_DE.UTF-8").Exit, 0);
  // Only the month's name follows the locale; the order of month, day and year stays as in the
  // English line.
  EXPECT_TRUE(Has(TextLines(pdf), "Printed: M\xc3\xa4rz 5, 2026"));
}

// Names and months in Japanese print in a CJK font (the package recommends
// one): the PDF carries its glyphs, not empty boxes.
TEST_F(ReportCliTest, AJapaneseFileNameAndMonthPrintInACjkFont) {
  const std::string patient = MakeFile("\u60a3\u8005.VRN", test::FullRecord());  // "patient"
  const std::string pdf = Dir.File("ja.pdf");
  ASSERT_EQ(Run("report " + Quoted(patient) + " -o " + Quoted(pdf), "ja_JP.UTF-8").Exit, 0);
  const std::vector<std::string> lines = TextLines(pdf);
  EXPECT_TRUE(Has(lines, "Printed: 3\u6708 5, 2026")) << testing::PrintToString(lines);
  // The start of the line is enough here, so text that pdftotext sets after the name on the same
  // line does no harm.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("FILE NAME: \u60a3\u8005.VRN");
  })) << testing::PrintToString(lines);
  // Extracted text shows which characters the PDF holds but not which font draws them, so the font
  // list is checked as well.
  const std::string fonts = Tool("pdffonts '" + pdf + "'");
  EXPECT_TRUE(fonts.find("WenQuanYi") != std::string::npos || fonts.find("CJK") != std::string::npos) << fonts;
}

struct Box {
  // X is the left edge and Y the top edge, as pdftotext measures from the top of the page; a
  // larger Y is further down.
  double X, Y, Height;
};

// The place of the first word of each kind on page 1, in points, and the page's size.
std::map<std::string, Box> Words(const std::string& bbox, double& pageW, double& pageH) {
  std::smatch m;
  std::regex_search(bbox, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
  // If no page tag matched, the group is empty and stod throws, which fails the test rather than
  // leaving a size of zero to divide by.
  pageW = std::stod(m[1]);
  pageH = std::stod(m[2]);
  std::map<std::string, Box> words;
  // The right edge is matched but not captured, so the groups are left, top, bottom and the word
  // itself.
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)<");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double y = std::stod((*it)[2]);
    // try_emplace leaves an entry that exists alone, so a word that comes up again keeps its first
    // place. A top of 120 and a bottom of 130 give a height of 10.
    words.try_emplace((*it)[4], Box{std::stod((*it)[1]), y, std::stod((*it)[3]) - y});
  }
  return words;
}

TEST_F(ReportCliTest, LandscapeKeepsTheBlocksAtTheirFractionsAndTheTextAtItsSizeButOnTheRight) {
  // Empty during the first pass, which fills it; the second pass compares with it. The upright
  // page must therefore come first in the loop.
  std::map<std::string, Box> portrait;
  for (const char* orientation : {"", "--landscape"}) {
    SCOPED_TRACE(orientation);
    const std::string pdf = Dir.File("turned.pdf");
    ASSERT_EQ(Run("report " + Quoted(Patient) + " --page-size A4 " + orientation + " -o " + Quoted(pdf)).Exit, 0);
    double pageW = 0, pageH = 0;
    const auto words = Words(Tool("pdftotext -bbox '" + pdf + "' -"), pageW, pageH);
    // Differences of places, so that the check holds on any printable area:
    // the patient line runs from W x 0.05 to W x 0.7,
    // the ear lines from H x 0.335 to H x 0.395, the item chart's rows begin at H x 0.65.
    EXPECT_NEAR((words.at("TEST").X - words.at("NAME:").X) / pageW, 0.65, 0.03);
    // 0.395 - 0.335 = 0.06 of the height, from the first ear line to the last.
    EXPECT_NEAR((words.at("Fit").Y - words.at("Make:").Y) / pageH, 0.06, 0.004);
    // One row is 0.015 of the height: about 12.6 points on upright A4 but only 8.9 on the turned
    // page.
    EXPECT_NEAR((words.at("Model:").Y - words.at("Make:").Y) / pageH, 0.015, 0.002);
    if (portrait.empty()) {
      portrait = words;
    } else {
      // The texts keep their size, but for the two boxes on the right, whose
      // rows on a page this low would run into their rules at 8 points.
      EXPECT_NEAR(words.at("Tavernel").Height, portrait.at("Tavernel").Height, 0.1);
      EXPECT_NEAR(words.at("Printed:").Height, portrait.at("Printed:").Height, 0.1);
      // The text shrinks from 8 points to 6, so a word 10 high becomes 7.5. The product is taken
      // first and in floating point; 6 / 8 in parentheses would be an integer 0.
      EXPECT_NEAR(words.at("Make:").Height, portrait.at("Make:").Height * 6 / 8, 0.1);
    }
  }
}

TEST_F(ReportCliTest, FailuresAndUsageErrorsAsTheOtherCommands) {
  const std::string shortFile = Dir.File("SHORT.VRN");
  // Two bytes are far from a patient file's 776, so the file exists and can be read but is refused
  // for its length.
  test::WriteBytes(shortFile, "QT");
  const std::string pdf = Dir.File("out.pdf");
  // Exit code 1 stands for a file that cannot be read or written, 2 for a command line that is
  // wrong in itself. The message is only a part of the error text, enough to show which file or
  // option is meant.
  const struct {
    std::string Args;
    int Exit;
    std::string Message;
  } cases[] = {
      {"report " + Quoted(Dir.File("NONE.VRN")) + " -o " + Quoted(pdf), 1, "NONE.VRN"},
      {"report " + Quoted(shortFile) + " -o " + Quoted(pdf), 1, "is 2 bytes long; a patient file is 776 bytes"},
      {"report " + Quoted(Patient) + " --compare " + Quoted(shortFile) + " -o " + Quoted(pdf), 1,
       "SHORT.VRN: the file is 2 bytes long"},
      {"report " + Quoted(Patient) + " --compare " + Quoted(Dir.File("GONE.VRN")) + " -o " + Quoted(pdf), 1,
       "GONE.VRN"},
      {"report " + Quoted(Patient) + " -o " + Quoted(Dir.File("no-folder/out.pdf")), 1, "no-folder/out.pdf"},
      {"report " + Quoted(Patient), 2, "-o OUT.pdf"},
      {"report " + Quoted(Patient) + " " + Quoted(First) + " -o " + Quoted(pdf), 2, "exactly one patient file"},
      {"report " + Quoted(Patient) + " --copies 0 -o " + Quoted(pdf), 2, "--copies"},
      // One rule for numbers, as SOURCE_DATE_EPOCH's: the digits alone.
      {"report " + Quoted(Patient) + " --copies " + Quoted(" 3") + " -o " + Quoted(pdf), 2, "--copies"},
      {"report " + Quoted(Patient) + " --copies +3 -o " + Quoted(pdf), 2, "--copies"},
      {"report " + Quoted(Patient) + " --copies 1000 -o " + Quoted(pdf), 2, "--copies"},
      {"report " + Quoted(Patient) + " --page-size A5 -o " + Quoted(pdf), 2, "--page-size"},
      {"report " + Quoted(Patient) + " --copies=0 -o " + Quoted(pdf), 2, "--copies"},
      {"report " + Quoted(Patient) + " --landscape=yes -o " + Quoted(pdf), 2, "--landscape takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const Result result = Run(c.Args);
    // These checks do not stop the loop, so one wrong case still lets the later ones run.
    EXPECT_EQ(result.Exit, c.Exit);
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
  }
}

// A PDF file is printable to its edges: every place is the page's own fraction.
TEST_F(ReportCliTest, ThePageStartsAtThePaperCornerOfAPdfFile) {
  for (const char* size : {"A4", "Letter"}) {
    SCOPED_TRACE(size);
    const std::string pdf = Dir.File("corner.pdf");
    ASSERT_EQ(Run("report " + Quoted(Patient) + " --page-size " + size + " -o " + Quoted(pdf)).Exit, 0);
    double pageW = 0, pageH = 0;
    const auto words = Words(Tool("pdftotext -bbox '" + pdf + "' -"), pageW, pageH);
    // Places are measured from the paper's edge here: 0.05 of A4's 595 points is about 29.8, and
    // of Letter's 612 points 30.6. A margin added by the printing would move every word and show
    // up at once.
    EXPECT_NEAR(words.at("NAME:").X, pageW * 0.05, 0.5);
    EXPECT_NEAR(words.at("FILE").X, pageW * 0.42, 0.5);
    EXPECT_NEAR(words.at("TEST").X, pageW * 0.7, 0.5);
    // The top of the word's box is compared, about 117.9 points down on A4 (842 x 0.14).
    EXPECT_NEAR(words.at("NAME:").Y, pageH * 0.14, 1.0);
    EXPECT_NEAR(words.at("Tavernel").Y, pageH * 0.088, 1.0);
  }
}

TEST_F(ReportCliTest, CopiesInAFileAreIdenticalPages) {
  const std::string pdf = Dir.File("copies.pdf");
  ASSERT_EQ(Run("report " + Quoted(Patient) + " --compare " + Quoted(First) + " --copies 3 -o " + Quoted(pdf)).Exit, 0);
  // Renders one page to an image. With -singlefile the name gets no page number, so the result is
  // the base name with ".ppm" after it, and each page needs a base of its own.
  auto picture = [&](int page) {
    const std::string base = Dir.File("page" + std::to_string(page));
    Tool("pdftoppm -r 40 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" +
         base + "'");
    return ReadBytes(base + ".ppm");
  };
  const std::string first = picture(1);
  // Without this check three empty images would pass as identical pages.
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(picture(2) == first);
  EXPECT_TRUE(picture(3) == first);
}

TEST_F(ReportCliTest, RefusesAnOutputThatWouldReplaceAPatientFileOrNeverBeWritten) {
  const std::string oldPatient = MakeFile("OLD.vrn", test::FullRecord());
  const std::string link = Dir.File("link.pdf");
  // A hard link is a second name for the same file, so comparing paths would not reveal that the
  // output is the patient file.
  ASSERT_EQ(::link(Patient.c_str(), link.c_str()), 0);
  const std::string symlink = Dir.File("symlink.pdf");  // to the other patient's file
  // A relative target is resolved from the folder of the link, not from the working directory.
  std::filesystem::create_symlink("OLD.vrn", symlink);
  const std::string fifo = Dir.File("fifo.pdf");
  // Opening a pipe to write would wait for a reader, so the command has to turn it down before it
  // opens it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The extra "/./" spells the path of the patient file differently, so the comparison is
  // recognised only if the file itself is, and not the text of its path.
  const std::string samePatient = Dir.Path() + "/./" + "M\xc3\xbcLLER.VRN";
  const struct {
    std::string Args;
    std::string Message;
  } cases[] = {
      {Quoted(Patient) + " -o " + Quoted(Patient), "this is the patient file"},
      {Quoted(Patient) + " -o " + Quoted(link), "this is the patient file"},
      {Quoted(Patient) + " --compare " + Quoted(First) + " -o " + Quoted(First), "this is a comparison file"},
      {Quoted(Patient) + " -o " + Quoted(oldPatient), "a report is never written over a patient file"},
      {Quoted(Patient) + " -o " + Quoted(symlink), "\"" + symlink + "\" is, or leads to, a patient file"},
      {Quoted(Patient) + " -o " + Quoted(Dir.File("NEW.Vrn")), "a report is never written over a patient file"},
      {Quoted(Patient) + " -o " + Quoted(fifo), "not a regular file"},
      {Quoted(Patient) + " --compare " + Quoted(samePatient) + " -o " + Quoted(Dir.File("out.pdf")),
       "The file you attempted to import was the current subject's file."},
  };
  // Taken before the runs, so that the checks after the loop can show that no refused run changed
  // a file.
  const std::string patientBytes = ReadBytes(Patient);
  const std::string firstBytes = ReadBytes(First);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    const Result result = Run("report " + c.Args);
    EXPECT_EQ(result.Exit, 2);
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
  }
  EXPECT_EQ(ReadBytes(Patient), patientBytes);
  EXPECT_EQ(ReadBytes(First), firstBytes);
  // This file is named directly in one case and reached through the symbolic link in another, so
  // one check covers both.
  EXPECT_EQ(ReadBytes(oldPatient), test::RecordBytes(test::FullRecord()));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out.pdf")));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("NEW.Vrn")));
  // The same file under another letter case is another patient's, as Import takes it.
  const std::string otherCase = MakeFile("m\xc3\xbcller.VRN", test::FullRecord());
  // The contents are byte for byte the patient's, yet the comparison is accepted: the file
  // decides, not what is in it. This needs a file system that tells letter cases apart, or the new
  // file would have replaced the patient's.
  EXPECT_EQ(
      Run("report " + Quoted(Patient) + " --compare " + Quoted(otherCase) + " -o " + Quoted(Dir.File("ok.pdf"))).Exit,
      0);
}

TEST_F(ReportCliTest, AFullDiskLeavesNoBrokenPdfAndKeepsTheOlderOne) {
  const std::string pdf = Dir.File("report.pdf");
  test::WriteBytes(pdf, "the report of yesterday");
  {
    // The limit is 8192 bytes and lasts to the end of this block, so the write fails partway
    // through the PDF and the checks below run without it.
    test::WriteLimit limit(8 * 1024);  // the report takes tens of kilobytes
    const Result result = Run("report " + Quoted(Patient) + " -o " + Quoted(pdf));
    EXPECT_EQ(result.Exit, 1);
    EXPECT_NE(result.Err.find("report.pdf"), std::string::npos) << result.Err;
  }
  // The older report survives byte for byte, so the failed run cannot have written into it
  // directly.
  EXPECT_EQ(ReadBytes(pdf), "the report of yesterday");
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

  // Every write to this device fails for lack of space. It is no regular file either, but unlike
  // the pipe it gets as far as the writing, hence exit code 1 and not 2.
  const Result full = Run("report " + Quoted(Patient) + " -o /dev/full");
  EXPECT_EQ(full.Exit, 1);
  EXPECT_NE(full.Err.find("No space left on device"), std::string::npos) << full.Err;
}

// The same files and SOURCE_DATE_EPOCH give the same bytes, whenever the
// report is made: its printed date and the PDF's own come from the epoch.
TEST_F(ReportCliTest, SourceDateEpochGivesTheSameBytesOnAnyDay) {
  const std::string first = Dir.File("first.pdf"), second = Dir.File("second.pdf");
  const std::string args = "report " + Quoted(Patient) + " --compare " + Quoted(First) + " --compare " + Quoted(Second);
  ASSERT_EQ(Run(args + " -o " + Quoted(first)).Exit, 0);
  ::sleep(1);  // the PDF's creation date counts seconds
  // The second run also has another time zone, five hours behind UTC, so a local time anywhere in
  // the PDF would make the bytes differ.
  ASSERT_EQ(test::RunCli(Dir, args + " -o " + Quoted(second), "C", "TZ=EST5EDT").Exit, 0);
  // Comparing inside EXPECT_TRUE keeps the PDF's bytes out of the failure message.
  EXPECT_TRUE(ReadBytes(first) == ReadBytes(second)) << "the two reports differ";
  EXPECT_NE(Tool("pdfinfo -isodates '" + first + "'").find("2026-03-05T12:00:00"), std::string::npos);

  const std::string epoch1999 = Dir.File("1999.pdf");
  // POSIX zones count westward, so CET-1 is one hour ahead of UTC. Local time would be 00:59:59 on
  // January 1, 2000, and the printed date shows which of the two is used.
  ASSERT_EQ(test::RunCli(Dir, "report " + Quoted(Patient) + " -o " + Quoted(epoch1999), "C",
                         "SOURCE_DATE_EPOCH=946684799 TZ=CET-1")
                .Exit,
            0);
  EXPECT_TRUE(Has(TextLines(epoch1999), "Printed: December 31, 1999"));  // 23:59:59 UTC, 2000 in Berlin
}

TEST_F(ReportCliTest, ASourceDateEpochThatIsNoNumberOfSecondsIsAUsageError) {
  // The long value has twenty digits and exceeds the largest 64-bit number, 18446744073709551615.
  // The signs and blanks are there because common number parsers would let some of them through.
  for (const char* value : {"yesterday", "-1", "1.5", "99999999999999999999", " 17", "+17", "17 "}) {
    const Result result = test::RunCli(Dir, "report " + Quoted(Patient) + " -o " + Quoted(Dir.File("r.pdf")), "C",
                                       "SOURCE_DATE_EPOCH=" + Quoted(value));
    // The value is given with each check because the loop has no trace of its own.
    EXPECT_EQ(result.Exit, 2) << value;
    EXPECT_NE(result.Err.find("SOURCE_DATE_EPOCH"), std::string::npos) << result.Err;
  }
}

}  // namespace
}  // namespace vorn
