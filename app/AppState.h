// AppState: the program-wide state that the main window and the pages share:
// the modified flag and the current file's names.
#pragma once

#include <QEvent>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <string>

class QObject;

namespace vorn {

// What the window does, for whoever watches it from outside (a support call,
// the end-to-end tests): off unless QT_LOGGING_RULES="vorn.window.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

// 1 while the current record holds changes not yet written to a file.
extern std::uint8_t Modified;

// Posted to the main window when Modified goes from 0 to 1.
inline constexpr QEvent::Type WM_RECORDMODIFIED = static_cast<QEvent::Type>(1025);

// What a page calls when the user changes the record.
void MarkModified();

// Sent to the main window with a line for its status bar.
inline constexpr QEvent::Type WM_STATUSMESSAGE = static_cast<QEvent::Type>(1026);

class TStatusMessageEvent : public QEvent {
 public:
  explicit TStatusMessageEvent(const QString& text) : QEvent(WM_STATUSMESSAGE), Text(text) {}
  QString Text;
};

// What a page calls to tell the user something in the window's status bar,
// without reaching into the window.
void ShowStatusMessage(const QString& text);

// The object that receives WM_RECORDMODIFIED and the status messages (the main window).
void SetModifiedReceiver(QObject* receiver);

extern QString CurrentFilePath;  // as the dialog or command line gave it; empty when untitled
extern QString CurrentFileName;  // the file-name part of CurrentFilePath
extern QString DataPath;         // folder of the last file used, with a trailing separator
extern QString StartupPath;      // working folder at start, with a trailing separator

// The charts drawn in their high-contrast look, on screen and on paper.
extern bool HighContrastCharts;

// Everything up to and including the last path separator; empty if none.
QString FolderPart(const QString& path);
// The rest of the path after FolderPart.
QString FileNamePart(const QString& path);

// A path as the system's file functions take it.
std::string LocalPath(const QString& path);

// Asks whether to read, as a patient's record, a file whose size (`size`
// bytes) is not a patient file's; `consequence` says what follows and asks.
// True when the user says Yes.
bool ConfirmNotAPatientFile(const QString& path, std::uintmax_t size, const QString& consequence);

}  // namespace vorn
