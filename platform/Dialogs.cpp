#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <functional>

#include "platform/Memory.h"

namespace vorn {
namespace {

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Warning:
      return QMessageBox::Warning;
    case TMsgDlgType::Error:
      return QMessageBox::Critical;
    case TMsgDlgType::Information:
      return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QString CaptionOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::Warning:
      return QStringLiteral("Warning");
    case TMsgDlgType::Error:
      return QStringLiteral("Error");
    case TMsgDlgType::Information:
      return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
      return QStringLiteral("Confirm");
  }
  return {};
}

class QtDialogs : public Dialogs {
 public:
  TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override {
    return ShowMessage(text, type, buttons, nullptr);
  }

  TModalResult MessageDlgInFont(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                const QFont& font) override {
    return ShowMessage(text, type, buttons, &font);
  }

  static TModalResult ShowMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QFont* font) {
    QMessageBox box(IconOf(type), CaptionOf(type), text, QMessageBox::NoButton, QApplication::activeWindow());
    if (font) box.setFont(*font);  // the text and the buttons alike
    box.setTextFormat(Qt::PlainText);
    struct Choice {
      TMsgDlgBtn Button;
      QMessageBox::StandardButton Standard;
      TModalResult Result;
    };
    static constexpr Choice Choices[] = {{mbYes, QMessageBox::Yes, TModalResult::Yes},
                                         {mbNo, QMessageBox::No, TModalResult::No},
                                         {mbOK, QMessageBox::Ok, TModalResult::Ok},
                                         {mbCancel, QMessageBox::Cancel, TModalResult::Cancel}};
    for (const Choice& choice : Choices)
      if (buttons & choice.Button) box.addButton(choice.Standard);
    if (buttons & mbCancel) box.setEscapeButton(QMessageBox::Cancel);
    int answer = box.exec();
    for (const Choice& choice : Choices)
      if (answer == choice.Standard) return choice.Result;
    return (buttons & mbCancel) ? TModalResult::Cancel : TModalResult::None;
  }

  void MessageBox(const QString& text, const QString& caption) override {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }

  std::optional<QString> OpenFile(const FileDialogRequest& request) override {
    return RunFileDialog(request, [](QFileDialog& dialog) {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is allowed
    });
  }

  std::optional<QString> SaveFile(const FileDialogRequest& request) override {
    return RunFileDialog(request, [&request](QFileDialog& dialog) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    });
  }

  bool Print(QPrinter& printer, const QString& pdfFile) override {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // Qt proposes "print.pdf" in the working folder and offers no setting for
    // it; its file-name field is the one named "filename".
    if (printer.outputFileName().isEmpty()) {
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(pdfFile);
    }
    // Qt's button beside that field says only "...", which a screen reader
    // cannot tell from any other.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
      if (button->text() == QStringLiteral("...")) button->setAccessibleName(QStringLiteral("Choose the output file"));
    return dialog.exec() == QDialog::Accepted;
  }

  void ShowException(const QString& message) override {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }

 private:
  static void Setup(QFileDialog& dialog, const FileDialogRequest& request) {
    // Qt's own dialog: it behaves the same on every desktop and in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.Filter.isEmpty()) {
      // A filter may carry its patterns as a last, hidden group:
      // "VORN Files (*.VRN) (*.[Vv][Rr][Nn])" shows as "VORN Files (*.VRN)".
      dialog.setOption(QFileDialog::HideNameFilterDetails);
      dialog.setNameFilter(request.Filter);
    }
    dialog.setDefaultSuffix(request.DefaultSuffix);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  }

  // Qt's file dialog needs megabytes while it is open: the window's caches
  // make room for it first, and what it leaves in Qt's goes once it has closed.
  static std::optional<QString> RunFileDialog(const FileDialogRequest& request,
                                              const std::function<void(QFileDialog&)>& mode) {
    HandBackMemory();
    std::optional<QString> chosen;
    {
      QFileDialog dialog(QApplication::activeWindow(), request.Title, request.InitialFolder);
      Setup(dialog, request);
      mode(dialog);
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().first();
    }
    HandBackQtPixmaps();
    return chosen;
  }
};

std::unique_ptr<Dialogs>& Installed() {
  static std::unique_ptr<Dialogs> dialogs;
  return dialogs;
}

}  // namespace

Dialogs& TheDialogs() {
  if (!Installed()) Installed() = MakeQtDialogs();
  return *Installed();
}

std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
  std::swap(Installed(), dialogs);
  return dialogs;
}

std::unique_ptr<Dialogs> MakeQtDialogs() {
  return std::make_unique<QtDialogs>();
}

}  // namespace vorn
