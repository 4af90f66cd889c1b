// The unsaved record kept in the user's data folder: written while the
// record is modified and when a signal ends the program, offered at the next
// start, gone once the changes are saved or let go.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <cstddef>
#include <filesystem>

#include "app/AppState.h"
#include "core/AtomicFile.h"
#include "core/ClientRecord.h"
#include "core/DiskState.h"
#include "core/RecoveryCopy.h"
#include "core/TextFields.h"
#include "entry/Page1.h"
#include "graphs/GrphData.h"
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
  // The message boxes shown, file dialogs left out.
  std::vector<QString> Messages() {
    std::vector<QString> texts;
    for (const test::AskedDialog& asked : Script->Asked)
      if (asked.What == test::AskedDialog::Message) texts.push_back(asked.Text);
    return texts;
  }
  // The program is gone after it was ended without a close; the next start's
  // questions will be given `answers`.
  void EndedWithoutAClose(std::initializer_list<TModalResult> answers) {
    DestroyForms();
    ClearProgramState();
    Script->Asked.clear();
    Script->MessageAnswers = answers;
  }
  // The program starts again after it was ended without a close.
  void StartAgain(TModalResult answer) {
    EndedWithoutAClose({answer});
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

// A recovery copy is made of what the pages show without storing anything,
// so the next Save still stores every box that was typed into: on the
// demographics page, its Comments memo, and on the data-entry page.
TEST_F(RecoveryTest, WritingACopyLeavesEveryTypedBoxForTheNextSave) {
  const struct {
    const char* Page;  // the tool bar button
    const char* Box;
    std::size_t Offset;  // of the field in the record
  } cases[] = {
      {"ClientInfoButton", "EditLastName", offsetof(TClientRecord, LastName)},
      {"ClientInfoButton", "CommentsMemo", offsetof(TClientRecord, Comments)},
      {"DataEntryButton", "EditOther", offsetof(TClientRecord, OtherText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Box);
    const QString path = EditLoadedFile();
    QTest::mouseClick(fmWinMain->findChild<QToolButton*>(c.Page), Qt::LeftButton);
    auto* box = fmWinMain->findChild<QWidget*>(c.Box);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "Xy");
    fmWinMain->RecoveryTimerTimer();
    ASSERT_TRUE(HasRecovery());
    fmWinMain->findChild<QAction*>("Save1")->trigger();
    const std::string saved = ReadBytes(LocalPath(path));
    EXPECT_NE(saved.find("Xy", c.Offset), std::string::npos);
    EXPECT_EQ(saved.substr(20, 5), "Jones");
    EXPECT_FALSE(HasRecovery());
    DestroyForms();
    ClearProgramState();
  }
}

// The last run's unsaved work comes before the file the new start was given:
// offered first, and kept unless the user lets it go.
TEST_F(RecoveryTest, AStartWithAFileOffersTheCopyFirstAndRemovesNoneUnasked) {
  EditLoadedFile();
  fmWinMain->EndOnSignal();
  const QString other = MakePatientFile("Avery.VRN", "Avery");
  EndedWithoutAClose({TModalResult::Yes, TModalResult::Cancel});  // restore; keep it over the file
  Start(other);
  ASSERT_EQ(Script->Asked.size(), 2u);
  EXPECT_TRUE(Script->Asked[0].Text.startsWith("VORN ended before the changes to the patient file \"Smith.VRN\""));
  EXPECT_TRUE(Script->Asked[1].Text.startsWith("You have unsaved changes"));
  EXPECT_EQ(fmClientInfo->findChild<QLineEdit*>("EditLastName")->text(), "Jones");
  EXPECT_EQ(Recovery().substr(20, 5), "Jones") << "the restored changes are kept as this run's copy";

  fmWinMain->EndOnSignal();  // a start with the file: No to the offer is the only way to lose it
  EndedWithoutAClose({TModalResult::No});
  Start(other);
  EXPECT_EQ(Script->Asked.size(), 1u);
  EXPECT_FALSE(HasRecovery());
  EXPECT_EQ(fmClientInfo->findChild<QLineEdit*>("EditLastName")->text(), "Avery");
}

// The window paints before the recovery folder is searched: the copy is
// offered once it has, before the command line's file opens, with every page
// made for it.
TEST_F(RecoveryTest, AStartPaintsBeforeItOffersTheCopyAndThenOpensItsFile) {
  EditLoadedFile();
  fmWinMain->EndOnSignal();
  const QString other = MakePatientFile("Avery.VRN", "Avery");
  EndedWithoutAClose({TModalResult::No});
  CommandLineArgument = other;
  CreateFormsForStartUp(std::chrono::hours(1));
  fmWinMain->show();
  EXPECT_TRUE(Script->Asked.empty()) << "asked before the window could paint";
  EXPECT_FALSE(fmGraphData) << "a file to open keeps the first paint waiting for every page";
  ASSERT_TRUE(QTest::qWaitFor([] { return fmWinMain->StartFilesOpened(); }, 5000));
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_TRUE(Script->Asked[0].Text.startsWith("VORN ended before the changes to the patient file \"Smith.VRN\""));
  EXPECT_EQ(CurrentFileName, "Avery.VRN");
  EXPECT_EQ(fmClientInfo->findChild<QLineEdit*>("EditLastName")->text(), "Avery");
  EXPECT_TRUE(fmGraphData && fmGraphData->parentWidget() == fmWinMain->PageArea());
  EXPECT_FALSE(HasRecovery());
}

// A restore goes on with the file as the ended run knew it: another
// workstation's save since is asked about, and this copy's open-file mark is
// on the file again.
TEST_F(RecoveryTest, ARestoreKnowsWhatWasOnDiskAndMarksTheFileOpen) {
  const QString path = EditLoadedFile();
  fmWinMain->EndOnSignal();
  TClientRecord elsewhere = test::FullRecord();
  WriteTextField(elsewhere.FirstName, "Beth");
  WriteFileAtomically(LocalPath(path), RecordFileBytes(elsewhere));
  const std::string theirs = ReadBytes(LocalPath(path));
  StartAgain(TModalResult::Yes);
  TOpenFileMark probe;
  EXPECT_TRUE(probe.HeldElsewhere(LocalPath(path)));

  Script->Asked.clear();
  Script->MessageAnswers.push_back(TModalResult::Cancel);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_TRUE(Script->Asked[0].Text.contains("was changed on disk after it was opened here"));
  EXPECT_EQ(ReadBytes(LocalPath(path)), theirs);
  EXPECT_EQ(Modified, 1);
}

// A file that was opened though it is not a patient file's size stays
// unwritten after a restore too: Save asks for a name.
TEST_F(RecoveryTest, ARestoredFileThatIsNoRecordIsNeverWrittenOver) {
  Start();
  const QString pdf = Path("Letter.VRN");
  const std::string bytes = std::string("%PDF-1.4\n") + std::string(26 * 1024, 'x');
  test::WriteBytes(LocalPath(pdf), bytes);
  Script->FileAnswers.push_back(pdf);
  Script->MessageAnswers.push_back(TModalResult::Yes);  // open it anyway
  fmWinMain->LoadFile();
  auto* lastName = fmClientInfo->findChild<QLineEdit*>("EditLastName");
  lastName->selectAll();
  QTest::keyClicks(lastName, "Jones");
  fmWinMain->EndOnSignal();
  StartAgain(TModalResult::Yes);
  ASSERT_EQ(Modified, 1);
  ASSERT_EQ(CurrentFilePath, pdf);
  Script->Asked.clear();
  Script->FileAnswers.push_back(std::nullopt);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Script->Asked[0].What, test::AskedDialog::Save);
  EXPECT_EQ(ReadBytes(LocalPath(pdf)), bytes);
}

// Two workstations with one home folder: each writes its own copy, and a
// start leaves alone the copy of one that still runs.
TEST_F(RecoveryTest, ACopyWhoseWriterRunsIsNeitherOfferedNorRemoved) {
  TRecoveryFolder otherWorkstation(LocalPath(TfmWinMain::RecoveryFolder()));
  TRecoveryCopy theirs;
  NewRecord(theirs.Record);
  otherWorkstation.Write(RecoveryCopyBytes(theirs));
  EditLoadedFile();
  EXPECT_TRUE(Messages().empty()) << Messages()[0].toStdString();
  fmWinMain->RecoveryTimerTimer();
  EXPECT_EQ(Copies().size(), 2);
  fmWinMain->findChild<QAction*>("Save1")->trigger();
  EXPECT_EQ(Copies().size(), 1);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(otherWorkstation.OwnCopyPath())));
}

// A copy that cannot be written is said once in the window, not only logged.
TEST_F(RecoveryTest, ACopyThatCannotBeWrittenIsToldOnce) {
  std::filesystem::create_directories(Dir.File("data"));
  test::WriteBytes(Dir.File("data/vorn"), "not a folder");
  EditLoadedFile();
  Script->MessageAnswers.push_back(TModalResult::Ok);
  fmWinMain->RecoveryTimerTimer();
  fmWinMain->RecoveryTimerTimer();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].startsWith("VORN could not keep a recovery copy of your unsaved changes"));
}

}  // namespace
}  // namespace vorn
