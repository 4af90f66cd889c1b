// WinMain: TfmWinMain, the main window: menu, tool bar, status bar and the page area in which the
// four pages are shown one at a time; the file commands and the settings file.
#pragma once

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>

#include "core/DiskState.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"

class QAction;
class QDropEvent;
class QLabel;
class QMimeData;
class QMenu;
class QToolButton;

namespace vorn {

class TPageForm;

// The letter that, with Ctrl or Alt, locks and unlocks the tool bar and menus
// while the patient questionnaire is showing.
inline constexpr Qt::Key LockKey = Qt::Key_L;

enum class TSaveAnswer { Yes, No, Cancel };

class TfmWinMain : public QMainWindow {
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

  // File commands. SaveFile returns false when the user cancelled its dialog.
  void NewFile();
  void LoadFile();
  bool SaveFile(bool saveAs);
  void OpenCommandLineFile();
  // Opens a patient file as Load does once its dialog has given the path (a file dropped on the window).
  void OpenPatientFile(const QString& path);
  // A later start of the program: the window comes forward, then opens the
  // file it was given (the system's bytes; empty: none) as Load does. A file
  // is refused, with a beep, while the lock is on or a question is open.
  THandOverReply AcceptHandOver(const QByteArray& filePath);
  // A desktop logout: the unsaved-changes question, whatever the lock. False
  // when the logout must stop.
  bool CommitData();
  TSaveAnswer AskSaveChanges();

  // The unsaved record in the user's own data folder (never the shared
  // patient folder): written every RecoveryTimer interval while the record is
  // modified and when a signal ends the program, offered at the next start,
  // removed once the record is saved or the user lets the changes go.
  static QString RecoveryFilePath();
  void WriteRecoveryCopy();
  void OfferRecoveryCopy();
  QTimer RecoveryTimer;
  // The timer's tick: a copy while the record holds unsaved changes.
  void RecoveryTimerTimer();
  // A shutdown's SIGTERM or a lost session's SIGHUP: the close command without
  // its question, the unsaved record kept as the recovery copy.
  void EndOnSignal();

  void PrintReportButtonClick();
  void PrintPreview1Click();
  void About1Click();
  void ShowModified();

  // The caption for the current file: BaseTitle, and the file name in capitals.
  QString FileTitle() const;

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
  void HoldToWorkArea();
  void FollowWorkArea();
  void TakeCompositorWorkArea();
  QMargins FrameMargins() const;
  void ReadSettingsOrReport();
  void ReadChosenFile(const QString& path);
  bool WritePatientFile();
  TModalResult AskIfChangedOnDisk();
  bool ConfirmOpenFileHeldElsewhere(const QString& path);
  void RememberDiskState();

  static std::array<TPageForm*, 4> Pages();
  void SwitchToPage(TPageForm* page, QToolButton* button);
  void ShowPage(TPageForm* page);
  void HidePage(TPageForm* page);
  void HideOtherPages();
  void StoreVisiblePage();
  void ShowFirstPage();
  void MarkClean();
  bool AskToSaveBeforeReplacing();
  bool ReadPatientFileChecked(const QString& path);
  void SetCurrentFile(const QString& path);
  void SetShellLocked(bool locked);
  void RefuseMinimiseWhileLocked();
  void BringForward();
  void OpenHandedOverFile(const QByteArray& filePath);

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
  QMenu* Help1 = nullptr;
  void RemoveRecoveryCopy();

  bool Shown = false;
  bool EndingOnSignal = false;
  QElapsedTimer MinimiseRefused;  // since the last refused minimise
  // False while the current file is one that was not a patient file's size:
  // Save then asks for a name rather than write a record over it.
  bool CurrentFileReadAsRecord = true;
  // The current file as it was on disk when it was read or last saved, so
  // that a Save sees another workstation's save in between; and the mark that
  // tells other copies the file is open here.
  std::optional<TDiskState> CurrentFileOnDisk;
  TOpenFileMark CurrentFileMark;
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
