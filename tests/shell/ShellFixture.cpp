/*
 * Runs the real main window in a temporary working folder with a pinned date and work area. The
 * program's state is global, so it is cleared before each test, and a test that starts the program
 * again destroys the forms and clears it in between.
 */
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/AppState.h"
#include "core/Clock.h"
#include "core/TextFields.h"
#include "platform/WorkArea.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"

namespace vorn::test {

void ShellTest::SetUp() {
  SavedWorkingFolder = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(Dir.Path()));
  // The user's own data folder, where the recovery copy is kept.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Dir.File("data")));
  SetTodayForTesting(CivilDate{2026, 12, 30});
  SetWorkAreaForTesting(QRect(0, 0, 1024, 768));
  ClearProgramState();
}

// Resets globals only; files on disk stay, so a recovery copy outlives a simulated restart.
void ShellTest::ClearProgramState() {
  Modified = 0;
  CurrentFilePath.clear();
  CurrentFileName.clear();
  DataPath.clear();
  StartupPath.clear();
  HighContrastCharts = false;
  CommandLineArgument.clear();
  CommandLineArgumentBytes.clear();
}

void ShellTest::TearDown() {
  // The forms go first, while the pinned date and work area still hold.
  DestroyForms();
  ProcessEvents();
  SetWorkAreaForTesting(std::nullopt);
  SetTodayForTesting(std::nullopt);
  QDir::setCurrent(SavedWorkingFolder);
}

void ShellTest::Start(const QString& commandLine) {
  // Must follow ClearProgramState, which would empty it again.
  CommandLineArgument = commandLine;
  CreateForms();
  fmWinMain->show();
  ProcessEvents();
  // The recovery copies and the command line's file, once the window has painted.
  EXPECT_TRUE(QTest::qWaitFor([] { return fmWinMain->StartFilesOpened(); }, 5000));
}

void ShellTest::ProcessEvents() {
  QApplication::processEvents();
}

QString ShellTest::MakePatientFile(const QString& name, const char* lastName) {
  TClientRecord record = FullRecord();
  WriteTextField(record.LastName, lastName);
  QString path = Path(name);
  WriteBytes(path.toStdString(), RecordBytes(record));
  return path;
}

QString ShellTest::StatusPanel(int index) const {
  // Index 1 reads the label named StatusPanel1, which must exist.
  return fmWinMain->findChild<QLabel*>(QString("StatusPanel%1").arg(index))->text();
}

}  // namespace vorn::test
