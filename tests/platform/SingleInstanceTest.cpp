// The one-copy lock: a second lock on the same name is what a second copy of
// the program meets. (The end-to-end test starts a real second copy.)
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <future>

#include "platform/SingleInstance.h"

// Paths in a failure's message as text.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace vorn {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  // A name of each test's own, in the tests' private runtime folder.
  SingleInstanceTest() : Name(QStringLiteral("VORN2Mutex-%1").arg(++LocksMade)) {}

  QString LockPath() const { return PrivateRuntimeFolder() + "/" + Name + ".lock"; }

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
// request is dropped unanswered and never reaches the window. It is dropped
// as soon as it is seen to be wrong, not left to its deadline: before a
// connection made just ahead of it, which sends nothing, is dropped as idle.
TEST_F(SingleInstanceTest, TheRunningCopyDropsMalformedRequestsAtOnce) {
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
    struct TOutcome {
      QByteArray Answer;
      bool IdleDroppedFirst;
    };
    const TOutcome outcome = WhileServing([&] {
      QLocalSocket idle, socket;
      idle.connectToServer(channel);
      socket.connectToServer(channel);
      if (!idle.waitForConnected(5000) || !socket.waitForConnected(5000)) return TOutcome{"no connection", false};
      socket.write(request);
      socket.waitForBytesWritten(5000);
      QByteArray got;
      while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(5000)) got += socket.readAll();
      return TOutcome{got + socket.readAll(), idle.waitForDisconnected(0)};
    });
    EXPECT_EQ(outcome.Answer, QByteArray());
    EXPECT_FALSE(outcome.IdleDroppedFirst);
  }
  EXPECT_EQ(asked, 0);
}

// Connections that say nothing, more than the running copy reads at a time,
// only delay a later start: they are dropped, and the start is answered.
TEST_F(SingleInstanceTest, ALaterStartWaitsItsTurnBehindIdleConnections) {
  const TSingleInstanceLock lock(Name);
  TInstanceServer server([&](const QByteArray&) { return THandOverReply::Done; });
  ASSERT_TRUE(server.Listen(lock.ChannelPath()));
  const QString channel = lock.ChannelPath();
  const auto [result, idleDropped] = WhileServing([&] {
    std::vector<std::unique_ptr<QLocalSocket>> idle(12);
    for (auto& socket : idle) {
      socket = std::make_unique<QLocalSocket>();
      socket->connectToServer(channel);
      socket->waitForConnected(5000);
    }
    const THandOverResult handedOver = HandOverToRunningCopy(channel, "/p/x.VRN", 5000);
    int dropped = 0;
    for (auto& socket : idle) dropped += socket->waitForDisconnected(5000) ? 1 : 0;
    return std::pair(handedOver, dropped);
  });
  EXPECT_EQ(result, THandOverResult::Done);
  EXPECT_EQ(idleDropped, 12);
}

TEST_F(SingleInstanceTest, WithNoCopyListeningTheHandOverFailsWithinItsTime) {
  const TSingleInstanceLock lock(Name);
  EXPECT_EQ(HandOverToRunningCopy(lock.ChannelPath(), "/x.VRN", 300), THandOverResult::NoAnswer);
}

// Another user of this machine, made for the test and removed after it.
class TOtherUser {
 public:
  TOtherUser() : Name(QStringLiteral("vorntest%1").arg(::getpid())) {
    if (QProcess::execute("useradd", {"--no-create-home", "--shell", "/usr/sbin/nologin", Name}) != 0) return;
    Made = true;
    if (const passwd* entry = ::getpwnam(qPrintable(Name))) {
      Uid = entry->pw_uid;
      Gid = entry->pw_gid;
    }
  }
  ~TOtherUser() {
    if (Made) QProcess::execute("userdel", {Name});
  }
  bool Ready() const { return Uid != 0; }

  const QString Name;
  bool Made = false;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// A process of the other user's that does what the tester's other user did:
// it makes folders open to all, and leaves in each place a lock naming itself,
// a live process, and a socket that answers DONE to whatever it is sent.
// Everything it does after the fork is a plain system call.
class TPlanter {
 public:
  struct TPlan {
    std::vector<QByteArray> Folders;                       // made, mode 777
    std::vector<std::pair<QByteArray, QByteArray>> Links;  // link, target
    std::vector<QByteArray> Places;                        // each gets NAME.lock and NAME.socket
  };

  TPlanter(const TOtherUser& user, const TPlan& plan, const QString& name) {
    const QByteArray lockTail = "\n" +
                                QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                                "\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    std::vector<QByteArray> locks, sockets;
    for (const QByteArray& place : plan.Places) {
      locks.push_back(place + "/" + QFile::encodeName(name) + ".lock");
      sockets.push_back(place + "/" + QFile::encodeName(name) + ".socket");
    }
    int ready[2], stop[2], report[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0 || ::pipe(report) != 0) return;
    Child = ::fork();
    if (Child == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      ::close(report[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0) ::_exit(2);
      TListeners listeners{};
      Plant(plan, locks, lockTail, sockets, listeners);
      ::write(ready[1], "r", 1);
      const long bytes = Serve(stop[0], listeners);
      ::write(report[1], &bytes, sizeof bytes);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    ::close(report[1]);
    char sign = 0;
    Planted = ::read(ready[0], &sign, 1) == 1;
    ::close(ready[0]);
    Stop = stop[1];
    Report = report[0];
  }
  ~TPlanter() { BytesReceived(); }

  bool Planted = false;

  // Ends the process and says how many bytes reached its sockets.
  long BytesReceived() {
    if (Child <= 0) return Received;
    ::close(Stop);
    ::read(Report, &Received, sizeof Received);
    ::close(Report);
    ::waitpid(Child, nullptr, 0);
    Child = 0;
    return Received;
  }

 private:
  struct TListeners {
    int Fd[8];
    int Count;
  };

  static void Plant(const TPlan& plan, const std::vector<QByteArray>& locks, const QByteArray& lockTail,
                    const std::vector<QByteArray>& sockets, TListeners& listeners) {
    for (const QByteArray& folder : plan.Folders) {
      ::mkdir(folder.constData(), 0777);
      ::chmod(folder.constData(), 0777);
    }
    for (const auto& [link, target] : plan.Links) ::symlink(target.constData(), link.constData());
    char pid[24];
    const int pidSize = FormatNumber(::getpid(), pid);
    for (const QByteArray& lock : locks) {
      const int file = ::open(lock.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::write(file, pid, pidSize);
      ::write(file, lockTail.constData(), lockTail.size());
      ::close(file);
    }
    for (const QByteArray& path : sockets) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
      const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
      ::chmod(path.constData(), 0777);
      ::listen(listener, 16);
      if (listeners.Count < 8) listeners.Fd[listeners.Count++] = listener;
    }
  }

  static int FormatNumber(long number, char* out) {
    char digits[24];
    int count = 0;
    do digits[count++] = static_cast<char>('0' + number % 10);
    while ((number /= 10) > 0);
    for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
  }

  // Answers DONE on every socket it listens on until told to stop; returns
  // the bytes it was sent.
  static long Serve(int stop, const TListeners& listeners) {
    pollfd watched[9] = {{stop, POLLIN, 0}};
    for (int i = 0; i < listeners.Count; ++i) watched[i + 1] = {listeners.Fd[i], POLLIN, 0};
    long bytes = 0;
    while (::poll(watched, listeners.Count + 1, -1) > 0 && !(watched[0].revents & (POLLIN | POLLHUP))) {
      for (int i = 1; i <= listeners.Count; ++i)
        if (watched[i].revents & POLLIN) bytes += AnswerDone(::accept(watched[i].fd, nullptr, nullptr));
    }
    return bytes;
  }

  static long AnswerDone(int peer) {
    pollfd one{peer, POLLIN, 0};
    char buffer[4096];
    long bytes = 0;
    ssize_t got = 0;
    while (::poll(&one, 1, 500) > 0 && (got = ::read(peer, buffer, sizeof buffer)) > 0) {
      bytes += got;
      if (std::memchr(buffer, '\n', got)) break;
    }
    ::write(peer, "DONE\n", 5);
    ::close(peer);
    return bytes;
  }

  pid_t Child = -1;
  int Stop = -1;
  int Report = -1;
  long Received = 0;
};

// Sets environment variables for one test, and puts them back after it.
class TScopedEnvironment {
 public:
  void Set(const char* name, const QByteArray& value) {
    Keep(name);
    qputenv(name, value);
  }
  void Unset(const char* name) {
    Keep(name);
    qunsetenv(name);
  }
  ~TScopedEnvironment() {
    for (const auto& [name, value] : Saved) value ? qputenv(name, *value) : qunsetenv(name);
  }

 private:
  void Keep(const char* name) {
    Saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  }
  std::vector<std::pair<const char*, std::optional<QByteArray>>> Saved;
};

// Two real users on one machine, as the tester had: this one, and another who
// came first to the temporary folder everyone shares. The other user's lock,
// socket and folders must never be taken for this user's.
class TwoUsersTest : public SingleInstanceTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "SKIPPED: a second user can be made only when the tests run as root";
    if (!Other.Ready()) GTEST_SKIP() << "SKIPPED: useradd could not make a second user";
    ASSERT_TRUE(Base.isValid());
    ::chmod(QFile::encodeName(Base.path()).constData(), 0755);  // the other user must reach the shared folder
    ASSERT_EQ(::mkdir(QFile::encodeName(Shared()).constData(), 0777), 0);
    ::chmod(QFile::encodeName(Shared()).constData(), 01777);  // as /tmp is
    ASSERT_EQ(::mkdir(QFile::encodeName(Cache()).constData(), 0700), 0);
    Environment.Unset("XDG_RUNTIME_DIR");
    Environment.Set("TMPDIR", QFile::encodeName(Shared()));
    Environment.Set("XDG_CACHE_HOME", QFile::encodeName(Cache()));
  }

  QString Shared() const { return Base.path() + "/tmp"; }
  QString Cache() const { return Base.path() + "/cache"; }
  QByteArray InShared(const char* name) const { return QFile::encodeName(Shared()) + "/" + name; }
  QByteArray OwnFolderInShared() const { return InShared("vorn-0"); }
  QString OwnFolderInCache() const { return Cache() + "/vorn/runtime-" + QSysInfo::machineHostName(); }

  // What a fallback of the session's runtime folder to the shared folder would
  // take: Qt's own folder there, and the shared folder itself.
  TPlanter::TPlan TheSharedFolderTaken() const {
    return {{InShared("runtime-root")}, {}, {InShared("runtime-root"), QFile::encodeName(Shared())}};
  }

  TOtherUser Other;
  QTemporaryDir Base;
  TScopedEnvironment Environment;
};

TEST_F(TwoUsersTest, TheLockAndTheSocketAreNeverInAFolderOfTheOtherUsers) {
  const QByteArray ours = QFile::encodeName(Base.path()) + "/ours";
  ASSERT_EQ(::mkdir(ours.constData(), 0700), 0);
  struct TCase {
    const char* What;
    bool SessionFolderIsTheirs;                          // XDG_RUNTIME_DIR names a folder they made
    std::function<void(TPlanter::TPlan&)> AtOurOwnName;  // what they left at vorn-<uid>
    QString Expected;
  } cases[] = {
      {"XDG_RUNTIME_DIR unset, the shared folder taken", false, [](TPlanter::TPlan&) {},
       QFile::decodeName(OwnFolderInShared())},
      {"our own folder's name taken by a folder of theirs, open to all", false,
       [&](TPlanter::TPlan& plan) {
         plan.Folders.push_back(OwnFolderInShared());
         plan.Places.push_back(OwnFolderInShared());
       },
       OwnFolderInCache()},
      {"our own folder's name taken by their link to a private folder of ours", false,
       [&](TPlanter::TPlan& plan) { plan.Links.emplace_back(OwnFolderInShared(), ours); }, OwnFolderInCache()},
      {"XDG_RUNTIME_DIR names a folder of theirs", true, [](TPlanter::TPlan&) {},
       QFile::decodeName(OwnFolderInShared())},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.What);
    QDir(Shared()).removeRecursively();
    QDir(Cache() + "/vorn").removeRecursively();
    ASSERT_EQ(::mkdir(QFile::encodeName(Shared()).constData(), 01777), 0);
    ::chmod(QFile::encodeName(Shared()).constData(), 01777);
    TPlanter::TPlan plan = TheSharedFolderTaken();
    test.AtOurOwnName(plan);
    if (test.SessionFolderIsTheirs) {
      plan.Folders.push_back(InShared("session"));
      plan.Places.push_back(InShared("session"));
      Environment.Set("XDG_RUNTIME_DIR", InShared("session"));
    }
    TPlanter planter(Other, plan, Name);
    ASSERT_TRUE(planter.Planted);

    {
      const TSingleInstanceLock lock(Name);
      EXPECT_TRUE(lock.Acquired());
      EXPECT_EQ(lock.LockFolder(), test.Expected);
      std::vector<QByteArray> asked;
      TInstanceServer server([&](const QByteArray& path) {
        asked.push_back(path);
        return THandOverReply::Done;
      });
      ASSERT_TRUE(server.Listen(lock.ChannelPath()));
      const QString channel = lock.ChannelPath();
      EXPECT_EQ(WhileServing([&] { return HandOverToRunningCopy(channel, "/p/SMITH.VRN", 5000); }),
                THandOverResult::Done);
      EXPECT_EQ(asked, std::vector<QByteArray>{"/p/SMITH.VRN"});
    }
    EXPECT_EQ(planter.BytesReceived(), 0);
    Environment.Unset("XDG_RUNTIME_DIR");
  }
}

// Where no folder is this user's alone, there is no lock and no channel to
// hand a file over on; and a socket of another user's is never told a path.
TEST_F(TwoUsersTest, WithNoPrivateFolderNothingIsHandedToTheOtherUser) {
  Environment.Set("XDG_CACHE_HOME", InShared("cache"));
  TPlanter::TPlan plan = TheSharedFolderTaken();
  plan.Folders.insert(plan.Folders.end(), {OwnFolderInShared(), InShared("cache")});
  plan.Places.push_back(OwnFolderInShared());
  TPlanter planter(Other, plan, Name);
  ASSERT_TRUE(planter.Planted);

  const TSingleInstanceLock lock(Name);
  EXPECT_TRUE(lock.NoPrivateFolder());
  EXPECT_FALSE(lock.Acquired());
  EXPECT_FALSE(lock.CannotLock());
  EXPECT_EQ(lock.ChannelPath(), QString());
  EXPECT_EQ(HandOverToRunningCopy(QFile::decodeName(InShared("")) + Name + ".socket", "/p/SMITH.VRN", 5000),
            THandOverResult::NoAnswer);
  EXPECT_EQ(planter.BytesReceived(), 0);
}

}  // namespace
}  // namespace vorn
