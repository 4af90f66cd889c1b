// A stand-in for the program's dialogs: answers from a script and records
// every question it was asked.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

namespace vorn::test {

struct AskedDialog {
  enum Kind { Message, PlainBox, Open, Save, Print, Exception } What;
  QString Text;  // message text, or the file dialog's title
  TMsgDlgType Type = TMsgDlgType::Information;
  TMsgDlgButtons Buttons = 0;
  QString Caption;            // plain box
  FileDialogRequest Request;  // file dialogs; the print dialog: the proposed PDF file as FileName
  std::optional<QFont> Font;  // a message box in a font of its caller's
};

class ScriptedDialogs : public Dialogs {
 public:
  // Answers, each used once in the order given. A dialog with no answer
  // queued fails the test and is cancelled.
  std::deque<TModalResult> MessageAnswers;
  std::deque<std::optional<QString>> FileAnswers;
  // The print dialog: called with the printer to set up; returns false to cancel.
  std::deque<std::function<bool(QPrinter&)>> PrintAnswers;
  // Answers what the queues above do not hold, for a test that decides from
  // the question itself; unset, such a dialog fails the test as above.
  std::function<TModalResult(const AskedDialog&)> AnswerMessage;
  std::function<std::optional<QString>(const AskedDialog&)> AnswerFile;
  std::function<bool(QPrinter&)> AnswerPrint;

  std::vector<AskedDialog> Asked;

  TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  TModalResult MessageDlgInFont(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                const QFont& font) override;
  void MessageBox(const QString& text, const QString& caption) override;
  std::optional<QString> OpenFile(const FileDialogRequest& request) override;
  std::optional<QString> SaveFile(const FileDialogRequest& request) override;
  bool Print(QPrinter& printer, const QString& pdfFile) override;
  void ShowException(const QString& message) override;

  // The texts of the exception boxes shown so far.
  std::vector<QString> Exceptions() const;
  // The texts of the error boxes shown so far.
  std::vector<QString> Errors() const;

 private:
  std::optional<QString> NextFileAnswer(const char* what);
};

// Installs a fresh ScriptedDialogs for the lifetime of this object.
class ScriptedDialogsScope {
 public:
  ScriptedDialogsScope();
  ~ScriptedDialogsScope();
  ScriptedDialogs& operator*() { return *Script; }
  ScriptedDialogs* operator->() { return Script; }

 private:
  ScriptedDialogs* Script;
  std::unique_ptr<Dialogs> Previous;
};

}  // namespace vorn::test
