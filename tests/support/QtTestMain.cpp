// main() of the widget tests: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

#include "platform/FocusStyle.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // The single-instance lock lives in the runtime folder: keep it private to the tests.
  QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/vorn-test-runtime-" + QByteArray::number(getpid());
  QDir().mkpath(QString::fromLocal8Bit(runtime));
  QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vorn::UseFocusStyle();  // as the program does
  int status = RUN_ALL_TESTS();
  QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
  return status;
}
