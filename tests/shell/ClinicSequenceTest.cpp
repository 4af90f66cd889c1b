// A clinic's day on the real window, step after step: what is typed is
// saved, what is saved is scored, and nothing but a patient record is ever
// written over a patient file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/Comparisons.h"
#include "graphs/GrphData.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::ShellTest;

void Click(const char* buttonName) {
  auto* button = fmWinMain->findChild<QToolButton*>(buttonName);
  ASSERT_NE(button, nullptr) << buttonName;
  QTest::mouseClick(button, Qt::LeftButton);
}

void Trigger(const char* actionName) {
  auto* action = fmWinMain->findChild<QAction*>(actionName);
  ASSERT_NE(action, nullptr) << actionName;
  action->trigger();
}

TClientRecord RecordInFile(const QString& path) {
  TClientRecord record{};
  const std::string bytes = ReadBytes(LocalPath(path));
  EXPECT_EQ(bytes.size(), ClientRecordSize) << path.toStdString();
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), ClientRecordSize));
  return record;
}

// Replaces what a box holds, as a user does: select all, then type.
void TypeOver(QWidget* box, const QString& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClicks(box, text);
}

QString BoxText(QWidget* box) {
  if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
  return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// A text typed back after the page was stored (by a save, a print, the
// preview) is saved, and the pages show what the file holds.
TEST_F(ShellTest, TextTypedBackAfterTheVisiblePageWasStoredIsSaved) {
  using Field = std::function<std::string(const TClientRecord&)>;
  const Field lastName = [](const TClientRecord& r) { return ReadTextField(r.LastName); };
  const Field comments = [](const TClientRecord& r) { return ReadTextField(r.Comments); };
  const Field rightMake = [](const TClientRecord& r) { return ReadTextField(r.RightEarMake); };
  const QString savedAs = Path("SavedAs.VRN");
  const QString pdf = Path("report.pdf");
  // Each way of storing the visible page, and the file that the next Save writes.
  struct Store {
    const char* Name;
    std::function<void(test::ScriptedDialogs&)> Run;
    QString SavesTo;
  };
  const QString original = Path("Smith.VRN");
  const Store stores[] = {
      {"Save", [](test::ScriptedDialogs&) { Trigger("Save1"); }, original},
      {"Save As",
       [&](test::ScriptedDialogs& script) {
         script.FileAnswers.push_back(savedAs);
         Trigger("SaveAs1");
       },
       savedAs},
      {"Print to a PDF file",
       [&](test::ScriptedDialogs& script) {
         script.PrintAnswers.push_back([&](QPrinter& printer) {
           printer.setOutputFileName(pdf);
           return true;
         });
         Click("PrintReportButton");
       },
       original},
      {"Print Preview",
       [](test::ScriptedDialogs&) {
         QTimer::singleShot(0, [] {
           for (QWidget* window : QApplication::topLevelWidgets())
             if (window->objectName() == "PrintPreviewDialog" && window->isVisible())
               static_cast<QDialog*>(window)->reject();
         });
         Trigger("PrintPreview1");
       },
       original},
  };
  struct Box {
    const char* PageButton;
    const char* Name;
    Field InRecord;
    QString Given, Typed;
  };
  const Box boxes[] = {
      {"ClientInfoButton", "EditLastName", lastName, "Smith", "Jones"},
      {"ClientInfoButton", "CommentsMemo", comments, "Hears well in quiet", "Review in six weeks"},
      {"DataEntryButton", "EditRightEarMake", rightMake, "Acme", "Brand"},
  };
  for (const Store& store : stores) {
    for (const Box& box : boxes) {
      SCOPED_TRACE(std::string(store.Name) + ", " + box.Name);
      TClientRecord record = test::FullRecord();
      WriteTextField(record.LastName, "Smith");
      WriteTextField(record.Comments, "Hears well in quiet");
      WriteTextField(record.RightEarMake, "Acme");
      test::WriteBytes(LocalPath(original), test::RecordBytes(record));
      Start(original);
      Click(box.PageButton);
      QWidget* edit = fmWinMain->findChild<QWidget*>(box.Name);
      ASSERT_NE(edit, nullptr);

      TypeOver(edit, box.Typed);
      store.Run(*Script);
      TypeOver(edit, box.Given);
      Trigger("Save1");
      EXPECT_EQ(box.InRecord(RecordInFile(store.SavesTo)), box.Given.toStdString());
      EXPECT_EQ(Modified, 0);
      EXPECT_TRUE(Script->Exceptions().empty());

      // Another page and back: the box shows what the file holds.
      Click("GraphDataButton");
      Click(box.PageButton);
      EXPECT_EQ(BoxText(edit), box.Given);
      DestroyForms();
      ClearProgramState();
      Script->Asked.clear();
    }
  }
}

// A new record: its first save asks for a name; a box emptied again after it
// is saved empty.
TEST_F(ShellTest, ANewRecordEmptiedAgainAfterItsFirstSaveIsSavedEmpty) {
  Start();
  auto* lastName = fmClientInfo->findChild<QLineEdit*>("EditLastName");
  TypeOver(lastName, "Jones");
  Script->FileAnswers.push_back(Path("New.VRN"));
  QTest::keySequence(fmWinMain, QKeySequence::Save);
  EXPECT_EQ(ReadTextField(RecordInFile(Path("New.VRN")).LastName), "Jones");
  TypeOver(lastName, "");
  QTest::keySequence(fmWinMain, QKeySequence::Save);
  EXPECT_EQ(ReadTextField(RecordInFile(Path("New.VRN")).LastName), "");
}

// A click on the round indicator of answer k (1..7) of the patient page, where the button takes it.
void ClickPatientAnswer(int k) {
  auto* radio = fmClientEdit->findChild<QRadioButton*>(QString("RadioButton%1").arg(k));
  ASSERT_NE(radio, nullptr);
  QStyleOptionButton option;
  option.initFrom(radio);
  const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
  QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// The patient answers every item on his page, as "A" to "G".
void AnswerOnThePatientPage(test::ScriptedDialogs& script, const char* answers) {
  Click("ClientEditButton");
  auto* next = fmClientEdit->findChild<QPushButton*>("NextButton");
  script.MessageAnswers.push_back(TModalResult::Ok);  // the end of the questionnaire
  for (int item = 0; item < ItemCount; ++item) {
    ClickPatientAnswer(answers[item] - 'A' + 1);
    QTest::mouseClick(next, Qt::LeftButton);
  }
}

TClientRecord Scored(TClientRecord record) {
  ScoreRecord(record);
  return record;
}

void ExpectScoresOf(const TScoreBlock (&scores)[ScoreBlockCount], const float (&items)[ItemCount],
                    const TClientRecord& scored) {
  EXPECT_EQ(std::memcmp(scores, scored.Scores, sizeof scored.Scores), 0);
  EXPECT_EQ(std::memcmp(items, scored.ItemScores, sizeof scored.ItemScores), 0);
}

// Answers given on the patient page are saved with their scores, whichever
// page is showing when the file is written and whoever writes it.
TEST_F(ShellTest, AnswersFromThePatientPageAreSavedWithTheirScores) {
  const char* const answers = "DEFCEBCDEFGCDEF";
  const QString path = Path("Patient.VRN");
  struct Case {
    const char* Name;
    std::function<void(test::ScriptedDialogs&)> Save;
  };
  const Case cases[] = {
      {"Save on the patient page", [](test::ScriptedDialogs&) { Trigger("Save1"); }},
      {"Save on the demographics page",
       [](test::ScriptedDialogs&) {
         Click("ClientInfoButton");
         Trigger("Save1");
       }},
      {"the logout's save",
       [](test::ScriptedDialogs& script) {
         script.MessageAnswers.push_back(TModalResult::Yes);
         EXPECT_TRUE(fmWinMain->CommitData());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    AnswerOnThePatientPage(*Script, answers);
    ASSERT_EQ(std::string(ClientRecord.Responses, ItemCount), answers);
    Script->FileAnswers.push_back(path);
    c.Save(*Script);
    const TClientRecord saved = RecordInFile(path);
    EXPECT_EQ(std::string(saved.Responses, ItemCount), answers);
    EXPECT_EQ(saved.Scores[0].Count, ItemCount);
    ExpectScoresOf(saved.Scores, saved.ItemScores, Scored(saved));
    EXPECT_TRUE(Script->Exceptions().empty());
    DestroyForms();
    ClearProgramState();
  }
}

// A comparison file saved with the scores of earlier answers (or none) is
// drawn with the scores of the answers it holds.
TEST_F(ShellTest, AComparisonFileWithStaleScoresIsDrawnWithTheScoresOfItsAnswers) {
  TClientRecord stale = test::FullRecord();
  std::memcpy(stale.Responses, "DEFCEBCDEFGCDEF", ItemCount);
  std::memset(stale.Scores, 0, sizeof stale.Scores);
  std::memset(stale.ItemScores, 0, sizeof stale.ItemScores);
  const QString path = Path("Stale.VRN");
  test::WriteBytes(LocalPath(path), test::RecordBytes(stale));
  Start();
  Click("GraphDataButton");
  Script->FileAnswers.push_back(path);
  QTest::mouseClick(fmGraphData->findChild<QPushButton*>("ImportButton"), Qt::LeftButton);
  ASSERT_EQ(ComparisonStore.ImportCount, 1);
  const TComparisonSummary& shown = ComparisonStore.Slots[0];
  ExpectScoresOf(shown.Scores, shown.ItemScores, Scored(stale));
  EXPECT_GT(shown.Scores[0].Mean, 1.0f);
}

// A file in the data folder that is longer than a patient file (a report
// printed to PDF beside the patients) opens only if the user says so, and is
// never written over by Save.
TEST_F(ShellTest, AFileLongerThanAPatientFileOpensOnlyIfTheUserSaysSoAndSaveKeepsIt) {
  const std::string pdfBytes = "%PDF-1.4\n" + std::string(26000, 'p');
  const QString pdf = Path("Brook.pdf");
  test::WriteBytes(LocalPath(pdf), pdfBytes);
  TClientRecord unmarked = test::FullRecord();
  std::memset(unmarked.FileMark, 0, sizeof unmarked.FileMark);
  const QString noMark = Path("NoMark.VRN");
  test::WriteBytes(LocalPath(noMark), test::RecordBytes(unmarked));
  for (const bool byLoad : {true, false}) {
    SCOPED_TRACE(byLoad ? "Load" : "the command line");
    const auto open = [&](const QString& path) {
      DestroyForms();
      ClearProgramState();
      Script->Asked.clear();
      if (!byLoad) return Start(path);
      Start();
      Script->FileAnswers.push_back(path);
      Trigger("Load1");
    };
    // A patient file's size without the mark opens as it always has.
    open(noMark);
    EXPECT_TRUE(Script->Asked.size() == (byLoad ? 1u : 0u));
    EXPECT_EQ(CurrentFilePath, noMark);

    Script->MessageAnswers.push_back(TModalResult::No);
    open(pdf);
    ASSERT_FALSE(Script->Asked.empty());
    const test::AskedDialog asked = Script->Asked.back();
    EXPECT_EQ(asked.Type, TMsgDlgType::Confirmation);
    EXPECT_EQ(asked.Buttons, mbYes | mbNo);
    EXPECT_TRUE(asked.Text.contains(pdf + "\" is 26009 bytes long; a patient file is 776 bytes"))
        << asked.Text.toStdString();
    EXPECT_EQ(CurrentFilePath, "");
    EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0");
    EXPECT_EQ(ReadTextField(ClientRecord.FirstName), "");

    Script->MessageAnswers.push_back(TModalResult::Yes);
    open(pdf);
    EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - BROOK.PDF");
    EXPECT_EQ(Modified, 0);

    // Save asks for a name as Save As does; cancelled, nothing is written.
    Script->Asked.clear();
    Script->FileAnswers.push_back(std::nullopt);
    QTest::keySequence(fmWinMain, QKeySequence::Save);
    ASSERT_EQ(Script->Asked.size(), 1u);
    EXPECT_EQ(Script->Asked[0].What, test::AskedDialog::Save);
    EXPECT_EQ(Script->Asked[0].Request.FileName, "Brook.pdf");
    const QString saved = Path("Brook.VRN");
    Script->FileAnswers.push_back(saved);
    QTest::keySequence(fmWinMain, QKeySequence::Save);
    EXPECT_EQ(ReadBytes(LocalPath(pdf)), pdfBytes);
    EXPECT_EQ(ReadBytes(LocalPath(saved)).size(), ClientRecordSize);
    // The file saved is a patient file: the next Save writes it without asking.
    Script->Asked.clear();
    QTest::keySequence(fmWinMain, QKeySequence::Save);
    EXPECT_TRUE(Script->Asked.empty());
    EXPECT_TRUE(Script->Exceptions().empty());
    std::filesystem::remove(LocalPath(saved));
  }
}

// Print to File never writes over a patient file: not by its name, not
// through a link, not over a record under another name.
TEST_F(ShellTest, PrintToFileRefusesEveryWayToAPatientFile) {
  const std::string brook = test::RecordBytes(test::FullRecord());
  test::WriteBytes(LocalPath(Path("Brook.VRN")), brook);
  test::WriteBytes(LocalPath(Path("Brook-copy.bak")), brook);
  std::filesystem::create_symlink("Brook.VRN", LocalPath(Path("link.pdf")));
  Start(MakePatientFile("Avery.VRN", "Avery"));
  for (const char* name : {"Brook.VRN", "brook.vrn", "link.pdf", "Brook-copy.bak"}) {
    SCOPED_TRACE(name);
    const QString output = Path(name);
    Script->Asked.clear();
    Script->PrintAnswers.push_back([&](QPrinter& printer) {
      printer.setOutputFileName(output);
      return true;
    });
    QTest::keySequence(fmWinMain, QKeySequence::Print);
    ASSERT_EQ(Script->Exceptions().size(), 1u);
    EXPECT_EQ(Script->Exceptions()[0], "The report was not printed: \"" + output +
                                           "\" is, or leads to, a patient file; a report is never written over a "
                                           "patient file.");
  }
  EXPECT_EQ(ReadBytes(LocalPath(Path("Brook.VRN"))), brook);
  EXPECT_EQ(ReadBytes(LocalPath(Path("Brook-copy.bak"))), brook);
  EXPECT_FALSE(std::filesystem::exists(LocalPath(Path("brook.vrn"))));
  // Any other file is printed to.
  Script->PrintAnswers.push_back([&](QPrinter& printer) {
    printer.setOutputFileName(Path("Avery.pdf"));
    return true;
  });
  Script->Asked.clear();
  QTest::keySequence(fmWinMain, QKeySequence::Print);
  EXPECT_TRUE(Script->Exceptions().empty());
  EXPECT_TRUE(ReadBytes(LocalPath(Path("Avery.pdf"))).starts_with("%PDF"));
}

}  // namespace
}  // namespace vorn
