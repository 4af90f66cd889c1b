// CurrentFile: TCurrentFile, the one keeper of what the program knows about
// the open patient file: its path, whether it was read as a record, what was
// on disk when this copy last read or wrote it, the mark that tells other
// copies it is open here, the modified flag and the recovery copy. Every way
// a file comes into the window or leaves it passes through here: New, Load,
// a start with a file, a later start's hand-over, a drop, a restore of a
// recovery copy; Save, Save As, a close with each answer, a logout, a signal
// and the minute's recovery copy.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "core/ClientRecord.h"
#include "core/DiskState.h"
#include "core/RecoveryCopy.h"
#include "platform/Dialogs.h"

namespace vorn {

// What the keeper needs of the main window.
// The name a file of the record is proposed under, without its extension:
// the current file's, else the patient's last name, else "Untitled".
QString ProposedFileBase(const QString& currentFileName, const TClientRecord& record);

class TFileWindow {
 public:
  virtual ~TFileWindow() = default;
  // The visible page's controls into ClientRecord, as a save stores them.
  virtual void StoreVisiblePage() = 0;
  // ClientRecord as a save would store it, the visible page's controls and
  // the scores included, without changing the record or any control.
  virtual TClientRecord SnapshotRecord() = 0;
  // `record` becomes the current one, shown on the first page, with no
  // comparison files beside it.
  virtual void ShowRecord(const TClientRecord& record) = 0;
  // The title and the " Modified" panel follow CurrentFileName and Modified.
  virtual void ShowFileState() = 0;
  // A patient file was read, written or restored as the current one (for
  // the list of recent files).
  virtual void RememberFile(const QString& path) = 0;
};

class TCurrentFile : public QObject {
 public:
  // `recoveryFolder`: the user's own folder of recovery copies.
  TCurrentFile(TFileWindow& window, const QString& recoveryFolder);
  ~TCurrentFile() override;

  void New();
  void Load();
  // A file given by path (a drop, a later start's hand-over): as Load once
  // its dialog has given the path.
  void Open(const QString& path);
  // A later start's file, by the system's bytes of its name.
  void OpenHandedOver(const QByteArray& systemBytes);
  // The file named on the command line (as text, and as the system's bytes),
  // once the recovery copies have been offered.
  void OpenAtStart(const QString& path, const QByteArray& systemBytes);
  // False when the user cancelled, or the file could not be written.
  bool Save(bool saveAs);

  // The unsaved-changes question before the record is replaced or the
  // window closes. True when the command may go on: the user said No, or
  // Yes and the save went through.
  bool AskToSaveBeforeReplacing();
  // The window closes: the user saved or let the changes go.
  void Closed();
  // A signal ends the program: the unsaved record is kept, nothing is asked.
  void EndOnSignal();

  // The minute's recovery copy, written while the record is modified.
  void RecoveryTimerTimer();
  // At start: each copy left by an ended run, oldest first, offered in turn.
  void OfferRecoveryCopies();
  QString RecoveryFolder() const { return QString::fromStdString(Recovery.Folder()); }
  QString OwnRecoveryCopyPath() const { return QString::fromStdString(Recovery.OwnCopyPath()); }

  // Puts the open-file mark on the file at the current path again when
  // another copy's save has put a new file there.
  void FollowFile();

 private:
  bool ReadChosenFile(const QString& path);
  TModalResult AskIfChangedOnDisk();
  bool RefuseLinkSinceOpened();
  bool ConfirmOpenFileHeldElsewhere(const QString& path);
  bool WriteRecord(const QString& path);
  std::optional<QString> AskSaveAsPath();
  void SetCurrentFile(const QString& path, bool readAsRecord, std::optional<TDiskState> onDisk, TOpenFileMark mark);
  void WatchCurrentFile();
  void MarkClean();
  bool WriteRecoveryCopy(bool mayTell);
  void Restore(TLeftRecoveryCopy& left, const TRecoveryCopy& copy);

  TFileWindow& Window;
  // False while the current file is one that was not a patient file's size:
  // Save then asks for a name rather than write a record over it.
  bool ReadAsRecord = true;
  // The current file as this copy read or wrote it, so that a Save sees
  // another workstation's save in between.
  std::optional<TDiskState> OnDisk;
  // Whether its name was a symbolic link when it was opened or saved here: a
  // link that appears at the name since is another file, never written through.
  bool OpenedThroughLink = false;
  TOpenFileMark Mark;
  QFileSystemWatcher Watcher;
  QTimer FollowTimer;
  TRecoveryFolder Recovery;
  QTimer RecoveryTimer;
  // A recovery copy that could not be written is told once, until one is.
  bool RecoveryFailureTold = false;
};

}  // namespace vorn
