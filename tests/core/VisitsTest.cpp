/*
 * Tests how visit files in a folder are found, matched to one patient and put in date order. The
 * first tests cover the parts alone: reading dates, comparing identities and grouping files. The
 * later ones write record files into a temporary folder and run FindVisits over them, with or
 * without the path of the file that the on-screen record came from. The last checks which
 * directory entries count as patient files at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/Visits.h"
#include "tests/support/VisitsFolder.h"

namespace vorn {
namespace {

using test::MuellerVisits;

TEST(VisitsTest, ReadsMonthDayYearWithAnyOfThreeSeparators) {
  struct Case {
    const char* Text;
    std::optional<TVisitDate> Date;
  };
  // The year needs four digits and a sign is refused even where the length fits, as in
  // "01/01/-202". Days are checked against the month and leap year, so 2/29 passes in 2024 and
  // fails in 2025.
  for (const Case& c :
       {Case{"03/02/2025", TVisitDate{2025, 3, 2}}, Case{"9.15.2025", TVisitDate{2025, 9, 15}},
        Case{"01-20-2026", TVisitDate{2026, 1, 20}}, Case{" 2/29/2024 ", TVisitDate{2024, 2, 29}},
        Case{"2/29/2025", std::nullopt}, Case{"13/01/2025", std::nullopt}, Case{"00/10/2025", std::nullopt},
        Case{"4/31/2025", std::nullopt}, Case{"03/02/25", std::nullopt}, Case{"03/02/2025/1", std::nullopt},
        Case{"3 2 2025", std::nullopt}, Case{"+3/2/2025", std::nullopt}, Case{"01/01/-202", std::nullopt},
        Case{"-1/01/2025", std::nullopt}, Case{"", std::nullopt}, Case{"next week", std::nullopt}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ReadVisitDate(c.Text), c.Date);
  }
  EXPECT_EQ(DaysSinceEpoch({1970, 1, 1}), 0);
  // February 29, 2024 lies between the two dates, hence 2 days and not 1.
  EXPECT_EQ(DaysSinceEpoch({2024, 3, 1}) - DaysSinceEpoch({2024, 2, 28}), 2);
}

TEST(VisitsTest, TellsPatientsApartByIdNumberElseByNameAndBirthDate) {
  const TPatientIdentity anna{"a-1007", "m\xfcller", "anna", "04/12/1941"};
  struct Case {
    const char* Why;
    TPatientIdentity Other;
    bool Same;
  };
  // When both sides have an ID#, it alone decides. If either lacks one, name and birth date must
  // both agree.
  for (const Case& c : {
           Case{"same ID#, other name", {"a-1007", "brook", "sam", "01/01/1950"}, true},
           Case{"other ID#, same name", {"b-2000", "m\xfcller", "anna", "04/12/1941"}, false},
           Case{"one has no ID#, same name", {"", "m\xfcller", "anna", "04/12/1941"}, true},
           Case{"one has no ID#, other birth date", {"", "m\xfcller", "anna", "04/12/1942"}, false},
       }) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(SamePatient(anna, c.Other), c.Same);
  }
  TClientRecord r = test::FullRecord();
  // Byte 0xDC is the capital of 0xFC in Windows-1252, so case folding has to work beyond ASCII for
  // this name to match anna.
  WriteTextField(r.LastName, " M\xdcLLER\t");
  WriteTextField(r.ID, " a-1007 ");
  EXPECT_EQ(IdentityOf(r), anna) << "blanks trimmed, Windows-1252 capitals folded";
}

TEST(VisitsTest, GroupsFilesIntoPatientsWithoutJoiningTwoIdNumbers) {
  // Groups are numbered in order of first appearance. In the second call noId matches the names of
  // both "a" and "b", so it stays alone as group 0 and they become 1 and 2.
  const TPatientIdentity withId{"a", "x", "y", "1"}, otherId{"b", "x", "y", "1"}, noId{"", "x", "y", "1"},
      alone{"", "z", "y", "1"}, onlyName{"", "q", "q", "2"};
  // A file without an ID# joins the one ID# with its name...
  EXPECT_EQ(GroupPatients({withId, noId, alone, noId, alone}), (std::vector<std::size_t>{0, 0, 1, 0, 1}));
  // ...but not one of two, and files without any ID# group by name.
  EXPECT_EQ(GroupPatients({noId, withId, otherId, onlyName, onlyName}), (std::vector<std::size_t>{0, 1, 2, 3, 3}));
}

TEST(VisitsTest, FindsAPatientsVisitsInDateOrderAndCountsWhatItSkips) {
  test::TempDir dir;
  test::WriteVisitsFolder(dir);
  // The search starts from the third visit's record but must return the whole series, so the
  // starting record only says who the patient is.
  const TFolderVisits found = FindVisits(test::VisitRecord(MuellerVisits[2]), dir.Path());
  ASSERT_EQ(found.Visits.size(), MuellerVisits.size());
  for (std::size_t i = 0; i < MuellerVisits.size(); ++i) {
    EXPECT_EQ(found.Visits[i].File, dir.File(MuellerVisits[i].Name));
    EXPECT_FALSE(found.Visits[i].Now);
  }
  // A visit whose date cannot be read is kept and sorted after the dated ones.
  EXPECT_FALSE(found.Visits.back().Date.has_value());
  EXPECT_EQ(found.NotPatientFiles, 1u);

  TClientRecord brook;
  ReadRecordFile(dir.File("Brook-once.VRN"), brook);
  EXPECT_EQ(FindVisits(brook, dir.Path()).Visits.size(), 1u);
}

TEST(VisitsTest, ThePatientOnScreenStandsInPlaceOfItsOwnFile) {
  test::TempDir dir;
  test::WriteVisitsFolder(dir);
  TClientRecord onScreen = test::VisitRecord(MuellerVisits[0]);
  WriteTextField(onScreen.TestDate, "12/31/2026");  // changed, not saved
  const TFolderVisits found = FindVisits(onScreen, dir.Path(), dir.File(MuellerVisits[0].Name));
  ASSERT_EQ(found.Visits.size(), MuellerVisits.size());
  EXPECT_EQ(found.Visits[0].File, dir.File(MuellerVisits[1].Name));
  EXPECT_TRUE(found.Visits[2].Now);  // after the third visit, before the undated one
  EXPECT_EQ(ReadTextField(found.Visits[2].Record.TestDate), "12/31/2026");

  // With an empty path the record replaces no file, so it is listed beside the saved copy of the
  // same visit and the count rises by one.
  const TFolderVisits unsaved = FindVisits(onScreen, dir.Path(), std::string());
  EXPECT_EQ(unsaved.Visits.size(), MuellerVisits.size() + 1);
}

TEST(VisitsTest, ScoresEachVisitFromItsAnswersNotFromWhatItsFileStores) {
  test::TempDir dir;
  const TClientRecord fresh = test::VisitRecord(MuellerVisits[0]);
  TClientRecord stale = fresh;
  // The file differs from fresh only in its stored means. Getting the fresh means back shows that
  // they were worked out again from the answers after reading.
  for (TScoreBlock& block : stale.Scores) block.Mean = 9;
  test::WriteBytes(dir.File(MuellerVisits[0].Name), test::RecordBytes(stale));
  const TFolderVisits found = FindVisits(fresh, dir.Path());
  ASSERT_EQ(found.Visits.size(), 1u);
  for (int block = 0; block < ScoreBlockCount; ++block)
    EXPECT_EQ(found.Visits[0].Record.Scores[block].Mean, fresh.Scores[block].Mean) << block;
}

TEST(VisitsTest, FollowsOnlyTheUsersOwnLinksAndNoFolders) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  test::WriteBytes(dir.File("a.VRN"), test::RecordBytes(test::FullRecord()));
  fs::create_symlink("a.VRN", dir.File("link.vrn"));
  // The folder has a matching suffix and is still left out; "a.VRN.bak" fails on its ending, while
  // the lower-case "link.vrn" is accepted.
  fs::create_directory(dir.File("folder.VRN"));
  test::WriteBytes(dir.File("a.VRN.bak"), test::RecordBytes(test::FullRecord()));
  EXPECT_EQ(PatientFilesIn(dir.Path()), (std::vector<std::string>{dir.File("a.VRN"), dir.File("link.vrn")}));
  // Only root can give a link to another owner, so this part runs only as root. lchown changes the
  // link itself and leaves a.VRN with its owner, so only the link drops out.
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(dir.File("link.vrn").c_str(), 65534, 65534), 0);
    EXPECT_EQ(PatientFilesIn(dir.Path()), (std::vector<std::string>{dir.File("a.VRN")}));
  }
}

}  // namespace
}  // namespace vorn
