// Message boxes and the open, save and print dialogs, behind one interface so
// that tests can answer them. The program uses TheDialogs() for every one.
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <optional>

class QPrinter;

namespace vorn {

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = int;

enum class TModalResult { None, Ok, Cancel, Yes, No };

struct FileDialogRequest {
  QString Title;
  QString InitialFolder;  // empty: the dialog's own default
  QString FileName;       // proposed name, without folder
  QString Filter;         // Qt filter text such as "VORN Files (*.VRN)"; empty: every file
  QString DefaultSuffix;  // appended to a typed name without an extension ("VRN")
  bool ConfirmOverwrite = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A message box of the given type; closing it without a button gives Cancel
  // when Cancel is offered.
  virtual TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  // The same in a font of the caller's, for a page whose text is larger than
  // the desktop's (the patient's page).
  virtual TModalResult MessageDlgInFont(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                        const QFont& font) = 0;
  // A plain box with a caption of its own and an OK button.
  virtual void MessageBox(const QString& text, const QString& caption) = 0;
  // The chosen path, or nullopt when the user cancelled.
  virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
  // Lets the user choose printer, properties and copies; false when cancelled.
  // `pdfFile` is the file that printing to a PDF file proposes.
  virtual bool Print(QPrinter& printer, const QString& pdfFile) = 0;
  // The standard exception box: the message of an error that ended a command.
  virtual void ShowException(const QString& message) = 0;
};

Dialogs& TheDialogs();

// Replaces the dialogs in use (tests install a scripted double) and returns the old ones.
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// The real dialogs, shown on top of the active window.
std::unique_ptr<Dialogs> MakeQtDialogs();

}  // namespace vorn
