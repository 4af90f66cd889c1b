// The one-copy lock: a second lock on the same name is what a second copy of
// the program meets. (The end-to-end test starts a real second copy.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <future>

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

// Runs `work` on another thread, as a later start of the program would, while
// this thread's event loop serves the channel.
template <typename F>
auto WhileServing(F work) {
  auto result = std::async(std::launch::async, work);
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return result.get();
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsFileToTheRunningCopy) {
  const TSingleInstanceLock lock(Name);
  ASSERT_TRUE(lock.Acquired());
  std::vector<QByteArray> asked;
  THandOverReply reply = THandOverReply::Done;
  TInstanceServer server([&](const QByteArray& path) {
    asked.push_back(path);
    return reply;
  });
  ASSERT_TRUE(server.Listen(lock.ChannelPath()));
  // The socket is this user's alone.
  EXPECT_EQ(QFile::permissions(lock.ChannelPath()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
            QFile::Permissions());

  const QString channel = lock.ChannelPath();
  EXPECT_EQ(WhileServing([&] { return HandOverToRunningCopy(channel, {}, 5000); }), THandOverResult::Done);
  // A relative name is taken from the later start's folder; any bytes pass.
  const QByteArray odd = "a name\nwith a line break \xff.VRN";
  EXPECT_EQ(WhileServing([&] { return HandOverToRunningCopy(channel, odd, 5000); }), THandOverResult::Done);
  reply = THandOverReply::Refused;
  EXPECT_EQ(WhileServing([&] { return HandOverToRunningCopy(channel, "/p/x.VRN", 5000); }), THandOverResult::Refused);
  EXPECT_EQ(asked, (std::vector<QByteArray>{{}, QFile::encodeName(QDir::currentPath()) + "/" + odd, "/p/x.VRN"}));
}

// What arrives on the socket is outside input: anything but a well-formed
// request is dropped unanswered and never reaches the window.
TEST_F(SingleInstanceTest, TheRunningCopyDropsMalformedRequests) {
  const TSingleInstanceLock lock(Name);
  int asked = 0;
  TInstanceServer server([&](const QByteArray&) {
    ++asked;
    return THandOverReply::Done;
  });
  ASSERT_TRUE(server.Listen(lock.ChannelPath()));
  const QString channel = lock.ChannelPath();
  const QByteArray cases[] = {
      "hello\n",
      "VORN2 OPEN not*base64!\n",
      "VORN2 OPEN " + QByteArray("relative.VRN").toBase64() + "\n",
      "VORN2 OPEN " + QByteArray("/with\0nul.VRN", 14).toBase64() + "\n",
      "VORN2 OPEN " + ("/" + QByteArray(5000, 'a')).toBase64() + "\n",
      QByteArray(20000, 'x'),  // no line end, far too long
  };
  for (const QByteArray& request : cases) {
    SCOPED_TRACE(request.left(40).toStdString());
    const QByteArray answer = WhileServing([&] {
      QLocalSocket socket;
      socket.connectToServer(channel);
      if (!socket.waitForConnected(5000)) return QByteArray("no connection");
      socket.write(request);
      socket.waitForBytesWritten(5000);
      QByteArray got;
      while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) got += socket.readAll();
      return got + socket.readAll();
    });
    EXPECT_EQ(answer, QByteArray());
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(SingleInstanceTest, WithNoCopyListeningTheHandOverFailsWithinItsTime) {
  const TSingleInstanceLock lock(Name);
  EXPECT_EQ(HandOverToRunningCopy(lock.ChannelPath(), "/x.VRN", 300), THandOverResult::NoAnswer);
}

}  // namespace
}  // namespace vorn
