// Failures a clinic's machine can really have, caused for real: a write that
// stops part-way, files that are not files. Each time the user is told, and
// no patient file or unsaved change is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QFile>
#include <filesystem>

#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "app/AppState.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/WriteLimit.h"

namespace vorn {
namespace {

using test::AskedDialog;
using test::ReadBytes;
using test::RecordBytes;
using test::ShellTest;

TEST_F(ShellTest, SaveCutShortByAFullDiskKeepsTheOldFile) {
  Start();
  QString path = MakePatientFile("Kept.VRN", "Kept");
  std::string old = ReadBytes(LocalPath(path));
  Script->FileAnswers.push_back(path);
  fmWinMain->LoadFile();
  MarkModified();
  // Taken after MarkModified, so the comparison after the failed save covers the record exactly as
  // it stood when Save was triggered.
  std::string record = RecordBytes(ClientRecord);
  {
    // The limit lives only in this block, so it is in force for the save alone and not for the
    // checks that follow.
    test::WriteLimit limit(300);
    Script->MessageAnswers.push_back(TModalResult::Ok);
    fmWinMain->findChild<QAction*>("Save1")->trigger();
  }
  // Said in the user's terms: what was not saved, that nothing is lost, the system's reason last.
  ASSERT_EQ(Script->Errors().size(), 1u);
  QString said = Script->Errors()[0];
  EXPECT_TRUE(said.startsWith("The patient file \"" + path + "\" could not be saved.")) << said.toStdString();
  EXPECT_TRUE(said.contains("The file on disk is unchanged, and your changes are still in the window"));
  // This is the system's text for EFBIG, the error of a write past a file size limit; a disk that
  // is really full gives ENOSPC, whose text differs.
  EXPECT_TRUE(said.endsWith("Reason: File too large.")) << said.toStdString();
  EXPECT_EQ(ReadBytes(LocalPath(path)), old);
  EXPECT_EQ(RecordBytes(ClientRecord), record);
  EXPECT_EQ(Modified, 1);
  // The patient file is the one entry expected, so a partly written temporary left beside it would
  // make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);  // no temporary left
}

TEST_F(ShellTest, PatientFilesThatAreNotFilesAreRefusedWithoutHanging) {
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a plain open would hang the test.
  std::string fifo = Dir.File("pipe.VRN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link has to be followed to find the pipe: a check of the link itself would not see one.
  std::filesystem::create_symlink(fifo, Dir.File("link-to-pipe.VRN"));
  std::filesystem::create_directory(Dir.File("folder.VRN"));
  Start();
  for (const char* name : {"pipe.VRN", "link-to-pipe.VRN", "folder.VRN"}) {
    SCOPED_TRACE(name);
    // Each pass expects exactly one exception, so what the pass before recorded must go first.
    Script->Asked.clear();
    std::string before = RecordBytes(ClientRecord);
    Script->FileAnswers.push_back(Path(name));
    fmWinMain->findChild<QAction*>("Load1")->trigger();
    ASSERT_EQ(Script->Exceptions().size(), 1u);
    EXPECT_TRUE(Script->Exceptions()[0].contains(Path(name)));
    EXPECT_EQ(RecordBytes(ClientRecord), before);
    EXPECT_EQ(CurrentFilePath, "");
  }
}

TEST_F(ShellTest, CommandLineFileThatIsAPipeLeavesTheProgramUntitled) {
  std::string fifo = Dir.File("pipe.VRN");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Start(Path("pipe.VRN"));
  ASSERT_EQ(Script->Exceptions().size(), 1u);
  EXPECT_EQ(CurrentFilePath, "");
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");
}

TEST_F(ShellTest, CommandLineNameThatIsNotTextIsRefusedWithAMessage) {
  std::string raw = Dir.File("\xff-patient.VRN");
  // The file holds a full record, which leaves its name as the reason for refusal.
  test::WriteBytes(raw, RecordBytes(test::FullRecord()));
  Script->MessageAnswers.push_back(TModalResult::Ok);
  QByteArray bytes = QByteArray::fromStdString(raw);
  // The byte 0xFF never occurs in valid UTF-8, so the decoded name may not lead back to the file;
  // the raw bytes are handed over beside it, both before CreateForms.
  CommandLineArgument = QFile::decodeName(bytes);
  CommandLineArgumentBytes = bytes;
  CreateForms();
  fmWinMain->show();
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_TRUE(Script->Asked[0].Text.contains("is not valid text")) << Script->Asked[0].Text.toStdString();
  EXPECT_EQ(CurrentFilePath, "");
  // This global outlives the test, so it is emptied for the next one.
  CommandLineArgumentBytes.clear();
}

}  // namespace
}  // namespace vorn
