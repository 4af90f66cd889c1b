#include "app/CurrentFile.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/AppState.h"
#include "core/AtomicFile.h"
#include "core/FileError.h"
#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn {
namespace {

const QString PatientFileFilter = QStringLiteral("VORN Files (*.VRN) (*.[Vv][Rr][Nn])");

// How often the open-file mark is checked against the file a network file
// system's other clients may have replaced (local saves are seen at once).
constexpr int FollowInterval = 2000;
constexpr int RecoveryInterval = 60 * 1000;

FileDialogRequest PatientFileDialog(const QString& title) {
  FileDialogRequest request;
  request.Title = title;
  request.Filter = PatientFileFilter;
  request.DefaultSuffix = QStringLiteral("VRN");
  request.ConfirmOverwrite = true;
  return request;
}

bool IsSymbolicLink(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isSymLink();
}

QString ForMessage(const QString& path) {
  return QString::fromStdString(FullPathForMessage(LocalPath(path)));
}

void ReportNameNotText(const QString& path) {
  TheDialogs().MessageDlg(QString("The file \"%1\" cannot be opened: its name is not valid text (UTF-8). "
                                  "Rename the file and open it again.")
                              .arg(path),
                          TMsgDlgType::Error, mbOK);
}

// The save went through, but the file did not keep all it was (its owner,
// say): colleagues may no longer open it, so the user hears of it.
void ReportSaveWarnings(const QString& path, const TSaveWarnings& warnings) {
  QString list;
  for (const std::string& warning : warnings) list += "\n- " + QString::fromStdString(warning);
  TheDialogs().MessageDlg(QString("The patient file \"%1\" was saved, but:%2").arg(ForMessage(path), list),
                          TMsgDlgType::Warning, mbOK);
}

// What happened to the file since it was opened here, and what Yes does
// then, for the question before a Save.
struct TChangeOnDisk {
  QString What;
  QString Yes;
};

TChangeOnDisk ChangeSinceOpened(const std::optional<TDiskState>& now, std::optional<bool> markedFileNamed) {
  const QString again = "Yes: save your version under this name again.";
  if (now) return {"was changed on disk after it was opened here", "Yes: replace the file with your version."};
  if (markedFileNamed == true) return {"was renamed or moved to another folder after it was opened here", again};
  if (markedFileNamed == false) return {"was removed after it was opened here", again};
  return {"was renamed, moved or removed after it was opened here", again};
}

}  // namespace

TCurrentFile::TCurrentFile(TFileWindow& window, const QString& recoveryFolder)
    : Window(window), Recovery(LocalPath(recoveryFolder)) {
  connect(&Watcher, &QFileSystemWatcher::fileChanged, this, [this] { FollowFile(); });
  FollowTimer.setInterval(FollowInterval);
  connect(&FollowTimer, &QTimer::timeout, this, [this] { FollowFile(); });
  RecoveryTimer.setInterval(RecoveryInterval);
  connect(&RecoveryTimer, &QTimer::timeout, this, [this] { RecoveryTimerTimer(); });
  RecoveryTimer.start();
}

TCurrentFile::~TCurrentFile() = default;

// --- The file comes and goes --------------------------------------------------

// Every change of the current file sets all that is known of it at once.
void TCurrentFile::SetCurrentFile(const QString& path, bool readAsRecord, std::optional<TDiskState> onDisk,
                                  TOpenFileMark mark) {
  CurrentFilePath = path;
  CurrentFileName = FileNamePart(path);
  ReadAsRecord = readAsRecord;
  OnDisk = std::move(onDisk);
  OpenedThroughLink = IsSymbolicLink(path);
  Mark = std::move(mark);
  WatchCurrentFile();
}

void TCurrentFile::WatchCurrentFile() {
  if (!Watcher.files().isEmpty()) Watcher.removePaths(Watcher.files());
  if (CurrentFilePath.isEmpty()) {
    FollowTimer.stop();
    return;
  }
  Watcher.addPath(CurrentFilePath);
  FollowTimer.start();
}

void TCurrentFile::FollowFile() {
  if (CurrentFilePath.isEmpty()) return;
  const std::string local = LocalPath(CurrentFilePath);
  if (!Mark.IsOn(local) && QFileInfo::exists(CurrentFilePath)) {
    Mark.Hold(local);
    qCInfo(lcWindow).noquote() << "open-file mark on the new file:" << CurrentFilePath;
  }
  // A replaced or removed file is no longer watched: the watch follows the name.
  Watcher.removePath(CurrentFilePath);
  Watcher.addPath(CurrentFilePath);
}

void TCurrentFile::MarkClean() {
  Modified = 0;
  Window.ShowFileState();
  Recovery.RemoveOwn();
}

void TCurrentFile::New() {
  if (!AskToSaveBeforeReplacing()) return;
  TClientRecord fresh{};
  NewRecord(fresh);
  Window.ShowRecord(fresh);
  SetCurrentFile({}, true, std::nullopt, {});
  MarkClean();
}

void TCurrentFile::Load() {
  if (!AskToSaveBeforeReplacing()) return;
  FileDialogRequest request = PatientFileDialog("Load a file");
  request.InitialFolder = DataPath;
  request.ConfirmOverwrite = false;
  std::optional<QString> path = TheDialogs().OpenFile(request);
  if (path) ReadChosenFile(*path);
}

void TCurrentFile::Open(const QString& path) {
  if (AskToSaveBeforeReplacing()) ReadChosenFile(path);
}

void TCurrentFile::OpenHandedOver(const QByteArray& systemBytes) {
  const QString path = QFile::decodeName(systemBytes);
  if (QFile::encodeName(path) != systemBytes) return ReportNameNotText(path);
  qCInfo(lcWindow).noquote() << "file handed over:" << path;
  Open(path);
}

void TCurrentFile::OpenAtStart(const QString& path, const QByteArray& systemBytes) {
  if (!systemBytes.isEmpty() && QFile::encodeName(path) != systemBytes) {
    // Text cannot hold this name, so the file could be read but never saved
    // back under it: say so rather than open it or stay silent.
    if (::access(systemBytes.constData(), F_OK) == 0) ReportNameNotText(path);
    return;
  }
  if (!QFileInfo::exists(path)) return;
  // A restored recovery copy is not let go without the question.
  Open(path);
}

// Reads a patient file once it has been chosen. A file that cannot be read,
// or is too short to be a patient file, changes nothing at all: the record,
// the pages and the current file stay as they were. A longer file was not
// written as a record; it is opened only if the user says so, and is then
// never written over by Save.
bool TCurrentFile::ReadChosenFile(const QString& path) {
  DataPath = FolderPart(path);
  if (!ConfirmOpenFileHeldElsewhere(path)) return false;
  TOpenFileMark mark;
  TDiskState read = ReadAndMark(LocalPath(path), mark);
  if (read.Size < ClientRecordSize) {
    TheDialogs().MessageDlg(QString("The file \"%1\" is %2 bytes long, too short for a patient file (%3 bytes). "
                                    "It was not loaded.")
                                .arg(ForMessage(path))
                                .arg(read.Size)
                                .arg(ClientRecordSize),
                            TMsgDlgType::Error, mbOK);
    return false;
  }
  if (read.Size > ClientRecordSize &&
      !ConfirmNotAPatientFile(path, read.Size,
                              " If you open it, Save asks for a new name and leaves this file as it is."
                              "\n\nOpen it anyway?"))
    return false;
  Window.ShowRecord(RecordFromFileBytes(read.Bytes));
  const bool asRecord = read.Size == ClientRecordSize;
  SetCurrentFile(path, asRecord, std::move(read), std::move(mark));
  if (asRecord) Window.RememberFile(path);
  qCInfo(lcWindow).noquote() << "opened:" << path;
  MarkClean();
  return true;
}

// Another running copy (this user's on another workstation, or a
// colleague's) has the file open: the user hears of it before opening it.
bool TCurrentFile::ConfirmOpenFileHeldElsewhere(const QString& path) {
  if (!Mark.HeldElsewhere(LocalPath(path))) return true;
  return TheDialogs().MessageDlg(
             QString("The patient file \"%1\" is open in another copy of VORN, on this or another workstation. "
                     "If both save it, the one who saves last replaces the other's changes (VORN warns before "
                     "it does).\n\nOpen it anyway?")
                 .arg(ForMessage(path)),
             TMsgDlgType::Confirmation, mbYes | mbNo) == TModalResult::Yes;
}

bool TCurrentFile::AskToSaveBeforeReplacing() {
  if (Modified != 1) return true;
  const TModalResult answer = TheDialogs().MessageDlg(
      "You have unsaved changes in the current file.  Would you like to save before continuing?",
      TMsgDlgType::Confirmation, mbYes | mbNo | mbCancel);
  if (answer == TModalResult::Yes) return Save(false);
  return answer == TModalResult::No;
}

void TCurrentFile::Closed() {
  Recovery.RemoveOwn();
  SetCurrentFile({}, true, std::nullopt, {});
}

// --- Save ------------------------------------------------------------------------

// Two workstations that opened the same file would each save over the
// other's changes without a word: the file is looked at again before Save
// writes, and the user chooses. Yes: write it (also when it is unchanged);
// No: save under another name; Cancel: write nothing.
TModalResult TCurrentFile::AskIfChangedOnDisk() {
  const std::optional<TDiskState> now = ReadDiskState(LocalPath(CurrentFilePath));
  if (!OnDisk || !ChangedOnDisk(*OnDisk, now)) return TModalResult::Yes;
  const TChangeOnDisk change = ChangeSinceOpened(now, Mark.MarkedFileNamed());
  const QString consequence = now ? "Saving now would replace those changes with yours."
                                  : "Saving now would put your version back under its old name.";
  const TModalResult answer =
      TheDialogs().MessageDlg(QString("The patient file \"%1\" %2, by another workstation or program. %3\n\n"
                                      "%4\n"
                                      "No: save your version under another name.\n"
                                      "Cancel: save nothing; your changes stay in the window.")
                                  .arg(ForMessage(CurrentFilePath), change.What, consequence, change.Yes),
                              TMsgDlgType::Warning, mbYes | mbNo | mbCancel);
  return answer == TModalResult::Yes || answer == TModalResult::No ? answer : TModalResult::Cancel;
}

// Someone put a symbolic link where the file was: whatever it leads to is
// not the file that was opened here, so nothing is written through it.
bool TCurrentFile::RefuseLinkSinceOpened() {
  if (OpenedThroughLink || !IsSymbolicLink(CurrentFilePath)) return false;
  TheDialogs().MessageDlg(
      QString("The patient file \"%1\" was replaced by a symbolic link (to \"%2\") after it was opened here. "
              "VORN does not save through it, so nothing was saved; your changes stay in the window. Use Save As "
              "to save them under another name.")
          .arg(ForMessage(CurrentFilePath), QFileInfo(CurrentFilePath).symLinkTarget()),
      TMsgDlgType::Warning, mbOK);
  return true;
}

QString ProposedFileBase(const QString& currentFileName, const TClientRecord& record) {
  if (!currentFileName.isEmpty()) return QFileInfo(currentFileName).completeBaseName();
  // A new patient's file is named after them, as the clinic names its files;
  // what a file name cannot hold is left out.
  QString name = QString::fromStdString(ReadTextFieldUtf8(record.LastName)).trimmed();
  static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1F]"));
  name.remove(unsafe);
  name = name.trimmed();
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

std::optional<QString> TCurrentFile::AskSaveAsPath() {
  FileDialogRequest request = PatientFileDialog("Save this file as...");
  request.FileName =
      CurrentFileName.isEmpty() ? ProposedFileBase({}, Window.SnapshotRecord()) + ".VRN" : CurrentFileName;
  // The Windows dialog starts in the folder it last used; Qt's would start in
  // the working folder, so it is given the data folder, the last one used.
  request.InitialFolder = DataPath;
  return TheDialogs().SaveFile(request);
}

bool TCurrentFile::Save(bool saveAs) {
  QString path = CurrentFilePath;
  if (!saveAs && !path.isEmpty() && ReadAsRecord) {
    if (RefuseLinkSinceOpened()) return false;
    const TModalResult changed = AskIfChangedOnDisk();
    if (changed == TModalResult::No) return Save(true);
    if (changed != TModalResult::Yes) return false;
  } else {
    std::optional<QString> chosen = AskSaveAsPath();
    if (!chosen) return false;
    path = *chosen;
    DataPath = FolderPart(path);
    // The chosen name is the file's from now on, written or not: should the
    // write fail, the next Save tries it again and the old file stays as it is.
    SetCurrentFile(path, true, std::nullopt, {});
  }
  Window.StoreVisiblePage();
  if (!WriteRecord(path)) return false;
  MarkClean();
  return true;
}

// Writes the record, saying in the user's terms what a failure means. False
// when the file could not be written: what is known of the file stays as it was.
bool TCurrentFile::WriteRecord(const QString& path) {
  // Whatever page gave the answers (the patient page stores each one as it
  // is chosen), the file holds the scores of the answers it holds.
  ScoreClientRecord();
  const std::string bytes = RecordFileBytes(ClientRecord);
  const std::string local = LocalPath(path);
  try {
    const TSaveWarnings warnings = WriteFileAtomically(local, bytes);
    TOpenFileMark mark;
    mark.Hold(local);
    SetCurrentFile(path, true, WrittenDiskState(bytes), std::move(mark));
    Window.RememberFile(path);
    qCInfo(lcWindow).noquote() << "saved:" << path;
    if (!warnings.empty()) ReportSaveWarnings(path, warnings);
    return true;
  } catch (const EFileError& error) {
    TheDialogs().MessageDlg(
        QString("The patient file \"%1\" could not be saved. The file on disk is unchanged, and your changes are "
                "still in the window: save them again, or use Save As to save them in another folder.\n\n"
                "Reason: %2.")
            .arg(QString::fromStdString(error.Path), QString::fromLocal8Bit(error.Reason.c_str())),
        TMsgDlgType::Error, mbOK);
    return false;
  }
}

// --- The recovery copy ---------------------------------------------------------------

void TCurrentFile::RecoveryTimerTimer() {
  if (Modified == 1) WriteRecoveryCopy(true);
}

void TCurrentFile::EndOnSignal() {
  if (Modified == 1) WriteRecoveryCopy(false);
}

// The record as a save would store it and what is known of its file, in the
// user's own data folder (never the shared patient folder). A copy that cannot
// be written is told in the window once, unless the program is ending.
bool TCurrentFile::WriteRecoveryCopy(bool mayTell) {
  const TRecoveryCopy copy{Window.SnapshotRecord(), LocalPath(CurrentFilePath), ReadAsRecord, OnDisk};
  try {
    Recovery.Write(RecoveryCopyBytes(copy));
    RecoveryFailureTold = false;
    qCInfo(lcWindow) << "recovery copy written";
    return true;
  } catch (const EFileError& error) {
    qCWarning(lcWindow, "the recovery copy could not be written: %s", error.what());
    if (mayTell && !RecoveryFailureTold) {
      RecoveryFailureTold = true;
      TheDialogs().MessageDlg(QString("VORN could not keep a recovery copy of your unsaved changes, so they would "
                                      "be lost if VORN ended before you save them. Save them now.\n\nReason: %1.")
                                  .arg(QString::fromLocal8Bit(error.what())),
                              TMsgDlgType::Warning, mbOK);
    }
    return false;
  }
}

void TCurrentFile::OfferRecoveryCopies() {
  for (TLeftRecoveryCopy& left : Recovery.TakeLeftCopies()) {
    std::optional<TRecoveryCopy> copy;
    try {
      copy = RecoveryCopyFromBytes(left.Read());
    } catch (const EFileError& error) {
      qCWarning(lcWindow, "a recovery copy could not be read: %s", error.what());
      continue;  // left where it is for a later start
    }
    if (!copy) {
      left.Remove();  // too short to hold a record: nothing in it to offer
      continue;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(copy->FilePath));
    const QString what =
        path.isEmpty() ? QString("a new patient record") : QString("the patient file \"%1\"").arg(FileNamePart(path));
    qCInfo(lcWindow) << "recovery offered";
    const TModalResult answer = TheDialogs().MessageDlg(
        QString("VORN ended before the changes to %1 were saved, and kept them. Would you like to restore them? "
                "No discards them.")
            .arg(what),
        TMsgDlgType::Confirmation, mbYes | mbNo);
    if (answer != TModalResult::Yes) {
      left.Remove();
      continue;
    }
    // A second restore does not drop the first one's changes unasked; a
    // cancel leaves this copy for the next start.
    if (!AskToSaveBeforeReplacing()) continue;
    Restore(left, *copy);
  }
}

// The window goes on where the ended run stopped: the same file, known as it
// was then, so that the next Save sees a change made since and never writes
// a record over a file that is not one.
void TCurrentFile::Restore(TLeftRecoveryCopy& left, const TRecoveryCopy& copy) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(copy.FilePath));
  Window.ShowRecord(copy.Record);
  TOpenFileMark mark;
  if (!path.isEmpty()) {
    DataPath = FolderPart(path);
    mark.Hold(copy.FilePath);
  }
  SetCurrentFile(path, copy.ReadAsRecord, copy.OnDisk, std::move(mark));
  if (!path.isEmpty() && copy.ReadAsRecord) Window.RememberFile(path);
  Modified = 1;  // the changes are still to be saved
  Window.ShowFileState();
  qCInfo(lcWindow) << "recovery restored";
  // The ended run's copy goes once this copy keeps the changes itself.
  if (WriteRecoveryCopy(true)) left.Remove();
}

}  // namespace vorn
