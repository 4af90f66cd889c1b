// The real main window with its pages, offscreen, started from a fresh
// working folder with scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vorn::test {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the forms and shows the main window, which runs its first show.
  void Start(const QString& commandLine = {});
  // The program's state as a fresh process has it, for a test that starts it again.
  static void ClearProgramState();
  // Posted events (the modified notice) are delivered.
  static void ProcessEvents();

  QString Path(const QString& name) const { return QString::fromStdString(Dir.File(name.toStdString())); }
  // A patient file made from FullRecord() with the given last name.
  QString MakePatientFile(const QString& name, const char* lastName);
  QString StatusPanel(int index) const;

  TempDir Dir;
  ScriptedDialogsScope Script;

 private:
  QString SavedWorkingFolder;
};

}  // namespace vorn::test
