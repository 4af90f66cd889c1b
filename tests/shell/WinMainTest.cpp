/*
 * Runs the main window as a user would, by clicks, keys, menu actions and dropped files, and
 * checks its caption, status panels, dialogs, settings file and the bytes of saved patient files.
 * Dialogs are scripted: a test queues answers in Script before the action that needs them, then
 * reads in Script->Asked what was shown and in what order. Results are read from the forms and
 * from program-wide state such as ClientRecord, Modified, CurrentFilePath and DataPath. Because
 * that state is shared, a test that starts the program more than once destroys the forms before
 * the next Start. A notice posted by MarkModified reaches the window after ProcessEvents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/Beep.h"
#include "platform/WorkArea.h"
#include "shell/About.h"
#include "shell/Forms.h"
#include "shell/Settings.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::AskedDialog;
using test::ReadBytes;
using test::RecordBytes;
using test::ShellTest;
using test::WriteBytes;

// Compared as a whole by the tests of New and of logout, so the wording has to match to the
// letter, including the two spaces after the first sentence.
const QString UnsavedQuestion =
    "You have unsaved changes in the current file.  Would you like to save before continuing?";

std::string ClientLastName() {
  return ReadTextField(ClientRecord.LastName);
}

// Counts the modified notices that reach the main window.
class ModifiedNoticeCounter : public QObject {
 public:
  int Count = 0;
  // Returning false lets the notice go on to the window. If the filter swallowed it, counting
  // would stop the window from handling the very notice under test.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == WM_RECORDMODIFIED) ++Count;
    return false;
  }
};

// Records the order in which pages are shown and hidden.
class PageEventLog : public QObject {
 public:
  std::vector<std::string> Events;
  // One log is installed on all four pages, so events of different pages land in a single list and
  // their relative order can be compared. Returning false leaves showing and hiding undisturbed.
  bool eventFilter(QObject* page, QEvent* event) override {
    if (event->type() == QEvent::Show) Events.push_back("show " + page->objectName().toStdString());
    if (event->type() == QEvent::Hide) Events.push_back("hide " + page->objectName().toStdString());
    return false;
  }
};

// The ASSERT leaves this helper alone, not the test that called it: a misspelt button name is
// recorded as a failure, and the test then goes on without the click.
void Click(const char* buttonName) {
  auto* button = fmWinMain->findChild<QToolButton*>(buttonName);
  ASSERT_NE(button, nullptr) << buttonName;
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(ShellTest, StartsUntitledWithANewRecordOnTheDemographicsPage) {
  Start();
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");
  EXPECT_EQ(Modified, 0);
  EXPECT_EQ(StatusPanel(0), "");
  EXPECT_EQ(StatusPanel(1), "");
  EXPECT_TRUE(fmClientInfo->Showing());
  EXPECT_FALSE(fmBatchEntry->Showing() || fmClientEdit->Showing() || fmGraphData->Showing());
  EXPECT_TRUE(fmWinMain->findChild<QToolButton*>("ClientInfoButton")->isChecked());
  EXPECT_EQ(ReadTextField(ClientRecord.TestDate), "12/30/2026");
  // chopped(0) cuts nothing off, so the start folder is compared with the test folder's path as
  // Path gives it, closing slash included.
  EXPECT_EQ(StartupPath, Path("").chopped(0));
  EXPECT_EQ(DataPath, StartupPath);                               // no settings file yet
  EXPECT_EQ(fmWinMain->minimumSize(), fmWinMain->maximumSize());  // held: no resizing
}

TEST_F(ShellTest, CaptionAndStatusFollowTheThreeFileStates) {
  Start();
  MarkModified();
  ProcessEvents();
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");  // untitled, changed
  EXPECT_EQ(StatusPanel(1), " Modified");

  QString path = Path("ma\u00f1ana-1.vrn");
  Script->FileAnswers.push_back(path);
  EXPECT_TRUE(fmWinMain->SaveFile(true));
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - MA\u00f1ANA-1.VRN");  // only a to z upper-cased
  EXPECT_EQ(StatusPanel(1), "");
  EXPECT_EQ(Modified, 0);
  // The record in memory is read after the save, so the file is compared with the record as the
  // save left it.
  EXPECT_EQ(ReadBytes(LocalPath(path)), RecordBytes(ClientRecord));
  EXPECT_EQ(CurrentFileName, "ma\u00f1ana-1.vrn");
  EXPECT_EQ(DataPath, Path(""));

  MarkModified();
  ProcessEvents();
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - MA\u00f1ANA-1.VRN");  // titled, changed
  EXPECT_EQ(StatusPanel(1), " Modified");
}

TEST_F(ShellTest, ModifiedNoticeIsPostedOncePerChange) {
  Start();
  ModifiedNoticeCounter counter;
  // The filter has to be in place before the first MarkModified, or the notice delivered by the
  // next ProcessEvents could not be counted.
  fmWinMain->installEventFilter(&counter);
  MarkModified();
  EXPECT_EQ(StatusPanel(1), "");  // posted, not sent
  // Modified is already set here, so these two calls post nothing: three calls give a count of 1.
  // The save further down clears Modified, and the next call posts again, which makes 2.
  MarkModified();
  MarkModified();
  ProcessEvents();
  EXPECT_EQ(counter.Count, 1);
  Script->FileAnswers.push_back(Path("a.VRN"));
  fmWinMain->SaveFile(false);
  MarkModified();
  ProcessEvents();
  EXPECT_EQ(counter.Count, 2);
  fmWinMain->removeEventFilter(&counter);
}

// A new patient's file is proposed under their last name, for Save As as for
// Print to File, with what a file name cannot hold left out; Import offers
// patient files first.
TEST_F(ShellTest, ANewPatientsFilesAreProposedUnderTheirNameAndImportOffersPatientFiles) {
  Start();
  auto* lastName = fmClientInfo->findChild<QLineEdit*>("EditLastName");
  // The blanks at both ends and the slash are dropped and the apostrophe stays, so the proposals
  // become O'BrienSmith.VRN and O'BrienSmith.pdf.
  QTest::keyClicks(lastName, " O'Brien/Smith ");
  // An empty answer stands for a cancelled dialog. Nothing is written, yet the request with its
  // proposed name is still kept in Asked.
  Script->FileAnswers.push_back(std::nullopt);
  fmWinMain->SaveFile(true);
  Script->PrintAnswers.push_back([](QPrinter&) { return false; });
  fmWinMain->findChild<QAction*>("Print1")->trigger();
  ASSERT_EQ(Script->Asked.size(), 2u);
  EXPECT_EQ(Script->Asked[0].Request.FileName, "O'BrienSmith.VRN");
  // The print request carries a folder in front of the name, unlike the save request above, so the
  // name is cut out before it is compared.
  EXPECT_EQ(QFileInfo(Script->Asked[1].Request.FileName).fileName(), "O'BrienSmith.pdf");

  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+4"));
  Script->FileAnswers.push_back(std::nullopt);
  fmGraphData->ImportButton->click();
  ASSERT_EQ(Script->Asked.size(), 3u);
  EXPECT_TRUE(Script->Asked[2].Request.Filter.startsWith("Patient files (*.VRN *.vrn);;"))
      << Script->Asked[2].Request.Filter.toStdString();
}

// File > Open Recent: the four newest files opened or saved, kept for the next
// start in a section of the settings file of its own; a file that is gone is
// said and taken off; locked with the other file commands.
TEST_F(ShellTest, OpenRecentOffersTheFourNewestFilesAndForgetsOneThatIsGone) {
  Start();
  // Five files go into a list of four, so Ann, the oldest, drops off and the newest stands first.
  // No load leaves the record modified, so no question comes between them.
  for (const char* name : {"Ann", "Ben", "Cal", "Dee", "Eve"}) {
    Script->FileAnswers.push_back(MakePatientFile(QString(name) + ".VRN", name));
    fmWinMain->LoadFile();
  }
  QMenu* recent = fmWinMain->findChild<QMenu*>("OpenRecent1");
  ASSERT_NE(recent, nullptr);
  // The menu is captured by reference. After the restart below, recent is pointed at the new
  // window's menu and the same lambda reads that one.
  const auto listed = [&] {
    // Raises the signal that opening the menu would raise, so the entries are brought up to date
    // before they are read, without a popup on the screen.
    QMetaObject::invokeMethod(recent, "aboutToShow");
    QStringList names;
    for (QAction* action : recent->actions()) names << action->text();
    return names;
  };
  EXPECT_EQ(listed(), (QStringList{"&1 Eve.VRN", "&2 Dee.VRN", "&3 Cal.VRN", "&4 Ben.VRN"}));
  // Index 2 is Cal in Eve, Dee, Cal, Ben. Opening it moves it to the front and gives Cal, Eve,
  // Dee, Ben, so Ben is still at index 3 for the next step.
  recent->actions()[2]->trigger();
  EXPECT_EQ(CurrentFileName, "Cal.VRN");
  EXPECT_EQ(listed().front(), "&1 Cal.VRN");

  QFile::remove(Path("Ben.VRN"));
  Script->Asked.clear();
  Script->MessageAnswers.push_back(TModalResult::Ok);
  recent->actions()[3]->trigger();
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_TRUE(Script->Asked[0].Text.contains("Ben.VRN")) << Script->Asked[0].Text.toStdString();
  EXPECT_EQ(CurrentFileName, "Cal.VRN");
  // The list shrinks to three: Ann, pushed out earlier, does not come back to fill the place, and
  // the failed opening does not move Ben to the front.
  EXPECT_EQ(listed(), (QStringList{"&1 Cal.VRN", "&2 Eve.VRN", "&3 Dee.VRN"}));

  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+3"));
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  EXPECT_FALSE(recent->menuAction()->isEnabled());
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  EXPECT_TRUE(recent->menuAction()->isEnabled());

  fmWinMain->close();
  const std::string settings = test::ReadBytes(Path("VORN2.INI").toStdString());
  EXPECT_NE(settings.find("[Information]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[Recent]"), std::string::npos) << settings;
  // Forms and program state are dropped before the second start, so the list that is read
  // afterwards has to come from the settings file written at close.
  DestroyForms();
  ClearProgramState();
  Start();
  recent = fmWinMain->findChild<QMenu*>("OpenRecent1");
  EXPECT_EQ(listed(), (QStringList{"&1 Cal.VRN", "&2 Eve.VRN", "&3 Dee.VRN"}));
}

TEST_F(ShellTest, SaveDialogsAreSetUpForPatientFiles) {
  Start();
  Script->FileAnswers.push_back(std::nullopt);
  EXPECT_FALSE(fmWinMain->SaveFile(false));  // a new record has no file: Save asks for one
  ASSERT_EQ(Script->Asked.size(), 1u);
  // Refers to an entry inside Asked, so it is read before the next dialog adds to that list. The
  // later requests are fetched anew by index.
  const FileDialogRequest& request = Script->Asked[0].Request;
  EXPECT_EQ(Script->Asked[0].What, AskedDialog::Save);
  EXPECT_EQ(request.Title, "Save this file as...");
  EXPECT_EQ(request.FileName, "Untitled.VRN");  // a new record with no name yet
  EXPECT_EQ(request.InitialFolder, DataPath);
  EXPECT_TRUE(request.ConfirmOverwrite);
  EXPECT_EQ(request.DefaultSuffix, "VRN");
  EXPECT_TRUE(request.Filter.startsWith("VORN Files (*.VRN)"));

  QString loaded = MakePatientFile("Jones.VRN", "Jones");
  Script->FileAnswers.push_back(loaded);
  fmWinMain->LoadFile();
  EXPECT_EQ(Script->Asked[1].Request.Title, "Load a file");
  EXPECT_EQ(Script->Asked[1].Request.InitialFolder, StartupPath);
  Script->FileAnswers.push_back(std::nullopt);
  fmWinMain->SaveFile(true);
  EXPECT_EQ(Script->Asked[2].Request.FileName, "Jones.VRN");    // the name alone, no folder
  EXPECT_EQ(Script->Asked[2].Request.InitialFolder, DataPath);  // the folder last used
}

TEST_F(ShellTest, LoadReadsTheFileAndShowsTheDemographicsPage) {
  Start();
  // A folder below the start folder makes the change of DataPath visible: it starts out equal to
  // StartupPath and must end as clinic/.
  std::filesystem::create_directory(Dir.File("clinic"));
  QString path = MakePatientFile("clinic/Smith.VRN", "Smith");
  // Leaves the demographics page first, so that its return after the load is the work of LoadFile
  // and not merely the page shown at start.
  Click("DataEntryButton");
  ASSERT_TRUE(fmBatchEntry->Showing());
  Script->FileAnswers.push_back(path);
  fmWinMain->LoadFile();
  EXPECT_EQ(ClientLastName(), "Smith");
  EXPECT_EQ(RecordBytes(ClientRecord), ReadBytes(LocalPath(path)));
  EXPECT_FALSE(fmBatchEntry->Showing());
  EXPECT_TRUE(fmClientInfo->Showing());
  EXPECT_TRUE(fmWinMain->findChild<QToolButton*>("ClientInfoButton")->isChecked());
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - SMITH.VRN");
  EXPECT_EQ(CurrentFilePath, path);
  EXPECT_EQ(DataPath, Path("clinic/"));
  EXPECT_EQ(Modified, 0);
}

// Files that cannot be read, or are not files at all, are refused without
// hanging on a pipe, and the window stays as it was.
TEST_F(ShellTest, FailedLoadChangesNothing) {
  Start();
  QString current = MakePatientFile("Current.VRN", "Current");
  Script->FileAnswers.push_back(current);
  fmWinMain->LoadFile();
  // With the record modified, the Load command asks about unsaved changes before it opens its
  // dialog. That makes three entries for a failed load, and it shows that a No to the question
  // does not by itself clear Modified.
  MarkModified();
  WriteBytes(Dir.File("short.VRN"), std::string(100, 'x'));
  std::filesystem::create_directory(Dir.File("folder.VRN"));
  // The pipe has no writer, so a plain blocking open for reading would wait for ever. The link to
  // it checks that the target is what gets judged, not the link.
  ASSERT_EQ(::mkfifo(Dir.File("pipe.VRN").c_str(), 0600), 0);
  std::filesystem::create_symlink(Dir.File("pipe.VRN"), Dir.File("link-to-pipe.VRN"));

  struct Case {
    const char* File;
    AskedDialog::Kind Shown;
    const char* Says;
  };
  // The first four cases surface as exceptions with the reason for the refusal. The short file can
  // be read but has the wrong length, which is told in an ordinary message box, and that one takes
  // an answer.
  for (Case c : {Case{"missing.VRN", AskedDialog::Exception, "No such file or directory"},
                 Case{"folder.VRN", AskedDialog::Exception, "Is a directory"},
                 Case{"pipe.VRN", AskedDialog::Exception, "Not a regular file"},
                 Case{"link-to-pipe.VRN", AskedDialog::Exception, "Not a regular file"},
                 Case{"short.VRN", AskedDialog::Message, "is 100 bytes long"}}) {
    SCOPED_TRACE(c.File);
    std::string before = RecordBytes(ClientRecord);
    Script->Asked.clear();
    // No goes to the unsaved changes question, Ok to the message box of the short file. Assigning
    // the list instead of adding to it drops an Ok that an exception case has left over.
    Script->MessageAnswers = {TModalResult::No, TModalResult::Ok};
    Script->FileAnswers.push_back(Path(c.File));
    fmWinMain->findChild<QAction*>("Load1")->trigger();
    ASSERT_EQ(Script->Asked.size(), 3u);  // the question, the dialog, the error
    EXPECT_EQ(Script->Asked[2].What, c.Shown);
    EXPECT_TRUE(Script->Asked[2].Text.contains(Path(c.File))) << Script->Asked[2].Text.toStdString();
    EXPECT_TRUE(Script->Asked[2].Text.contains(c.Says)) << Script->Asked[2].Text.toStdString();
    EXPECT_EQ(RecordBytes(ClientRecord), before);
    EXPECT_EQ(CurrentFilePath, current);
    EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - CURRENT.VRN");
    EXPECT_EQ(Modified, 1);
  }
  Script->MessageAnswers = {TModalResult::No};
  Script->FileAnswers.push_back(std::nullopt);  // cancelled dialog
  fmWinMain->LoadFile();
  EXPECT_EQ(CurrentFilePath, current);
  EXPECT_EQ(Modified, 1);
}

TEST_F(ShellTest, FailedSaveKeepsTheOldFileCaptionAndModified) {
  Start();
  std::filesystem::create_directory(Dir.File("gone"));
  QString path = MakePatientFile("gone/Old.VRN", "Old");
  std::string old = ReadBytes(LocalPath(path));
  Script->FileAnswers.push_back(path);
  fmWinMain->LoadFile();
  WriteTextField(ClientRecord.LastName, "Changed");
  MarkModified();
  ProcessEvents();

  // A regular file stands where the path needs a folder, so creating New.VRN below it fails for
  // every user, root included, which a folder without write permission would not ensure.
  WriteBytes(Dir.File("plainfile"), "x");
  Script->FileAnswers.push_back(Path("plainfile/New.VRN"));
  Script->MessageAnswers.push_back(TModalResult::Ok);
  fmWinMain->findChild<QAction*>("SaveAs1")->trigger();
  ASSERT_EQ(Script->Errors().size(), 1u);
  EXPECT_TRUE(Script->Errors()[0].contains(Path("plainfile/New.VRN")));
  EXPECT_EQ(Modified, 1);
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - OLD.VRN");
  EXPECT_EQ(StatusPanel(1), " Modified");

  // The next Save tries the same new path again; the old file is untouched.
  Script->MessageAnswers.push_back(TModalResult::Ok);
  // No file name is queued for this save, and none is needed: the path chosen in the failed Save
  // As is used again, which brings the second error.
  Click("SaveFileSpeedButton");
  EXPECT_EQ(Script->Errors().size(), 2u);
  EXPECT_EQ(ReadBytes(LocalPath(path)), old);
  EXPECT_EQ(Modified, 1);
}

TEST_F(ShellTest, UnsavedChangesQuestionGuardsNew) {
  Start();
  auto* lastName = fmClientInfo->findChild<QLineEdit*>("EditLastName");
  ASSERT_NE(lastName, nullptr);
  QTest::keyClicks(lastName, "Typed");  // the page marks the record modified
  ASSERT_EQ(Modified, 1);
  // The three answers are tried in turn on the same typed name: Cancel keeps it, Yes needs a
  // completed save before the record is dropped, and No drops it at once.
  Script->MessageAnswers.push_back(TModalResult::Cancel);
  fmWinMain->NewFile();
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Script->Asked[0].Text, UnsavedQuestion);
  EXPECT_EQ(Script->Asked[0].Type, TMsgDlgType::Confirmation);
  EXPECT_EQ(Script->Asked[0].Buttons, mbYes | mbNo | mbCancel);
  EXPECT_EQ(lastName->text(), "Typed");

  // Yes, then cancelling the save dialog: the New is cancelled, nothing lost.
  Script->MessageAnswers.push_back(TModalResult::Yes);
  Script->FileAnswers.push_back(std::nullopt);
  fmWinMain->NewFile();
  EXPECT_EQ(lastName->text(), "Typed");
  EXPECT_EQ(Modified, 1);

  // Yes and a name: the page is stored, saved, then the new record shown.
  Script->MessageAnswers.push_back(TModalResult::Yes);
  Script->FileAnswers.push_back(Path("typed.VRN"));
  fmWinMain->NewFile();
  // The last name begins at byte 20 of the file. The expected text is built with an explicit
  // length of 6 so that it includes the zero byte ending the name; without the length it would
  // stop after Typed.
  EXPECT_EQ(test::ReadBytes(Dir.File("typed.VRN")).substr(20, 6), std::string("Typed\0", 6));
  EXPECT_EQ(lastName->text(), "");
  EXPECT_EQ(ClientLastName(), "");
  EXPECT_EQ(CurrentFilePath, "");
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");

  QTest::keyClicks(lastName, "Again");
  Script->MessageAnswers.push_back(TModalResult::No);
  fmWinMain->NewFile();
  EXPECT_EQ(lastName->text(), "");
  EXPECT_EQ(Modified, 0);
}

TEST_F(ShellTest, PageButtonsSwitchInOrderAndTheShownPageDoesNothing) {
  Start();
  PageEventLog log;
  // The log is attached after Start, so the first showing of the demographics page is not in it
  // and the list begins empty.
  for (QWidget* page : {static_cast<QWidget*>(fmClientInfo), static_cast<QWidget*>(fmBatchEntry),
                        static_cast<QWidget*>(fmClientEdit), static_cast<QWidget*>(fmGraphData)})
    page->installEventFilter(&log);
  Click("ClientInfoButton");
  EXPECT_TRUE(log.Events.empty());
  EXPECT_TRUE(fmWinMain->findChild<QToolButton*>("ClientInfoButton")->isChecked());
  Click("DataEntryButton");
  Click("GraphDataButton");
  Click("GraphDataButton");
  Click("ClientEditButton");
  // Five clicks give six events, because clicking a page that is already shown adds none. In each
  // switch the old page is hidden before the new one is shown, so two pages are never visible
  // together.
  EXPECT_EQ(log.Events, (std::vector<std::string>{"hide fmClientInfo", "show fmBatchEntry", "hide fmBatchEntry",
                                                  "show fmGraphData", "hide fmGraphData", "show fmClientEdit"}));
  // Adds up the checked states as 0 or 1: a sum of 1 means that exactly one of the four buttons is
  // down.
  int down = 0;
  for (const char* name : {"ClientInfoButton", "DataEntryButton", "ClientEditButton", "GraphDataButton"})
    down += fmWinMain->findChild<QToolButton*>(name)->isChecked();
  EXPECT_EQ(down, 1);
  EXPECT_TRUE(fmWinMain->findChild<QToolButton*>("ClientEditButton")->isChecked());
  EXPECT_EQ(fmClientEdit->geometry(), fmWinMain->PageArea()->rect());
}

TEST_F(ShellTest, KeyboardLockWorksOnlyOnThePatientPage) {
  Start();
  auto* toolBar = fmWinMain->findChild<QWidget*>("ToolBar1");
  QMenu* file = fmWinMain->findChild<QMenu*>("File1");
  QMenu* help = fmWinMain->findChild<QMenu*>("Help1");
  // The beep count is compared with its value on entry, so beeps made before this point do not
  // matter.
  int beeps = WarningBeepCount();
  QTest::keyClick(fmClientInfo, LockKey, Qt::ControlModifier);
  EXPECT_EQ(WarningBeepCount(), beeps);
  EXPECT_TRUE(toolBar->isEnabled());

  Click("ClientEditButton");
  QTest::keyClick(fmClientEdit, LockKey);  // no Ctrl or Alt
  EXPECT_EQ(WarningBeepCount(), beeps);
  // Shift held in addition does not spoil the key: Ctrl or Alt is what counts. The lock set here
  // with Ctrl is undone below with Alt, so either one works in both directions, with one beep each
  // time.
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(WarningBeepCount(), beeps + 1);
  EXPECT_TRUE(fmWinMain->ShellLocked);
  EXPECT_FALSE(toolBar->isEnabled());
  EXPECT_FALSE(file->menuAction()->isEnabled());
  EXPECT_FALSE(help->menuAction()->isEnabled());
  EXPECT_FALSE(fmWinMain->findChild<QAction*>("Exit1")->isEnabled());

  QTest::keyClick(fmClientEdit, LockKey, Qt::AltModifier);
  EXPECT_EQ(WarningBeepCount(), beeps + 2);
  EXPECT_FALSE(fmWinMain->ShellLocked);
  EXPECT_TRUE(toolBar->isEnabled());
  EXPECT_TRUE(file->menuAction()->isEnabled());
  EXPECT_TRUE(fmWinMain->findChild<QAction*>("Exit1")->isEnabled());
}

TEST_F(ShellTest, CloseAsksWritesSettingsAndEnds) {
  Start();
  MarkModified();
  Script->MessageAnswers.push_back(TModalResult::Cancel);
  EXPECT_FALSE(fmWinMain->close());
  EXPECT_TRUE(fmWinMain->isVisible());
  // A cancelled close must leave no trace: the settings file is not written before the question
  // has been answered.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("VORN2.INI")));

  DataPath = "/clinic/data/";
  Script->MessageAnswers.push_back(TModalResult::No);
  EXPECT_TRUE(fmWinMain->close());
  // The whole file is compared. No patient file was opened or saved in this run, so there is no
  // Recent section.
  EXPECT_EQ(ReadBytes(Dir.File("VORN2.INI")), "[Information]\nDataPath=/clinic/data/\n");
  // Counts the entries of the test folder. The single one is the settings file just checked, so
  // answering No has written no record.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);  // no patient file
}

TEST_F(ShellTest, SettingsThatCannotBeWrittenAreReportedAndTheProgramEnds) {
  Start();
  // Made after Start, so that reading the settings at start-up meets no obstacle and the one
  // exception comes from the write at close. A folder under that name cannot be written as a file,
  // even by root.
  std::filesystem::create_directory(Dir.File("VORN2.INI"));
  EXPECT_TRUE(fmWinMain->close());
  ASSERT_EQ(Script->Exceptions().size(), 1u);
  EXPECT_TRUE(Script->Exceptions()[0].contains(Path("VORN2.INI")));
}

TEST_F(ShellTest, SettingsFileKeepsWindowsPathsEmptyValuesAndOtherLines) {
  struct Case {
    const char* File;
    QString Expected;
  };
  // The first case finds section and key although they are in lower case, and keeps the closing
  // backslash, the comment, the CRLF line ends and the foreign section. The second shows that an
  // empty value stays empty, whereas with no settings file DataPath falls back to the start
  // folder.
  for (Case c :
       {Case{"; clinic settings\r\n[information]\r\ndatapath=C:\\Data\\\r\n[Other]\r\nKey=1\r\n", "C:\\Data\\"},
        Case{"[Information]\nDataPath=\n", ""}}) {
    WriteBytes(Dir.File("VORN2.INI"), c.File);
    Start();
    EXPECT_EQ(DataPath, c.Expected);
    fmWinMain->close();
    EXPECT_EQ(ReadBytes(Dir.File("VORN2.INI")), c.File);  // written back as it stood
    DestroyForms();
  }
}

TEST_F(ShellTest, ADifferentStartFolderHasItsOwnSettings) {
  std::filesystem::create_directory(Dir.File("other"));
  WriteBytes(Dir.File("other/VORN2.INI"), "[Information]\nDataPath=/elsewhere/\n");
  // The working folder has to change before Start, which takes the start folder from it and looks
  // there for the settings.
  QDir::setCurrent(Path("other"));
  Start();
  EXPECT_EQ(StartupPath, Path("other/"));
  EXPECT_EQ(DataPath, "/elsewhere/");
  EXPECT_EQ(SettingsFilePath(), Path("other/VORN2.INI"));
}

// The file named on the command line opens as Load opens it; one that cannot be
// opened leaves the program untitled with a new record, said where it matters.
TEST_F(ShellTest, CommandLineOpensAPatientFileOrStartsUntitled) {
  MakePatientFile("Bare.VRN", "Bare");
  WriteBytes(Dir.File("short.VRN"), "QT");
  ASSERT_EQ(::mkfifo(Dir.File("pipe.VRN").c_str(), 0600), 0);
  // The byte 0xFF cannot occur in UTF-8. The contents written to this file are a full, well-formed
  // record, so the name is the one reason left for refusing it.
  const std::string notText = Dir.File("\xff-patient.VRN");
  WriteBytes(notText, RecordBytes(test::FullRecord()));
  const std::string fileDate = ReadTextField(test::FullRecord().TestDate);

  struct Case {
    std::string Argument;                    // the bytes that the system hands the program
    std::optional<AskedDialog::Kind> Asked;  // at most one dialog, saying Says
    const char* Says;
    QString Caption, CurrentPath;
    const char* LastName;  // the record shown: the file's, or a new one of today
    std::string TestDate;
    // Left empty where closing is not part of the case. In the case that sets it, the recent file
    // is listed with its full path although it was named without a folder.
    std::optional<std::string> SettingsAtClose;
  };
  // A file that does not exist starts the program untitled without a word. One that exists but
  // cannot be used is reported in a single dialog, and the program still ends up untitled with a
  // new record.
  const Case cases[] = {
      // A bare name, read from the working folder; the dialogs' folder stays unset.
      // The original format's section as it was; the recent files in one of their own.
      {"Bare.VRN",
       {},
       "",
       "VORN v2.0 - BARE.VRN",
       "Bare.VRN",
       "Bare",
       fileDate,
       "[Information]\nDataPath=\n\n[Recent]\nFile1=" + Dir.File("Bare.VRN") + "\n"},
      {Dir.File("missing.VRN"), {}, "", "VORN v2.0", "", "", "12/30/2026", {}},
      {Dir.File("short.VRN"), AskedDialog::Message, "is 2 bytes long", "VORN v2.0", "", "", "12/30/2026", {}},
      {Dir.File("pipe.VRN"), AskedDialog::Exception, "Not a regular file", "VORN v2.0", "", "", "12/30/2026", {}},
      {notText, AskedDialog::Message, "is not valid text", "VORN v2.0", "", "", "12/30/2026", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Argument);
    ClearProgramState();
    Script->Asked.clear();
    if (c.Asked == AskedDialog::Message) Script->MessageAnswers.push_back(TModalResult::Ok);
    // The raw bytes are handed over beside the decoded name, because a name that is not valid text
    // may not survive decoding and could then not be recognised from the decoded form.
    CommandLineArgumentBytes = QByteArray::fromStdString(c.Argument);  // as main() takes them
    Start(QFile::decodeName(CommandLineArgumentBytes));
    ASSERT_EQ(Script->Asked.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(Script->Asked[0].What, *c.Asked);
      EXPECT_TRUE(Script->Asked[0].Text.contains(c.Says)) << Script->Asked[0].Text.toStdString();
    }
    EXPECT_EQ(fmWinMain->windowTitle(), c.Caption);
    EXPECT_EQ(CurrentFilePath, c.CurrentPath);
    EXPECT_EQ(ClientLastName(), c.LastName);
    EXPECT_EQ(ReadTextField(ClientRecord.TestDate), c.TestDate);
    EXPECT_TRUE(fmClientInfo->Showing());
    if (c.SettingsAtClose) {
      EXPECT_EQ(DataPath, "");
      fmWinMain->close();
      EXPECT_EQ(ReadBytes(Dir.File("VORN2.INI")), *c.SettingsAtClose);
      // Without this the next case would start with the settings and the recent file of this one.
      std::filesystem::remove(Dir.File("VORN2.INI"));
    }
    DestroyForms();
  }
}

TEST_F(ShellTest, AboutBoxIsCentredAndIgnoresEscape) {
  Start();
  bool stillOpenAfterEscape = false;
  QPoint centre;
  // Queued before the command is triggered, because the box is modal: trigger does not return
  // until it closes, and this function runs inside its event loop. The Return key at the end is
  // what closes the box; without it the test would hang.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(fmAboutScreen, Qt::Key_Escape);
    stillOpenAfterEscape = fmAboutScreen->isVisible();
    centre = fmAboutScreen->frameGeometry().center();
    QTest::keyClick(fmAboutScreen, Qt::Key_Return);  // OK is the default button
  });
  fmWinMain->findChild<QAction*>("About1")->trigger();
  EXPECT_TRUE(stillOpenAfterEscape);
  EXPECT_FALSE(fmAboutScreen->isVisible());
  EXPECT_LE((centre - fmWinMain->frameGeometry().center()).manhattanLength(), 8);  // frames may differ
  EXPECT_EQ(fmAboutScreen->size(), QSize(419, 257));
}

// A click at each place of the tool bar, as a user aims it: the button there
// names its command in its hint and does it; the two gaps do nothing.
TEST_F(ShellTest, EachPlaceOfTheToolBarDoesItsCommand) {
  Start();
  auto* toolBar = fmWinMain->findChild<QWidget*>("ToolBar1");
  ASSERT_NE(toolBar, nullptr);
  // Buttons stand 25 pixels apart, so 12 more than the left edge aims at the middle: the case at
  // 50 is clicked at 62. The result is null where there is nothing or something other than a tool
  // button.
  const auto clickAt = [&](int x) {
    QWidget* under = toolBar->childAt(x + 12, toolBar->height() / 2);
    if (under) QTest::mouseClick(under, Qt::LeftButton);
    return qobject_cast<QToolButton*>(under);
  };
  // Exception doubles as the value for no dialog at all, so a case that shows a page expects it.
  const auto lastAsked = [&] { return Script->Asked.empty() ? AskedDialog::Exception : Script->Asked.back().What; };
  struct Case {
    int X;
    const char* Hint;
    AskedDialog::Kind Asks;  // the dialog the command opens, or Exception for none
    QWidget* Shows;          // the page it shows, if any
  };
  MarkModified();  // so that New asks before it drops the record
  for (const Case& c : {Case{0, "Create a new file", AskedDialog::Message, nullptr},
                        Case{25, "Load an existing file", AskedDialog::Message, nullptr},
                        Case{50, "Save the current file", AskedDialog::Save, nullptr},
                        Case{100, "Client demographic data", AskedDialog::Exception, fmClientInfo},
                        Case{125, "Questionnaire data entry", AskedDialog::Exception, fmBatchEntry},
                        Case{150, "Allow patient to edit data", AskedDialog::Exception, fmClientEdit},
                        Case{175, "View graphs of data", AskedDialog::Exception, fmGraphData},
                        Case{225, "Print a report of the subscale scores", AskedDialog::Print, nullptr}}) {
    SCOPED_TRACE(c.Hint);
    Script->Asked.clear();
    // Every kind of dialog gets a refusal, though a command uses at most one of them. New and Load
    // stop at the question, Save and Print at their own dialog, so the record stays modified and
    // the next case finds the same state. The unused answers are cleared at the end of each round.
    Script->MessageAnswers.push_back(TModalResult::Cancel);
    Script->FileAnswers.push_back(std::nullopt);
    Script->PrintAnswers.push_back([](QPrinter&) { return false; });
    QToolButton* button = clickAt(c.X);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), c.Hint);
    EXPECT_EQ(lastAsked(), c.Asks);
    if (c.Shows) {
      EXPECT_TRUE(c.Shows->isVisible());
    }
    Script->MessageAnswers.clear();
    Script->FileAnswers.clear();
    Script->PrintAnswers.clear();
  }
  // The last page shown by the cases above was the graph page, and it must still be there after a
  // click in a gap.
  for (int gap : {75, 200}) {
    Script->Asked.clear();
    QToolButton* button = clickAt(gap);
    EXPECT_TRUE(button == nullptr || !button->isEnabled() || button->isHidden()) << gap;
    EXPECT_TRUE(Script->Asked.empty()) << gap;
    EXPECT_TRUE(fmGraphData->isVisible()) << gap;
  }
  EXPECT_EQ(fmWinMain->findChild<QAction*>("Exit1")->shortcut(), QKeySequence("Alt+X"));
}

// Asks the pdfinfo tool and reads the number after the six characters of its Pages: line. Without
// such a line, as when the tool is not installed or the file does not exist, the result is -1,
// which no check can take for a page count.
int PdfPages(const QString& path) {
  QProcess info;
  info.start("pdfinfo", {path});
  info.waitForFinished();
  for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

TEST_F(ShellTest, PrintStoresTheVisiblePageAndPrintsEachCopy) {
  Start();
  QTest::keyClicks(fmClientInfo->findChild<QLineEdit*>("EditLastName"), "Printed");
  Script->PrintAnswers.push_back([](QPrinter&) { return false; });  // cancelled
  Click("PrintReportButton");
  // The page's text goes into the record once the print dialog is accepted, so a cancelled dialog
  // leaves the record as it was, although the edit box already shows the name.
  EXPECT_EQ(ClientLastName(), "");  // nothing stored

  QString pdf = Path("report.pdf");
  // Directs the printer to a PDF file and asks for two copies. The report fills one page, so the
  // file must hold two.
  Script->PrintAnswers.push_back([&](QPrinter& printer) {
    printer.setOutputFileName(pdf);
    printer.setCopyCount(2);
    return true;
  });
  Click("PrintReportButton");
  EXPECT_EQ(ClientLastName(), "Printed");
  EXPECT_TRUE(Script->Exceptions().empty());
  EXPECT_EQ(PdfPages(pdf), 2);
  EXPECT_EQ(Modified, 1);  // printing is not saving
}

// A settings file that cannot be read is reported once; start-up then goes on
// with every step, and the file is left as it was.
TEST_F(ShellTest, StartUpSurvivesASettingsFileThatCannotBeRead) {
  using MakeSettings = std::function<void(const std::string&)>;
  struct Case {
    const char* Name;
    MakeSettings Make;
  };
  // Each entry puts something at the settings path that cannot be read as a file. The pipe has no
  // writer and would block a plain read, and the link leads back to itself, so it never reaches a
  // file.
  std::vector<Case> cases = {
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"symbolic link to itself", [](const std::string& p) { std::filesystem::create_symlink(p, p); }},
  };
  if (::geteuid() != 0)  // root reads any file
    cases.push_back({"no permission", [](const std::string& p) {
                       WriteBytes(p, "[Information]\nDataPath=/elsewhere/\n");
                       std::filesystem::permissions(p, std::filesystem::perms::none);
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string settings = Dir.File("VORN2.INI");
    c.Make(settings);
    QString patient = MakePatientFile("Ann.VRN", "Ann");
    // Scored here on its own, to be compared with what the program saves. The patient file has
    // another last name, so the comparison is limited to the scores.
    TClientRecord expected = test::FullRecord();
    ScoreRecord(expected);
    Start(patient);
    ASSERT_EQ(Script->Exceptions().size(), 1u);
    EXPECT_TRUE(Script->Exceptions()[0].contains(Path("VORN2.INI")));
    EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - ANN.VRN");
    EXPECT_TRUE(fmClientInfo->Showing());
    EXPECT_EQ(ClientLastName(), "Ann");

    // Scores as ever: the item table was filled.
    std::memset(ClientRecord.Scores, 0, sizeof ClientRecord.Scores);
    // The scores in memory have just been zeroed, so those found in the saved file must have been
    // worked out again on the way from this page to the save.
    Click("DataEntryButton");
    fmWinMain->findChild<QAction*>("Save1")->trigger();
    TClientRecord saved{};
    std::string bytes = ReadBytes(LocalPath(patient));
    ASSERT_EQ(bytes.size(), ClientRecordSize);
    std::memcpy(&saved, bytes.data(), ClientRecordSize);
    EXPECT_EQ(std::memcmp(saved.Scores, expected.Scores, sizeof saved.Scores), 0);
    EXPECT_EQ(std::string(saved.FileMark, 2), "QT");

    EXPECT_TRUE(fmWinMain->close());
    EXPECT_EQ(Script->Exceptions().size(), 1u);  // reported once, not again at close
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(settings)));
    DestroyForms();
    std::filesystem::permissions(Dir.Path(), std::filesystem::perms::owner_all);
    std::filesystem::remove_all(settings);
    Script->Asked.clear();
  }
}

// Large or odd settings files are read whole and written back whole.
TEST_F(ShellTest, LargeAndBinarySettingsFilesAreKeptWhole) {
  // Padded to more than 4 MiB. Each added line takes the current length as its key, which keeps
  // the keys distinct, and the last section shows whether the end of the file was reached.
  std::string big = "[Information]\nDataPath=/clinic/\n[Notes]\n";
  while (big.size() < (4u << 20)) big += "Line" + std::to_string(big.size()) + "=some value of the clinic's notes\n";
  big += "[Last]\nKey=end\n";
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal. The text begins with a zero byte, so a string
  // built from a plain literal would be empty.
  std::string binary = "\x00\x01\xff\x7f[Information]\nDataPath=/bin/\n\x00\xfe\xfd\n\x00\x00"s;
  for (const std::string& contents : {big, binary}) {
    WriteBytes(Dir.File("VORN2.INI"), contents);
    Start();
    EXPECT_TRUE(Script->Exceptions().empty());
    EXPECT_TRUE(fmClientInfo->Showing());
    EXPECT_TRUE(fmWinMain->close());
    // Every byte kept in its place; the key was not found in the binary one, so it is added at the end.
    std::string written = ReadBytes(Dir.File("VORN2.INI"));
    // The large file needs no added key and must come back unchanged, while the binary one grows.
    // For both, the check after this one compares the original length from the first byte on.
    if (contents == big) {
      EXPECT_EQ(written, big);
    }
    EXPECT_EQ(written.substr(0, contents.size()), contents);
    DestroyForms();
  }
}

// While the patient questionnaire is locked, the window manager's close is
// refused with the beep and asks nothing; a logout still asks.
TEST_F(ShellTest, CloseIsRefusedWhileLockedButALogoutAsks) {
  Start();
  Click("ClientEditButton");
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  ASSERT_TRUE(fmWinMain->ShellLocked);
  // With unsaved changes a close would normally ask, so the empty list of dialogs below shows that
  // the refusal comes before the question.
  MarkModified();
  int beeps = WarningBeepCount();
  EXPECT_FALSE(fmWinMain->close());
  EXPECT_TRUE(fmWinMain->isVisible());
  EXPECT_EQ(WarningBeepCount(), beeps + 1);
  EXPECT_TRUE(Script->Asked.empty());
  EXPECT_FALSE(std::filesystem::exists(Dir.File("VORN2.INI")));

  Script->MessageAnswers.push_back(TModalResult::Cancel);
  EXPECT_FALSE(fmWinMain->CommitData());
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Script->Asked[0].Text, UnsavedQuestion);
  Script->MessageAnswers.push_back(TModalResult::No);
  EXPECT_TRUE(fmWinMain->CommitData());

  // The lock has to be lifted before the window can close. The No given at logout did not clear
  // Modified, so the close asks once more and needs its own answer.
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  Script->MessageAnswers.push_back(TModalResult::No);
  EXPECT_TRUE(fmWinMain->close());
}

// Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+P do what New, Load, Save and the print
// button do, and are locked with the rest.
TEST_F(ShellTest, DesktopShortcutsRunTheCommandsAndLockWithThem) {
  Start();
  QString path = MakePatientFile("Key.VRN", "Keys");
  Script->FileAnswers.push_back(path);
  QTest::keySequence(fmWinMain, QKeySequence::Open);
  EXPECT_EQ(ClientLastName(), "Keys");
  MarkModified();
  QTest::keySequence(fmWinMain, QKeySequence::Save);
  EXPECT_EQ(Modified, 0);
  // Notes the number of dialogs so far. The print dialog adds one; the New after it adds none,
  // since the record has just been saved, and neither do the four keys pressed under the lock.
  int asked = static_cast<int>(Script->Asked.size());
  Script->PrintAnswers.push_back([](QPrinter&) { return false; });
  QTest::keySequence(fmWinMain, QKeySequence::Print);
  ASSERT_EQ(static_cast<int>(Script->Asked.size()), asked + 1);
  EXPECT_EQ(Script->Asked.back().What, AskedDialog::Print);
  QTest::keySequence(fmWinMain, QKeySequence::New);
  EXPECT_EQ(ClientLastName(), "");

  Click("ClientEditButton");
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  ASSERT_TRUE(fmWinMain->ShellLocked);
  for (QKeySequence::StandardKey key : {QKeySequence::New, QKeySequence::Open, QKeySequence::Save, QKeySequence::Print})
    QTest::keySequence(fmWinMain, key);
  EXPECT_EQ(static_cast<int>(Script->Asked.size()), asked + 1);
  EXPECT_TRUE(fmClientEdit->Showing());
}

// A patient file dropped on the window opens as Load does, after the
// question; while locked the window takes none.
TEST_F(ShellTest, DroppedPatientFileOpensAsLoadDoes) {
  Start();
  QString path = MakePatientFile("Dropped.vrn", "Dropped");
  // Plays both halves of a drop: the entering event first and, if the target accepts it, the drop
  // itself. The result tells whether the entry was accepted, not whether the file was opened, so
  // it is true even when the question is then cancelled.
  auto drop = [&](QWidget* target) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return true;
  };
  MarkModified();
  Script->MessageAnswers.push_back(TModalResult::Cancel);
  // An edit box would take dropped text for itself. Dropping on it shows that a patient file is
  // handled as a file there too, and the Cancel leaves the record untouched.
  EXPECT_TRUE(drop(fmClientInfo->findChild<QLineEdit*>("EditLastName")));
  EXPECT_EQ(ClientLastName(), "");
  Script->MessageAnswers.push_back(TModalResult::No);
  EXPECT_TRUE(drop(fmWinMain->PageArea()));
  EXPECT_EQ(ClientLastName(), "Dropped");
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - DROPPED.VRN");
  EXPECT_EQ(Modified, 0);

  Click("ClientEditButton");
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
  EXPECT_FALSE(drop(fmClientEdit));
  EXPECT_TRUE(fmClientEdit->Showing());
}

// Status panel 1 shows " Modified" whole in the font in use, keeping its
// width of 50 wherever the font allows.
TEST_F(ShellTest, ModifiedShowsWholeInItsPanel) {
  Start();
  MarkModified();
  ProcessEvents();
  auto* panel = fmWinMain->findChild<QLabel*>("StatusPanel1");
  EXPECT_EQ(panel->text(), " Modified");
  // The size hint covers the text with the label's margins, and the check on the contents
  // rectangle covers the text alone, so neither the panel nor its inner area may cut it off.
  EXPECT_GE(panel->width(), panel->sizeHint().width());
  EXPECT_GE(panel->width(), 50);
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(" Modified"));
}

// The window, frame included, covers the work area on first show and after
// the work area changes. (The offscreen screen is 800 x 800 and keeps windows
// on it; its windows have a frame of 2 pixels.)
TEST_F(ShellTest, WindowIsHeldToTheWorkAreaWhenItChanges) {
  Start();
  QSize frame = fmWinMain->frameGeometry().size() - fmWinMain->geometry().size();
  // The work area of 1024 x 768 is larger than the offscreen screen, so the size limits are
  // checked here instead of the position on the screen. Equal minimum and maximum hold the window
  // at that size.
  EXPECT_EQ(fmWinMain->minimumSize() + frame, QSize(1024, 768));
  EXPECT_EQ(fmWinMain->maximumSize() + frame, QSize(1024, 768));
  // Fits on the 800 x 800 screen, with its right edge at 10 + 700 = 710 and its lower edge at 30 +
  // 560 = 590, so the frame can be compared exactly.
  QRect smaller(10, 30, 700, 560);
  SetWorkAreaForTesting(smaller);
  // Raised by hand, because the work area set for the test does not alter the real screen and Qt
  // would announce nothing.
  emit QGuiApplication::primaryScreen()->availableGeometryChanged(smaller);
  ProcessEvents();
  EXPECT_EQ(fmWinMain->frameGeometry(), smaller);
}

// Loading a well-formed file, visiting every page and saving without edits
// gives back its 776 bytes.
TEST_F(ShellTest, EveryPageGivesBackWhatItWasGivenByteForByte) {
  // Takes the field by reference, so sizeof gives the length of the array itself. All bytes but
  // the last get the letter and the last is the closing zero, which makes the longest text the
  // field can hold.
  auto fill = [](auto& field, char c) {
    std::memset(field, c, sizeof field - 1);
    field[sizeof field - 1] = 0;
  };
  struct Case {
    const char* Name;
    std::function<void(TClientRecord&)> Make;
  };
  const Case cases[] = {
      {"no-break spaces and line breaks",
       [](TClientRecord& r) { WriteTextField(r.Comments, "Hears\xA0well\r\nin\xA0\xA0quiet\r\n\xA0"); }},
      {"every text field full",
       [&](TClientRecord& r) {
         // Each field gets a letter of its own, so a page that stored one field in another's place
         // would show up in the comparison.
         fill(r.LastName, 'L'), fill(r.FirstName, 'F'), fill(r.MI, 'M'), fill(r.DOB, 'D'), fill(r.ID, 'I');
         fill(r.Clinician, 'C'), fill(r.TestDate, 'T'), fill(r.Comments, 'c'), fill(r.RightEarMake, 'R');
         fill(r.RightEarModel, 'r'), fill(r.RightEarSerial, 'S'), fill(r.RightEarFitDate, 'f');
         fill(r.LeftEarMake, 'E'), fill(r.LeftEarModel, 'e'), fill(r.LeftEarSerial, 's');
         fill(r.LeftEarFitDate, 'd'), fill(r.OtherText, 'O');  // 15 characters, one more than its box takes
       }},
      {"every Windows-1252 byte",
       [](TClientRecord& r) {
         std::string all;
         // Runs from 1, since a zero would end the text, to 254. The remaining byte, 255, is in
         // the two fields below.
         for (int b = 1; b <= 254; ++b) all += static_cast<char>(b);
         WriteTextField(r.Comments, all);
         WriteTextField(r.LastName, "\xFF\x81\x8D\x8F\x90\x9D\xA0\x80");
         WriteTextField(r.OtherText, "\x85\x96\x97\xA0\xFF");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TClientRecord record = test::FullRecord();
    c.Make(record);
    // The scores are worked out before the file is written. The save stores freshly worked out
    // scores, so a file with others could not come back byte for byte.
    ScoreRecord(record);
    QString path = Path("RoundTrip.VRN");
    WriteBytes(LocalPath(path), RecordBytes(record));
    Start(path);
    // Starts on the demographics page and ends on data entry, so that each of the four pages has
    // been shown and left again before the save, and data entry is shown twice.
    for (const char* page :
         {"DataEntryButton", "ClientEditButton", "GraphDataButton", "ClientInfoButton", "DataEntryButton"})
      Click(page);
    fmWinMain->findChild<QAction*>("Save1")->trigger();
    EXPECT_EQ(ReadBytes(LocalPath(path)), RecordBytes(record));
    EXPECT_TRUE(Script->Asked.empty());
    DestroyForms();
  }
}

}  // namespace
}  // namespace vorn
