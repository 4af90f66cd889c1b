// A failure a clinic's machine can really have, caused for real: a write that
// stops part-way on a full disk. The user is told, and no patient file or
// unsaved change is lost.
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/WriteLimit.h"

namespace vorn {
namespace {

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
  std::string record = RecordBytes(ClientRecord);
  {
    test::WriteLimit limit(300);
    Script->MessageAnswers.push_back(TModalResult::Ok);
    fmWinMain->findChild<QAction*>("Save1")->trigger();
  }
  // Said in the user's terms: what was not saved, that nothing is lost, the system's reason last.
  ASSERT_EQ(Script->Errors().size(), 1u);
  QString said = Script->Errors()[0];
  EXPECT_TRUE(said.startsWith("The patient file \"" + path + "\" could not be saved.")) << said.toStdString();
  EXPECT_TRUE(said.contains("The file on disk is unchanged, and your changes are still in the window"));
  EXPECT_TRUE(said.endsWith("Reason: File too large.")) << said.toStdString();
  EXPECT_EQ(ReadBytes(LocalPath(path)), old);
  EXPECT_EQ(RecordBytes(ClientRecord), record);
  EXPECT_EQ(Modified, 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace vorn
