// Two real copies of the program: the second one refuses to start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QThread>

#include "tests/support/TempDir.h"

namespace vorn {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Runtime.Path()));
    env.insert("VORN_CLOSE_DIALOGS_AFTER_MS", "50");
    return env;
  }

  void StartFirstCopy(QProcess& first) {
    first.setProcessEnvironment(Environment());
    first.setWorkingDirectory(QString::fromStdString(Work.Path()));
    first.start(VORN_PATH, {});
    ASSERT_TRUE(first.waitForStarted());
    // Generous: a sanitizer build on a busy two-core machine starts slowly.
    for (int i = 0; i < 1000 && !HoldsLock(first); ++i) QThread::msleep(10);
    ASSERT_TRUE(HoldsLock(first));
  }

  bool HoldsLock(const QProcess& copy) const {
    QFile lock(LockPath());
    return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == QByteArray::number(copy.processId());
  }

  QString LockPath() const { return QString::fromStdString(Runtime.File("VORN2Mutex.lock")); }

  test::TempDir Runtime, Work;
};

TEST_F(SingleInstanceTest, SecondCopyTellsAndEndsWithOne) {
  QProcess first;
  StartFirstCopy(first);
  QProcess second;
  second.setProcessEnvironment(Environment());
  second.setWorkingDirectory(QString::fromStdString(Work.Path()));
  second.start(VORN_PATH, {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_TRUE(second.readAllStandardError().contains("The program is already running."));
  EXPECT_EQ(first.state(), QProcess::Running);  // the first copy is not touched
  first.kill();
  first.waitForFinished();
}

// Only a live copy holding the lock refuses a start: a lock left empty or
// garbled, or naming a process that has ended, is taken over.
TEST_F(SingleInstanceTest, LockThatNamesNoLiveCopyDoesNotBlock) {
  for (QByteArray contents : {QByteArray(), QByteArray("\x01\xff garbage\nno pid here"),
                              "999999\nvorn\n" + QSysInfo::machineHostName().toUtf8() + "\n"}) {
    SCOPED_TRACE(contents.toStdString());
    QFile stale(LockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write(contents);
    stale.close();
    QProcess copy;
    StartFirstCopy(copy);
    QThread::msleep(300);
    EXPECT_EQ(copy.state(), QProcess::Running) << copy.readAllStandardError().toStdString();
    copy.kill();
    copy.waitForFinished();
  }
}

}  // namespace
}  // namespace vorn
