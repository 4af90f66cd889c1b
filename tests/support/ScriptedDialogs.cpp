/*
 * Each dialog call first records its question in Asked, then looks for an answer: the front of the
 * matching queue, else the matching callback, else a test failure and a cancel. MessageBox and
 * ShowException have no answer to give and just record. ScriptedDialogsScope puts such an object
 * in place through InstallDialogs and brings the former dialogs back when it ends.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "platform/Memory.h"

namespace vorn::test {

TModalResult ScriptedDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  Asked.push_back({AskedDialog::Message, text, type, buttons, {}, {}, {}});
  // The callback gets a reference into Asked; a further dialog opened from inside it may move the
  // records, so copy what is needed first.
  if (MessageAnswers.empty() && AnswerMessage) return AnswerMessage(Asked.back());
  if (MessageAnswers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    // ADD_FAILURE does not end the test, so the caller still needs an answer to go on with.
    return TModalResult::Cancel;
  }
  TModalResult answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

TModalResult ScriptedDialogs::MessageDlgInFont(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                               const QFont& font) {
  // The font is added after the answer, so an AnswerMessage callback sees Font still unset.
  TModalResult answer = MessageDlg(text, type, buttons);
  Asked.back().Font = font;
  return answer;
}

void ScriptedDialogs::MessageBox(const QString& text, const QString& caption) {
  Asked.push_back({AskedDialog::PlainBox, text, TMsgDlgType::Information, mbOK, caption, {}, {}});
}

// The caller must have recorded its question already, since Asked.back() is read here. A queued
// nullopt is a scripted cancel and passes quietly, unlike an empty queue.
std::optional<QString> ScriptedDialogs::NextFileAnswer(const char* what) {
  if (FileAnswers.empty() && AnswerFile) return AnswerFile(Asked.back());
  if (FileAnswers.empty()) {
    ADD_FAILURE() << "unexpected " << what << " dialog: " << Asked.back().Text.toStdString();
    return std::nullopt;
  }
  bool cancelled = !FileAnswers.front().has_value();
  // Copied out before pop_front destroys the entry.
  QString path = cancelled ? QString() : *FileAnswers.front();
  FileAnswers.pop_front();
  if (cancelled) return std::nullopt;
  return path;
}

// As the window's own file dialogs do, the paint caches are handed back
// around each, so that every scripted step meets the window made again from
// nothing after a file dialog.
std::optional<QString> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
  HandBackMemory();
  Asked.push_back({AskedDialog::Open, request.Title, TMsgDlgType::Information, 0, {}, request, {}});
  std::optional<QString> answer = NextFileAnswer("open");
  HandBackQtPixmaps();
  return answer;
}

std::optional<QString> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
  HandBackMemory();
  Asked.push_back({AskedDialog::Save, request.Title, TMsgDlgType::Information, 0, {}, request, {}});
  std::optional<QString> answer = NextFileAnswer("save");
  HandBackQtPixmaps();
  return answer;
}

bool ScriptedDialogs::Print(QPrinter& printer, const QString& pdfFile) {
  FileDialogRequest request;
  request.FileName = pdfFile;
  Asked.push_back({AskedDialog::Print, "Print", TMsgDlgType::Information, 0, {}, request, {}});
  if (PrintAnswers.empty() && AnswerPrint) return AnswerPrint(printer);
  if (PrintAnswers.empty()) {
    ADD_FAILURE() << "unexpected print dialog";
    return false;
  }
  // The function is copied so that it outlives its queue entry while it sets up the printer.
  auto answer = PrintAnswers.front();
  PrintAnswers.pop_front();
  return answer(printer);
}

void ScriptedDialogs::ShowException(const QString& message) {
  Asked.push_back({AskedDialog::Exception, message, TMsgDlgType::Error, mbOK, {}, {}, {}});
}

std::vector<QString> ScriptedDialogs::Exceptions() const {
  std::vector<QString> texts;
  for (const AskedDialog& asked : Asked)
    if (asked.What == AskedDialog::Exception) texts.push_back(asked.Text);
  return texts;
}

std::vector<QString> ScriptedDialogs::Errors() const {
  std::vector<QString> texts;
  for (const AskedDialog& asked : Asked)
    if (asked.What == AskedDialog::Message && asked.Type == TMsgDlgType::Error) texts.push_back(asked.Text);
  // Exception boxes are recorded with type Error as well; the test on What keeps them out of this
  // list.
  return texts;
}

ScriptedDialogsScope::ScriptedDialogsScope() {
  auto script = std::make_unique<ScriptedDialogs>();
  // The plain pointer is taken before ownership moves to InstallDialogs, and is valid while the
  // script stays installed.
  Script = script.get();
  Previous = InstallDialogs(std::move(script));
}

ScriptedDialogsScope::~ScriptedDialogsScope() {
  // Scopes that overlap must end in reverse order, or an earlier script would be put back.
  InstallDialogs(std::move(Previous));
}

}  // namespace vorn::test
