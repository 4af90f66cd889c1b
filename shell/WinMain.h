// WinMain: TfmWinMain, the main window: menu, tool bar, status bar and the page area in which the
// four pages are shown one at a time, and the settings file. The file commands go to the open
// file's keeper (TCurrentFile), for which the window shows the record and its state.
#pragma once

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <array>
#include <chrono>

#include "app/CurrentFile.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"

class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QToolButton;

namespace vorn {

class TPageForm;

// The letter that, with Ctrl or Alt, locks and unlocks the tool bar and menus
// while the patient questionnaire is showing.
inline constexpr Qt::Key LockKey = Qt::Key_L;

class TfmWinMain : public QMainWindow, public TFileWindow {
 public:
  TfmWinMain();
  ~TfmWinMain() override;

  // The area between tool bar and status bar that the pages fill.
  QWidget* PageArea() const { return WindowPanel; }

  QString BaseTitle;
  bool ShellLocked = false;

  // Page switching, behind the four grouped tool bar buttons.
  void ClientInfoButtonClick();
  void DataEntryButtonClick();
  void ClientEditButtonClick();
  void GraphDataButtonClick();

  // File commands, as the open file's keeper does them. SaveFile returns
  // false when the user cancelled its dialog or the file was not written.
  void NewFile() { File.New(); }
  void LoadFile() { File.Load(); }
  bool SaveFile(bool saveAs) { return File.Save(saveAs); }
  void OpenCommandLineFile();
  // What a start opens waits for the window's first paint: the recovery
  // copies left by ended runs are offered, then the file named on the command
  // line opens, the later forms made first. `atTheLatest` is how long a window
  // that never paints waits for them; a user action before the paint has them
  // opened before it is delivered.
  void OpenStartFilesAfterFirstPaint(std::chrono::milliseconds atTheLatest);
  // True once that is done.
  bool StartFilesOpened() const { return !AwaitingStartFiles; }
  // Opens a patient file as Load does once its dialog has given the path (a file dropped on the window).
  void OpenPatientFile(const QString& path) { File.Open(path); }
  // A later start of the program: the window comes forward, then opens the
  // file it was given (the system's bytes; empty: none) as Load does. A file
  // is refused, with a beep, while the lock is on or a question is open.
  THandOverReply AcceptHandOver(const QByteArray& filePath);
  // A desktop logout: the unsaved-changes question, whatever the lock. False
  // when the logout must stop.
  bool CommitData();

  // The unsaved record in the user's own data folder (never the shared
  // patient folder), one for each running copy: written every minute while
  // the record is modified and when a signal ends the program, offered at
  // the next start, removed once the record is saved or the user lets the
  // changes go.
  static QString RecoveryFolder();
  QString OwnRecoveryCopyPath() const { return File.OwnRecoveryCopyPath(); }
  // The minute's recovery copy (what the timer calls).
  void RecoveryTimerTimer() { File.RecoveryTimerTimer(); }
  // A shutdown's SIGTERM, a lost session's SIGHUP, SIGINT or SIGQUIT: the
  // close command without its question, the unsaved record kept as the
  // recovery copy.
  void EndOnSignal();

  void PrintReportButtonClick();
  void PrintPreview1Click();
  void VisitsOfThisPatient1Click();
  void About1Click();
  void ShowModified();

  // The caption for the current file: BaseTitle, and the file name in capitals.
  QString FileTitle() const;

  // What the open file's keeper asks of the window.
  void StoreVisiblePage() override;
  TClientRecord SnapshotRecord() override;
  void ShowRecord(const TClientRecord& record) override;
  void ShowFileState() override;
  void RememberFile(const QString& path) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

  void CreateToolBar();
  void NameToolButtons();
  void CreateMenu();
  void CreateStatusBar();
  QToolButton* AddToolButton(const char* name, int x, const QString& hint, const QIcon& icon);
  QWidget* AddToolBarGap(const char* name, int x);
  void HoldToWorkArea();
  void FollowWorkArea();
  void TakeCompositorWorkArea();
  QMargins FrameMargins() const;
  void ReadSettingsOrReport();

  static std::array<TPageForm*, 4> Pages();
  void SwitchToPage(TPageForm* page, QToolButton* button);
  void ShowPage(TPageForm* page);
  void HidePage(TPageForm* page);
  void HideOtherPages();
  void ShowFirstPage();
  void SetShellLocked(bool locked);
  void ShowStatus(const QString& text, const QString& spoken = {});
  void RefuseMinimiseWhileLocked();
  void BringForward();
  void OpenHandedOverFile(const QByteArray& filePath);
  void OpenStartFiles();

  QWidget* ToolBar1 = nullptr;
  QWidget* WindowPanel = nullptr;
  QLabel* StatusPanels[2] = {nullptr, nullptr};
  QButtonGroup PageButtons;
  QToolButton* ClientInfoButton = nullptr;
  QToolButton* DataEntryButton = nullptr;
  QToolButton* ClientEditButton = nullptr;
  QToolButton* GraphDataButton = nullptr;
  QMenu* File1 = nullptr;
  QMenu* View1 = nullptr;
  QAction* HighContrastCharts1 = nullptr;
  QMenu* OpenRecent1 = nullptr;
  // The files of File > Open Recent, newest first.
  QStringList RecentFiles;

  void FillOpenRecentMenu();
  void OpenRecentFile(const QString& path);
  QMenu* Help1 = nullptr;

  bool Shown = false;
  bool AwaitingStartFiles = false;
  bool EndingOnSignal = false;
  QElapsedTimer MinimiseRefused;  // since the last refused minimise
  TCurrentFile File;
  // Whether the settings file was read whole at start-up, and so may be written back.
  bool SettingsRead = false;
  // The window manager's frame that the window's size last allowed for.
  QMargins HeldFrame;
  // The key press last looked at, and the control it was delivered to.
  const QEvent* PreviewedKey = nullptr;
  QPointer<QWidget> PreviewedReceiver;
};

extern TfmWinMain* fmWinMain;

// The first command-line argument: a patient file to open at start, as text
// and as the bytes the system gave.
extern QString CommandLineArgument;
extern QByteArray CommandLineArgumentBytes;

}  // namespace vorn
