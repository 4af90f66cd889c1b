/*
 * Holds the state that the window and its pages share, and carries news from a page to one
 * registered receiver. Until SetModifiedReceiver is called, a change sets the flag without an
 * event and a status line is dropped. The path helpers split names by plain text, without looking
 * at the disk.
 */
#include "app/AppState.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "platform/Dialogs.h"

namespace vorn {

Q_LOGGING_CATEGORY(lcWindow, "vorn.window", QtWarningMsg)

std::uint8_t Modified = 0;
QString CurrentFilePath;
QString CurrentFileName;
QString DataPath;
QString StartupPath;
bool HighContrastCharts = false;

namespace {
// Becomes null by itself when the receiver is destroyed, so later calls find nobody to tell.
QPointer<QObject> ModifiedReceiver;
}

void SetModifiedReceiver(QObject* receiver) {
  ModifiedReceiver = receiver;
}

void MarkModified() {
  // Later changes post nothing until Modified is back at 0.
  if (Modified != 0) return;
  Modified = 1;
  if (ModifiedReceiver) QCoreApplication::postEvent(ModifiedReceiver, new QEvent(WM_RECORDMODIFIED));
}

// Sent, not posted: the line shows with the refusal it explains.
void ShowStatusMessage(const QString& text) {
  if (!ModifiedReceiver) return;
  TStatusMessageEvent message(text);
  QCoreApplication::sendEvent(ModifiedReceiver, &message);
}

// On this system the one path separator is "/"; a colon or backslash is part of a name.
QString FolderPart(const QString& path) {
  // With no separator lastIndexOf gives -1, so left(0) is empty; "/a/b.VRN" gives 2, so left(3) is
  // "/a/".
  return path.left(path.lastIndexOf(QChar('/')) + 1);
}

QString FileNamePart(const QString& path) {
  return path.mid(FolderPart(path).size());
}

std::string LocalPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

bool ConfirmNotAPatientFile(const QString& path, std::uintmax_t size, const QString& consequence) {
  const QString text = QString(
                           "The file \"%1\" %2. It was not saved as a patient file, and what it holds would be "
                           "read as one.%3")
                           .arg(QString::fromStdString(FullPathForMessage(LocalPath(path))),
                                QString::fromStdString(RecordSizeMismatch(size)), consequence);
  return TheDialogs().MessageDlg(text, TMsgDlgType::Confirmation, mbYes | mbNo) == TModalResult::Yes;
}

}  // namespace vorn
