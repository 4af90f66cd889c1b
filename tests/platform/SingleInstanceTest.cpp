// The one-copy lock: a second lock on the same name is what a second copy of
// the program meets. (The end-to-end test starts a real second copy.)
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include "platform/SingleInstance.h"

namespace vorn {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  // A name of each test's own, in the tests' private runtime folder.
  SingleInstanceTest() : Name(QStringLiteral("VORN2Mutex-%1").arg(++LocksMade)) {}

  QString LockPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/" + Name + ".lock";
  }

  static inline int LocksMade = 0;
  const QString Name;
};

TEST_F(SingleInstanceTest, ASecondLockIsRefusedWhileTheFirstIsHeld) {
  auto first = std::make_unique<TSingleInstanceLock>(Name);
  ASSERT_TRUE(first->Acquired());
  {
    const TSingleInstanceLock second(Name);
    EXPECT_FALSE(second.Acquired());
    EXPECT_FALSE(second.CannotLock());  // refused because it is held, not because the folder is unusable
  }
  EXPECT_TRUE(QFile::exists(LockPath()));  // a refused lock leaves the holder's file alone
  first.reset();
  EXPECT_FALSE(QFile::exists(LockPath()));
  const TSingleInstanceLock afterwards(Name);
  EXPECT_TRUE(afterwards.Acquired());
}

// Only a live holder refuses: a lock left empty or garbled, or naming a
// process that has ended, is taken over.
// The exit that skips destructors gives the lock up first: the next copy
// finds no file at all, while the released object is still alive.
TEST_F(SingleInstanceTest, AReleasedLockLeavesNoFileAndLetsTheNextCopyStart) {
  TSingleInstanceLock first(Name);
  ASSERT_TRUE(first.Acquired());
  first.Release();
  EXPECT_FALSE(QFile::exists(LockPath()));
  const TSingleInstanceLock next(Name);
  EXPECT_TRUE(next.Acquired());
  first.Release();  // a second release leaves the next copy's lock alone
  EXPECT_TRUE(QFile::exists(LockPath()));
}

TEST_F(SingleInstanceTest, ALockThatNamesNoLiveHolderIsTakenOver) {
  for (const QByteArray& contents : {QByteArray(), QByteArray("\x01\xff garbage\nno pid here"),
                                     "999999\nvorn\n" + QSysInfo::machineHostName().toUtf8() + "\n"}) {
    SCOPED_TRACE(contents.toStdString());
    QFile stale(LockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write(contents);
    stale.close();
    const TSingleInstanceLock lock(Name);
    EXPECT_TRUE(lock.Acquired());
  }
}

}  // namespace
}  // namespace vorn
