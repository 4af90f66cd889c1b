// A patient file in a folder that several workstations share: a save never
// replaces another workstation's save without asking, and a file that another
// running copy has open says so when it is opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>

#include "app/AppState.h"
#include "core/AtomicFile.h"
#include "core/ClientRecord.h"
#include "core/DiskState.h"
#include "core/TextFields.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/MarkInAnotherProcess.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::ShellTest;

void TypeLastName(const QString& text) {
  auto* box = fmWinMain->findChild<QLineEdit*>("EditLastName");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
}

std::string LastNameIn(const QString& path) {
  const std::string bytes = ReadBytes(LocalPath(path));
  TClientRecord record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return ReadTextField(record.LastName);
}

// What another workstation's save leaves: the same file with its own change.
void SaveElsewhere(const QString& path, const char* firstName) {
  TClientRecord record{};
  const std::string bytes = ReadBytes(LocalPath(path));
  std::memcpy(&record, bytes.data(), sizeof record);
  WriteTextField(record.FirstName, firstName);
  test::WriteBytes(LocalPath(path), test::RecordBytes(record));
}

bool Asked(const test::ScriptedDialogs& script, const char* words) {
  for (const test::AskedDialog& asked : script.Asked)
    if (asked.Text.contains(words)) return true;
  return false;
}

bool AskedAboutAChange(const test::ScriptedDialogs& script) {
  return Asked(script, "was changed on disk after it was opened here");
}

TEST_F(ShellTest, ASaveOverAnotherWorkstationsSaveAsksFirst) {
  const QString file = MakePatientFile("Brook.VRN", "Smith");
  Start(file);
  TypeLastName("Jones");
  SaveElsewhere(file, "Beth");

  Script->MessageAnswers.push_back(TModalResult::Cancel);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_TRUE(AskedAboutAChange(*Script));
  EXPECT_EQ(LastNameIn(file), "Smith") << "the other save stays";
  EXPECT_EQ(Modified, 1) << "the changes stay in the window";

  const QString mine = Path("Brook-mine.VRN");
  Script->Asked.clear();
  Script->MessageAnswers.push_back(TModalResult::No);
  Script->FileAnswers.push_back(mine);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_TRUE(AskedAboutAChange(*Script));
  EXPECT_EQ(LastNameIn(mine), "Jones");
  EXPECT_EQ(LastNameIn(file), "Smith");
  EXPECT_EQ(CurrentFilePath, mine);
  EXPECT_EQ(Modified, 0);
}

TEST_F(ShellTest, ReplacingAnotherWorkstationsSaveIsTheUsersChoiceAndThenQuiet) {
  const QString file = MakePatientFile("Brook.VRN", "Smith");
  Start(file);
  TypeLastName("Jones");
  SaveElsewhere(file, "Beth");
  Script->MessageAnswers.push_back(TModalResult::Yes);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_TRUE(AskedAboutAChange(*Script));
  EXPECT_EQ(LastNameIn(file), "Jones");

  // What this copy wrote is what it compares with next; the same bytes
  // written again elsewhere (a new time alone) change nothing.
  Script->Asked.clear();
  test::WriteBytes(LocalPath(file), ReadBytes(LocalPath(file)));
  TypeLastName("Brown");
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_FALSE(AskedAboutAChange(*Script));
  EXPECT_EQ(LastNameIn(file), "Brown");
}

bool AskedAboutAnotherCopy(const test::ScriptedDialogs& script) {
  return Asked(script, "is open in another copy of VORN");
}

TEST_F(ShellTest, LoadSaysThatAnotherCopyHasTheFileOpenAndAStaleMarkSaysNothing) {
  const QString first = MakePatientFile("Avery.VRN", "Avery");
  const QString file = MakePatientFile("Brook.VRN", "Brook");
  Start(first);
  test::MarkInAnotherProcess other(LocalPath(file));
  ASSERT_TRUE(other.Holds);

  Script->MessageAnswers.push_back(TModalResult::No);
  Script->FileAnswers.push_back(file);
  fmWinMain->findChild<QAction*>("Load1")->trigger();
  EXPECT_TRUE(AskedAboutAnotherCopy(*Script));
  EXPECT_EQ(CurrentFilePath, first) << "No opens nothing";

  Script->Asked.clear();
  Script->MessageAnswers.push_back(TModalResult::Yes);
  Script->FileAnswers.push_back(file);
  fmWinMain->findChild<QAction*>("Load1")->trigger();
  EXPECT_TRUE(AskedAboutAnotherCopy(*Script));
  EXPECT_EQ(CurrentFilePath, file);

  // The other copy ends as a crash would end it: no mark is left.
  other.End();
  Script->Asked.clear();
  Script->FileAnswers.push_back(first);
  fmWinMain->findChild<QAction*>("Load1")->trigger();
  Script->FileAnswers.push_back(file);
  fmWinMain->findChild<QAction*>("Load1")->trigger();
  EXPECT_FALSE(AskedAboutAnotherCopy(*Script));
  EXPECT_EQ(CurrentFilePath, file);
}

// Another copy's save puts a new file in the old one's place; this copy's
// mark moves to it, so that a third copy still hears that the file is open.
TEST_F(ShellTest, TheOpenFileMarkFollowsTheFileThroughAnotherCopysSave) {
  const QString file = MakePatientFile("Brook.VRN", "Smith");
  Start(file);
  TOpenFileMark third;
  ASSERT_TRUE(third.HeldElsewhere(LocalPath(file)));
  TClientRecord record = test::FullRecord();
  WriteTextField(record.FirstName, "Beth");
  WriteFileAtomically(LocalPath(file), RecordFileBytes(record));
  EXPECT_TRUE(QTest::qWaitFor([&] { return third.HeldElsewhere(LocalPath(file)); }, 5000));
}

// The question before a Save says what became of the file: another
// workstation renamed it (or moved it), or removed it.
TEST_F(ShellTest, ASaveAfterTheFileWasRenamedOrRemovedSaysWhichAndAsks) {
  const struct {
    const char* What;
    std::function<void(const std::string&)> Do;
  } cases[] = {
      {"was renamed or moved to another folder after it was opened here",
       [](const std::string& path) { std::filesystem::rename(path, path + ".old"); }},
      {"was removed after it was opened here", [](const std::string& path) { std::filesystem::remove(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const QString file = MakePatientFile("Brook.VRN", "Smith");
    Start(file);
    TypeLastName("Jones");
    c.Do(LocalPath(file));
    Script->Asked.clear();
    Script->MessageAnswers.push_back(TModalResult::Cancel);
    fmWinMain->findChild<QAction*>("Save1")->trigger();
    EXPECT_TRUE(Asked(*Script, c.What));
    EXPECT_TRUE(Asked(*Script, "Yes: save your version under this name again."));
    EXPECT_FALSE(Asked(*Script, "replace"));
    EXPECT_FALSE(QFile::exists(file)) << "Cancel writes nothing";
    Script->Asked.clear();
    Script->MessageAnswers.push_back(TModalResult::Yes);
    fmWinMain->findChild<QAction*>("Save1")->trigger();
    EXPECT_EQ(LastNameIn(file), "Jones") << "Yes saves under the name again";
    DestroyForms();
    ClearProgramState();
  }
}

// A link put where the open file was leads to another file, even one of
// the user's own: Save writes nothing through it and says why.
TEST_F(ShellTest, ALinkPutWhereTheFileWasIsNeverSavedThrough) {
  const QString file = MakePatientFile("Brook.VRN", "Smith");
  Start(file);
  TypeLastName("Jones");
  const std::string notes = Dir.File("notes.txt");
  test::WriteBytes(notes, "private notes");
  std::filesystem::remove(LocalPath(file));
  std::filesystem::create_symlink(notes, LocalPath(file));
  Script->Asked.clear();
  Script->MessageAnswers.push_back(TModalResult::Ok);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_TRUE(Asked(*Script, "was replaced by a symbolic link"));
  EXPECT_EQ(ReadBytes(notes), "private notes");
  EXPECT_EQ(Modified, 1);
}

}  // namespace
}  // namespace vorn
