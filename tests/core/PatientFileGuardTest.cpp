/*
 * Checks which report targets PatientFileRefusal turns down. One temporary folder is filled with
 * records, other files and symbolic links, and a table then asks about each name in turn. A target
 * is refused for a .VRN name in either case, for content that is a marked record, or for a link
 * that leads to such a file. The answer is a message when refused and empty otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PatientFileGuard.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::RecordBytes;
using test::WriteBytes;

// A report may go to any file but a patient file, whatever name or link leads there.
TEST(PatientFileGuardTest, RefusesEveryWayToAPatientFileAndNothingElse) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  const std::string record = RecordBytes(test::FullRecord());
  WriteBytes(dir.File("Brook.VRN"), record);
  WriteBytes(dir.File("record-under-another-name.pdf"), record);
  WriteBytes(dir.File("old-report.pdf"), "%PDF-1.4\n" + std::string(30000, 'x'));
  // Swapping the first two bytes keeps the length at 776, so this shows that size alone does not
  // make a patient file.
  WriteBytes(dir.File("not-marked.bin"), "XX" + record.substr(2));  // a record's size, not its mark
  fs::create_directory(dir.File("other"));
  fs::create_symlink("Brook.VRN", dir.File("link.pdf"));
  fs::create_symlink("link.pdf", dir.File("link-to-link.pdf"));
  // A relative link is resolved from the folder that holds it, so "../Brook.VRN" leads from other/
  // back to the record.
  fs::create_symlink("../Brook.VRN", dir.File("other/up.pdf"));
  fs::create_symlink("Gone.vrn", dir.File("dangling.pdf"));  // writing through it makes a .vrn
  fs::create_symlink("old-report.pdf", dir.File("to-report.pdf"));
  // A link to itself never reaches a file; the table expects no refusal for it, and the check must
  // still come to an end.
  fs::create_symlink("loop.pdf", dir.File("loop.pdf"));
  struct Case {
    const char* Name;
    bool Refused;
  };
  // "new.vRn" does not exist, so its name alone decides, whatever the case of its letters. "VRN"
  // has no dot and so no extension, and passes.
  for (Case c : {Case{"Brook.VRN", true}, Case{"new.vRn", true}, Case{"record-under-another-name.pdf", true},
                 Case{"link.pdf", true}, Case{"link-to-link.pdf", true}, Case{"other/up.pdf", true},
                 Case{"dangling.pdf", true}, Case{"old-report.pdf", false}, Case{"not-marked.bin", false},
                 Case{"new.pdf", false}, Case{"to-report.pdf", false}, Case{"loop.pdf", false}, Case{"VRN", false}}) {
    SCOPED_TRACE(c.Name);
    const std::optional<std::string> refusal = PatientFileRefusal(dir.File(c.Name));
    EXPECT_EQ(refusal.has_value(), c.Refused);
    if (refusal) {
      // The message names the path that was asked about, not the file a link leads to.
      EXPECT_EQ(*refusal, "\"" + dir.File(c.Name) +
                              "\" is, or leads to, a patient file; a report is never written over a patient file");
    }
  }
}

}  // namespace
}  // namespace vorn
