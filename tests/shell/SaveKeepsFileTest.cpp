// Save and Save As on files that are not theirs to replace: the window says
// why, and the file and the window stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::ShellTest;

TEST_F(ShellTest, SaveRefusesAFifoAndAReadOnlyFile) {
  Start();
  QString readOnly = MakePatientFile("Kept.VRN", "Kept");
  ::chmod(LocalPath(readOnly).c_str(), 0444);
  Script->FileAnswers.push_back(readOnly);
  fmWinMain->LoadFile();
  WriteTextField(ClientRecord.LastName, "Changed");
  MarkModified();
  ProcessEvents();
  std::string old = ReadBytes(LocalPath(readOnly));

  Script->MessageAnswers.push_back(TModalResult::Ok);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  ASSERT_EQ(Script->Errors().size(), 1u);
  EXPECT_TRUE(Script->Errors()[0].contains("Reason: the file is read-only.")) << Script->Errors()[0].toStdString();

  ASSERT_EQ(::mkfifo(Dir.File("pipe.VRN").c_str(), 0666), 0);
  Script->FileAnswers.push_back(Path("pipe.VRN"));
  Script->MessageAnswers.push_back(TModalResult::Ok);
  fmWinMain->findChild<QAction*>("SaveAs1")->trigger();
  ASSERT_EQ(Script->Errors().size(), 2u);
  EXPECT_TRUE(Script->Errors()[1].contains("Not a regular file: it is a FIFO")) << Script->Errors()[1].toStdString();
  struct stat info {};
  EXPECT_TRUE(::stat(Dir.File("pipe.VRN").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_EQ(ReadBytes(LocalPath(readOnly)), old);
  EXPECT_EQ(Modified, 1);
}

// A settings file saved as UTF-16 is reported as unreadable and left as it
// was, not taken for an empty one and appended to.
TEST_F(ShellTest, AUtf16SettingsFileIsReportedAndLeftAlone) {
  const std::string utf16("\xff\xfe[\0I\0n\0f\0o\0]\0", 14);
  test::WriteBytes(Dir.File("VORN2.INI"), utf16);
  Start();
  ASSERT_EQ(Script->Exceptions().size(), 1u);
  EXPECT_TRUE(Script->Exceptions()[0].contains("the file is UTF-16 text")) << Script->Exceptions()[0].toStdString();
  EXPECT_TRUE(fmWinMain->close());
  EXPECT_EQ(ReadBytes(Dir.File("VORN2.INI")), utf16);
}

}  // namespace
}  // namespace vorn
