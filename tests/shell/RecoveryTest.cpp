// The unsaved record kept in the user's data folder: written while the
// record is modified and when a signal ends the program, offered at the next
// start, gone once the changes are saved or let go.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/RecoveryCopy.h"
#include "core/TextFields.h"
#include "entry/Page1.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::ShellTest;

class RecoveryTest : public ShellTest {
 protected:
  // A loaded file whose last name was typed over, and not saved.
  QString EditLoadedFile() {
    Start();
    QString path = MakePatientFile("Smith.VRN", "Smith");
    Script->FileAnswers.push_back(path);
    fmWinMain->LoadFile();
    auto* lastName = fmClientInfo->findChild<QLineEdit*>("EditLastName");
    lastName->selectAll();
    QTest::keyClicks(lastName, "Jones");
    ProcessEvents();
    return path;
  }
  // The recovery copies in the folder, one for each copy of the program that kept one.
  static QStringList Copies() {
    return QDir(TfmWinMain::RecoveryFolder()).entryList({"*.VRN"}, QDir::Files, QDir::Name);
  }
  static std::string Recovery() {
    const QStringList copies = Copies();
    EXPECT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    return copies.isEmpty() ? std::string() : ReadBytes(LocalPath(TfmWinMain::RecoveryFolder() + "/" + copies[0]));
  }
  static bool HasRecovery() { return !Copies().isEmpty(); }
  // The program starts again after it was ended without a close.
  void StartAgain(TModalResult answer) {
    DestroyForms();
    ClearProgramState();
    Script->Asked.clear();
    Script->MessageAnswers.push_back(answer);
    Start();
  }
};

TEST_F(RecoveryTest, WrittenWhileModifiedAndRestoredAtTheNextStart) {
  QString path = EditLoadedFile();
  std::string saved = ReadBytes(LocalPath(path));
  EXPECT_EQ(ReadTextField(ClientRecord.LastName), "Smith");  // still in the edit box only
  fmWinMain->RecoveryTimerTimer();
  ASSERT_TRUE(HasRecovery());
  EXPECT_EQ(Recovery().substr(20, 6), std::string("Jones\0", 6));
  EXPECT_EQ(RecoveryCopyFromBytes(Recovery())->FilePath, path.toStdString());
  EXPECT_EQ(ReadTextField(ClientRecord.LastName), "Smith");  // the copy left the record alone

  StartAgain(TModalResult::Yes);
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Script->Asked[0].Text,
            "VORN ended before the changes to the patient file \"Smith.VRN\" were saved, and kept them. Would you "
            "like to restore them? No discards them.");
  EXPECT_EQ(Script->Asked[0].Buttons, mbYes | mbNo);
  EXPECT_EQ(fmClientInfo->findChild<QLineEdit*>("EditLastName")->text(), "Jones");
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - SMITH.VRN");
  EXPECT_EQ(Modified, 1);
  EXPECT_EQ(StatusPanel(1), " Modified");
  EXPECT_EQ(ReadBytes(LocalPath(path)), saved);

  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_EQ(ReadBytes(LocalPath(path)).substr(20, 6), std::string("Jones\0", 6));
  EXPECT_FALSE(HasRecovery());
}

// A signal ends the program without its question, as a shutdown needs; the
// settings are written as at a close, the record kept for the next start,
// where No lets it go.
TEST_F(RecoveryTest, ASignalEndsWithoutAskingAndKeepsTheRecord) {
  EditLoadedFile();
  Script->Asked.clear();
  fmWinMain->EndOnSignal();
  EXPECT_TRUE(Script->Asked.empty());
  EXPECT_FALSE(fmWinMain->isVisible());
  EXPECT_TRUE(QFile::exists(Path("VORN2.INI")));
  EXPECT_EQ(Recovery().substr(20, 5), "Jones");

  StartAgain(TModalResult::No);
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_FALSE(HasRecovery());
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");
  EXPECT_EQ(Modified, 0);
}

TEST_F(RecoveryTest, ANewRecordIsNamedSoAndAClosedWindowKeepsNoCopy) {
  Start();
  QTest::keyClicks(fmClientInfo->findChild<QLineEdit*>("EditLastName"), "New");
  fmWinMain->EndOnSignal();
  StartAgain(TModalResult::Yes);
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_TRUE(Script->Asked[0].Text.contains("to a new patient record")) << Script->Asked[0].Text.toStdString();
  EXPECT_EQ(fmClientInfo->findChild<QLineEdit*>("EditLastName")->text(), "New");
  EXPECT_TRUE(CurrentFilePath.isEmpty());

  Script->MessageAnswers.push_back(TModalResult::No);  // the unsaved-changes question
  fmWinMain->close();
  EXPECT_FALSE(fmWinMain->isVisible());
  EXPECT_FALSE(HasRecovery());
}

}  // namespace
}  // namespace vorn
