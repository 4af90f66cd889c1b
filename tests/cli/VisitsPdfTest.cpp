// vorn-cli visits --pdf: the visits page of a patient file's folder as a PDF,
// read back with poppler's pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "cli/VisitsPdf.h"
#include "tests/support/TempDir.h"
#include "tests/support/VisitsFolder.h"

namespace vorn {
namespace {

// Makes the visits page by calling RunVisitsPdf inside the test process and checks its return
// code, the PDF's raw bytes and the text drawn from it. SetUp fills a fresh folder with visits,
// Run turns bare file names into paths there and passes a fixed moment, and Text reads a finished
// PDF back. Run must come before Text, which expects the PDF to exist.
class VisitsPdfTest : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteVisitsFolder(Dir); }
  int Run(const std::string& file, const std::string& out, const std::string& folder = {}) {
    // Without a folder the visits are looked for beside the file itself. The fixed number of
    // seconds is midnight UTC on December 31, 2025, the creation date that the first test finds in
    // the PDF.
    return RunVisitsPdf({Dir.File(file), folder.empty() ? Dir.Path() : folder, Dir.File(out), 1767139200}, stderr);
  }
  std::string Text(const std::string& pdf) {
    const std::string out = Dir.File("text");
    // The -layout option keeps the text placed much as on the page. The output file is the same
    // for each call and is overwritten.
    EXPECT_EQ(std::system(("pdftotext -layout '" + Dir.File(pdf) + "' '" + out + "'").c_str()), 0);
    return test::ReadBytes(out);
  }
  test::TempDir Dir;
};

int PdfPages(const std::string& bytes) {
  // The last character class leaves out "/Type /Pages", the node that holds the pages together, so
  // only the pages themselves are counted.
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

// The file as it is on disk is one of the visits, none of them "now"; the
// same folder and moment give the same bytes.
TEST_F(VisitsPdfTest, WritesOnePageOfThePatientsVisitsTheSameEachTime) {
  ASSERT_EQ(Run("Mueller-third.VRN", "a.pdf"), 0);
  ASSERT_EQ(Run("Mueller-third.VRN", "b.pdf"), 0);
  const std::string pdf = test::ReadBytes(Dir.File("a.pdf"));
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(pdf, test::ReadBytes(Dir.File("b.pdf")));
  EXPECT_NE(pdf.find("/CreationDate (D:20251231000000Z)"), std::string::npos);
  const std::string text = Text("a.pdf");
  // Each search starts where the last name was found, so a name that stands too early on the page
  // counts as missing. After a miss the position stays, and the later names are still checked.
  std::size_t at = 0;
  for (const char* file : {"Mueller-first.VRN", "Mueller-second.VRN", "Mueller-third.VRN", "Mueller-undated.VRN"}) {
    const std::size_t found = text.find(file, at);
    EXPECT_NE(found, std::string::npos) << file << " in order in:\n" << text;
    at = found == std::string::npos ? at : found;
  }
  for (const char* absent : {"Mueller-other-id", "Brook", "(now)"}) EXPECT_EQ(text.find(absent), std::string::npos);
}

TEST_F(VisitsPdfTest, LooksInTheFolderGivenAndSaysWhenThereIsOneVisit) {
  const std::string other = Dir.File("other");
  std::filesystem::create_directory(other);
  // The copy gets a new name, so its place in the text proves that the page was made from the
  // given folder.
  std::filesystem::copy_file(Dir.File("Mueller-second.VRN"), other + "/Second.VRN");
  ASSERT_EQ(Run("Mueller-first.VRN", "one.pdf", other), 0);
  const std::string text = Text("one.pdf");
  EXPECT_NE(text.find("Second.VRN"), std::string::npos) << text;
  // The file named in the call lies outside that folder and is not listed, which leaves a single
  // visit.
  EXPECT_EQ(text.find("Mueller-first.VRN"), std::string::npos);
  EXPECT_NE(text.find("only one visit"), std::string::npos);
}

TEST_F(VisitsPdfTest, RefusesToWriteOverAPatientFile) {
  // The patient's own file, another patient's, and a name that does not exist yet: the last can be
  // refused only for its ending.
  for (const char* out : {"Mueller-third.VRN", "Brook-once.VRN", "new.vrn"}) {
    SCOPED_TRACE(out);
    const bool existed = std::filesystem::exists(Dir.File(out));
    const std::string before = existed ? test::ReadBytes(Dir.File(out)) : "";
    EXPECT_EQ(Run("Mueller-third.VRN", out), 2);
    // A refused run must neither remove a file nor leave a new one behind.
    EXPECT_EQ(std::filesystem::exists(Dir.File(out)), existed);
    if (existed) {
      EXPECT_EQ(test::ReadBytes(Dir.File(out)), before);
    }
  }
}

}  // namespace
}  // namespace vorn
