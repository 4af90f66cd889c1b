// What users of desktop programs expect: the keyboard reaches every page and
// command, a screen reader finds a name for every control and the scores as
// a table, the lock holds against minimising, and a later start hands its
// file to the running window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/Announce.h"
#include "platform/Beep.h"
#include "shell/Forms.h"
#include "shell/Keys.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::AskedDialog;
using test::ShellTest;

void Lock() {
  QTest::keyClick(fmClientEdit, LockKey, Qt::ControlModifier);
}

TEST_F(ShellTest, TheViewMenuAndItsShortcutsReachEveryPageAndLockWithTheMenus) {
  Start();
  const std::pair<const char*, TPageForm*> pages[] = {
      {"Ctrl+2", fmBatchEntry}, {"Ctrl+4", fmGraphData}, {"Ctrl+3", fmClientEdit}, {"Ctrl+1", fmClientInfo}};
  for (const auto& [keys, page] : pages) {
    QTest::keySequence(fmWinMain, QKeySequence(keys));
    EXPECT_TRUE(page->Showing()) << keys;
  }
  auto* view = fmWinMain->findChild<QMenu*>("View1");
  ASSERT_NE(view, nullptr);
  // The four pages, the visits, a separator and the high-contrast setting.
  EXPECT_EQ(view->actions().size(), 7);

  // Print sits in the File menu; Ctrl+Shift+S is Save As, even for a file that has a name.
  const QString path = MakePatientFile("Named.VRN", "Named");
  Script->FileAnswers.push_back(path);
  QTest::keySequence(fmWinMain, QKeySequence::Open);
  Script->FileAnswers.push_back(std::nullopt);
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+Shift+S"));
  ASSERT_FALSE(Script->Asked.empty());
  EXPECT_EQ(Script->Asked.back().What, AskedDialog::Save);
  EXPECT_EQ(Script->Asked.back().Request.FileName, "Named.VRN");
  Script->PrintAnswers.push_back([](QPrinter&) { return false; });
  fmWinMain->findChild<QAction*>("Print1")->trigger();
  EXPECT_EQ(Script->Asked.back().What, AskedDialog::Print);

  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+3"));
  Lock();
  ASSERT_TRUE(fmWinMain->ShellLocked);
  // The screen is the patient's: it shows the lock, not the keys that lift it.
  EXPECT_EQ(StatusPanel(0), " Locked for the patient");
  const std::size_t asked = Script->Asked.size();
  for (const char* keys : {"Ctrl+1", "Ctrl+2", "Ctrl+4", "Ctrl+Shift+S", "Ctrl+P"})
    QTest::keySequence(fmWinMain, QKeySequence(keys));
  EXPECT_TRUE(fmClientEdit->Showing());
  EXPECT_EQ(Script->Asked.size(), asked);
  EXPECT_FALSE(view->menuAction()->isEnabled());
  Lock();
  EXPECT_EQ(StatusPanel(0), "");
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+4"));
  EXPECT_TRUE(fmGraphData->Showing());
}

// The lock and its lifting are heard, not only seen.
TEST_F(ShellTest, AScreenReaderHearsTheLockComeAndGo) {
  Start();
  std::vector<QString> spoken;  // what a screen reader is told of the status bar's first panel
  ObserveAnnouncementsForTesting([&](QAccessibleEvent& event) {
    if (event.type() != QAccessible::NameChanged || !event.object()) return;
    if (event.object()->objectName() == "StatusPanel0")
      spoken.push_back(event.accessibleInterface()->text(QAccessible::Name));
  });
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+3"));
  Lock();
  EXPECT_EQ(spoken, std::vector<QString>{"Locked for the patient"});
  spoken.clear();
  Lock();
  ObserveAnnouncementsForTesting({});
  EXPECT_EQ(spoken, std::vector<QString>{"Unlocked"});
}

// The Alt+letter of every command and control showing on a page, the menus' included.
std::vector<QKeySequence> Mnemonics() {
  std::vector<QKeySequence> keys;
  for (QAction* menu : fmWinMain->menuBar()->actions()) keys.push_back(QKeySequence::mnemonic(menu->text()));
  for (QAbstractButton* button : fmWinMain->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(fmWinMain)) keys.push_back(QKeySequence::mnemonic(button->text()));
  std::erase(keys, QKeySequence());
  return keys;
}

// Each Alt+letter does one thing wherever it is pressed: on the graph page
// Alt+V is View Items, and the View menu has a letter of its own.
TEST_F(ShellTest, EveryAltLetterOfAPageReachesOneThing) {
  Start(MakePatientFile("Scored.VRN", "Scored"));
  for (const char* page : {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4"}) {
    QTest::keySequence(fmWinMain, QKeySequence(page));
    std::vector<QKeySequence> keys = Mnemonics();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end())
        << page << ": " << std::adjacent_find(keys.begin(), keys.end())->toString().toStdString();
  }
  EXPECT_EQ(QKeySequence::mnemonic(fmWinMain->findChild<QMenu*>("View1")->title()), QKeySequence("Alt+W"));

  QTest::keyClick(fmGraphData, Qt::Key_V, Qt::AltModifier);
  QDeadlineTimer deadline(5000);  // the button's animated click lands a moment later
  while (fmGraphData->ViewItemsButton->text() == "&View Items" && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(fmGraphData->ViewItemsButton->text(), "&View Scores");
}

// A page's word on a full box shows in the window's status bar, and is heard,
// until another page shows.
TEST_F(ShellTest, AFullBoxIsSaidInTheStatusBarUntilThePageChanges) {
  Start();
  QStringList spoken;
  ObserveAnnouncementsForTesting([&](QAccessibleEvent& event) {
    if (event.type() == QAccessible::NameChanged && event.object()->objectName() == "StatusPanel0")
      spoken << event.accessibleInterface()->text(QAccessible::Name);
  });
  QTest::keyClicks(fmClientInfo->findChild<QLineEdit*>("EditLastName"), QString(18, QChar('x')));
  EXPECT_EQ(StatusPanel(0), " Last Name holds at most 17 characters.");
  EXPECT_EQ(spoken, QStringList{"Last Name holds at most 17 characters."});
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+2"));
  ObserveAnnouncementsForTesting({});
  EXPECT_EQ(StatusPanel(0), "");
}

// While locked, the window cannot be minimised: it comes straight back.
TEST_F(ShellTest, MinimisingIsRefusedWhileLocked) {
  Start();
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+3"));
  Lock();
  const int beeps = WarningBeepCount();
  fmWinMain->showMinimized();
  ProcessEvents();
  EXPECT_FALSE(fmWinMain->isMinimized());
  EXPECT_TRUE(fmWinMain->isVisible());
  EXPECT_EQ(WarningBeepCount(), beeps + 1);
  Lock();
  fmWinMain->showMinimized();
  ProcessEvents();
  EXPECT_TRUE(fmWinMain->isMinimized());
}

TEST_F(ShellTest, ALaterStartBringsTheWindowForwardAndHandsOverItsFile) {
  Start();
  fmWinMain->showMinimized();
  ProcessEvents();
  EXPECT_EQ(fmWinMain->AcceptHandOver({}), THandOverReply::Done);
  EXPECT_FALSE(fmWinMain->isMinimized());

  // The file opens as Load does, after the unsaved-changes question.
  const QString path = MakePatientFile("Handed.VRN", "Handed");
  MarkModified();
  Script->MessageAnswers.push_back(TModalResult::No);
  EXPECT_EQ(fmWinMain->AcceptHandOver(QFile::encodeName(path)), THandOverReply::Done);
  ProcessEvents();
  EXPECT_EQ(ReadTextField(ClientRecord.LastName), "Handed");
  EXPECT_EQ(fmWinMain->windowTitle(), "VORN v2.0 - HANDED.VRN");
  ASSERT_EQ(Script->Asked.size(), 1u);
  EXPECT_EQ(Modified, 0);

  // Locked: refused with a beep, and the patient's page stays.
  const QString other = MakePatientFile("Other.VRN", "Other");
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+3"));
  Lock();
  const int beeps = WarningBeepCount();
  EXPECT_EQ(fmWinMain->AcceptHandOver(QFile::encodeName(other)), THandOverReply::Refused);
  ProcessEvents();
  EXPECT_EQ(WarningBeepCount(), beeps + 1);
  EXPECT_EQ(ReadTextField(ClientRecord.LastName), "Handed");
  EXPECT_TRUE(fmClientEdit->Showing());
}

// Every interface below `iface` that can take the keyboard focus.
void VisitFocusable(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit) {
  if (!iface || iface->state().invisible) return;
  if (iface->state().focusable) visit(iface);
  for (int i = 0; i < iface->childCount(); ++i) VisitFocusable(iface->child(i), visit);
}

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

TEST_F(ShellTest, EveryFocusableControlOfEveryPageHasANameAScreenReaderCanSpeak) {
  Start();
  for (const char* keys : {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4"}) {
    QTest::keySequence(fmWinMain, QKeySequence(keys));
    int focusable = 0;
    VisitFocusable(Accessible(fmWinMain), [&](QAccessibleInterface* iface) {
      ++focusable;
      QObject* object = iface->object();
      EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
          << keys << ": " << (object ? object->objectName().toStdString() : "(no object)");
    });
    EXPECT_GE(focusable, 3) << keys;
  }
  auto name = [](QWidget* parent, const char* object) {
    return Accessible(parent->findChild<QWidget*>(object))->text(QAccessible::Name);
  };
  EXPECT_EQ(name(fmWinMain, "NewFileSpeedButton"), "New patient");
  EXPECT_EQ(name(fmClientInfo, "EditLastName"), "Last name");
  EXPECT_EQ(name(fmBatchEntry, "AnswerButton5D"), "Question 5, answer D, Medium");
  EXPECT_EQ(name(fmBatchEntry, "EditRightEarMake"), "Right ear make");
  EXPECT_EQ(name(fmBatchEntry, "EditLeftEarFitDate"), "Left ear fit date");
  // The label beside a box is its label for the reader too.
  const auto labels = Accessible(fmClientInfo->findChild<QWidget*>("EditLastName"))->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Last Name:");
}

// The tool bar offers a reader its eight commands, each with its name, and the gap between the file commands and the
// pages as a separator.
TEST_F(ShellTest, TheToolBarOffersOnlyItsCommandsAsButtons) {
  Start();
  QAccessibleInterface* toolBar = Accessible(fmWinMain->findChild<QWidget*>("ToolBar1"));
  ASSERT_NE(toolBar, nullptr);
  QStringList buttons;
  int separators = 0;
  for (int i = 0; i < toolBar->childCount(); ++i) {
    QAccessibleInterface* child = toolBar->child(i);
    if (child->state().invisible) continue;
    if (child->role() == QAccessible::Separator) {
      ++separators;
      continue;
    }
    buttons << child->text(QAccessible::Name);
    EXPECT_FALSE(child->state().disabled) << buttons.back().toStdString();
  }
  EXPECT_EQ(buttons, QStringList({"New patient", "Load patient file", "Save patient file", "Demographics page",
                                  "Data entry page", "Patient questionnaire page", "Graph page", "Print report"}));
  EXPECT_EQ(separators, 1);
}

TEST_F(ShellTest, TheGraphPageOffersItsScoresAsATableAndDescribesItsCharts) {
  Start(MakePatientFile("Scored.VRN", "Scored"));
  QTest::keySequence(fmWinMain, QKeySequence("Ctrl+4"));
  QAccessibleInterface* chart = Accessible(fmGraphData->GraphPaintBox);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->role(), QAccessible::Chart);
  EXPECT_TRUE(chart->text(QAccessible::Description).startsWith("Score chart:"));
  EXPECT_TRUE(chart->text(QAccessible::Description).contains("Response pattern:"));
  ASSERT_EQ(chart->childCount(), 1);
  QAccessibleTableInterface* table = chart->child(0)->tableInterface();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), 3);  // the patient, the norm range, the norm mean
  ASSERT_EQ(table->columnCount(), 8);
  EXPECT_EQ(table->columnDescription(1), "GBL");
  EXPECT_EQ(table->rowDescription(0), "Scored - " + QString::fromStdString(ReadTextFieldUtf8(ClientRecord.TestDate)));
  EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name),
            table->rowDescription(0) + ", GBL: " + QString::fromStdString(FormatMean(ClientRecord.Scores[0].Mean)));
  EXPECT_EQ(table->rowDescription(1), "Norm range (20th to 80th percentile)");
  EXPECT_TRUE(table->cellAt(1, 4)->text(QAccessible::Name).endsWith("NF: 2.3 to 5.0"))
      << table->cellAt(1, 4)->text(QAccessible::Name).toStdString();
  EXPECT_EQ(table->cellAt(3, 0), nullptr);

  fmGraphData->ViewItemsButton->click();
  EXPECT_EQ(chart->text(QAccessible::Name), "Item chart");
  EXPECT_TRUE(chart->text(QAccessible::Description).startsWith("Item chart:"));
}

// The high-contrast look is a setting of the View menu, drawn at once and kept
// in a section of the settings file of its own for the next start.
TEST_F(ShellTest, HighContrastChartsAreAViewSettingKeptForTheNextStart) {
  Start(MakePatientFile("Contrast.VRN", "Contrast"));
  auto* setting = fmWinMain->findChild<QAction*>("HighContrastCharts1");
  ASSERT_NE(setting, nullptr);
  ASSERT_TRUE(setting->isCheckable());
  EXPECT_FALSE(setting->isChecked());
  const auto drawsIn = [](QRgb colour) {
    QImage image(1000, 700, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvasState state;
    fmGraphData->PaintView(painter, image.width(), image.height(), state);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
  };
  const QRgb highContrastBlue = qRgb(0x44, 0x11, 0xFF);
  EXPECT_FALSE(drawsIn(highContrastBlue));
  setting->trigger();
  EXPECT_TRUE(HighContrastCharts);
  EXPECT_TRUE(drawsIn(highContrastBlue));

  fmWinMain->close();
  const std::string settings = test::ReadBytes(Path("VORN2.INI").toStdString());
  EXPECT_NE(settings.find("[Information]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[View]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("HighContrastCharts=1"), std::string::npos) << settings;
  DestroyForms();
  ClearProgramState();
  Start();
  EXPECT_TRUE(fmWinMain->findChild<QAction*>("HighContrastCharts1")->isChecked());
  EXPECT_TRUE(HighContrastCharts);
}

// Help > Keys: every key in a window of its own, as a table a screen reader reads.
TEST_F(ShellTest, HelpKeysShowsEveryKeyInATable) {
  Start();
  int rows = -1;
  QString name, firstHeader;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Keys");
    auto* table = window->findChild<QTableWidget*>("KeysTable");
    ASSERT_NE(table, nullptr);
    rows = table->rowCount();
    name = QAccessible::queryAccessibleInterface(table)->text(QAccessible::Name);
    firstHeader = table->horizontalHeaderItem(1)->text();
    window->reject();
  });
  fmWinMain->findChild<QAction*>("Keys1")->trigger();
  EXPECT_EQ(rows, static_cast<int>(Keys().size()));
  EXPECT_EQ(name, "Every key of VORN");
  EXPECT_EQ(firstHeader, "Keys");
  // The terminal's help has the same keys.
  const std::string text = KeysAsText();
  for (const TKey& key : Keys()) EXPECT_NE(text.find(key.Keys), std::string::npos) << key.Keys;
}

}  // namespace
}  // namespace vorn
