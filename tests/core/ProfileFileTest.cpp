/*
 * Checks the reading and editing of INI text through TProfileFile. FromText works on a string,
 * while the constructor takes a path and loads the file. WriteString changes the text held in
 * memory, which Text returns, and Save puts it on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileError.h"
#include "core/ProfileFile.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

TEST(ProfileFileTest, ReadsWindowsTextAsItStands) {
  // Spaces around the section name, key and value are dropped, as is the carriage return, and
  // names match in any case.
  TProfileFile profile =
      TProfileFile::FromText("x.ini", "; comment\r\n[ Information ]\r\n  DATAPATH = C:\\Data\\ \r\nNext=1\r\n");
  EXPECT_EQ(profile.ReadString("information", "DataPath"), "C:\\Data\\");
  EXPECT_EQ(profile.ReadString("Information", "Next"), "1");
  EXPECT_EQ(profile.ReadString("Information", "Missing"), std::nullopt);
  EXPECT_EQ(profile.ReadString("Other", "DataPath"), std::nullopt);
  // A key with nothing after the equals sign reads as an empty string, which callers can tell from
  // nullopt for an absent key.
  EXPECT_EQ(TProfileFile::FromText("x.ini", "[A]\nK=\n").ReadString("A", "K"), "");
  EXPECT_EQ(TProfileFile::FromText("x.ini", "[A]\n;K=1\n").ReadString("A", "K"), std::nullopt);
}

TEST(ProfileFileTest, WritingKeepsEveryOtherLineInItsPlace) {
  struct Case {
    const char* Before;
    const char* After;
  };
  // In order: empty text gets the section with plain newlines; a missing section goes at the end
  // after a blank line, with the file's own CRLF endings; a missing key goes after the section's
  // last entry, ahead of the blank line; an existing key keeps its spelling and place, and only
  // its value changes.
  for (Case c :
       {Case{"", "[Information]\nDataPath=/d/\n"},
        Case{"; top\r\n[Other]\r\nA=1\r\n", "; top\r\n[Other]\r\nA=1\r\n\r\n[Information]\r\nDataPath=/d/\r\n"},
        Case{"[information]\nB=2\n\n[Z]\n", "[information]\nB=2\nDataPath=/d/\n\n[Z]\n"},
        Case{"[Information]\ndatapath=old\n; note\n", "[Information]\ndatapath=/d/\n; note\n"}}) {
    TProfileFile profile = TProfileFile::FromText("x.ini", c.Before);
    profile.WriteString("Information", "DataPath", "/d/");
    EXPECT_EQ(profile.Text(), c.After) << c.Before;
  }
}

TEST(ProfileFileTest, MissingFileIsEmptyAndUnreadableOneIsAnError) {
  test::TempDir dir;
  // A missing file is no error: the profile starts empty, and Save below creates the file.
  TProfileFile missing(dir.File("none.ini"));
  EXPECT_EQ(missing.ReadString("Information", "DataPath"), std::nullopt);
  missing.WriteString("Information", "DataPath", "\xe9t\xe9/");  // Windows-1252 bytes stay bytes
  missing.Save();
  EXPECT_EQ(test::ReadBytes(dir.File("none.ini")), "[Information]\nDataPath=\xe9t\xe9/\n");
  std::filesystem::create_directory(dir.File("folder.ini"));
  // A folder exists at this path but cannot be read as a file, so it must not pass for an empty
  // profile.
  EXPECT_THROW(TProfileFile(dir.File("folder.ini")), EFileError);
}

}  // namespace
}  // namespace vorn
