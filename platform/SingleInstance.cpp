#include "platform/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace vorn {
namespace {

// A copy that is starting writes its lock's contents just after creating the
// file; a lock that still names no owner after this long never will.
constexpr unsigned long OwnerWriteWait = 200;

// The requests and answers of the channel, one line each. The path travels as
// Base64, so that any bytes a file name may hold (a line break included) pass.
const QByteArray RaiseRequest = "VORN2 RAISE";
const QByteArray OpenRequest = "VORN2 OPEN ";
const QByteArray DoneReply = "DONE";
const QByteArray RefusedReply = "REFUSED";
// Far above any path (4096 bytes, a third more as Base64), far below harm.
constexpr qint64 MaxLine = 8192;
constexpr int MaxPathBytes = 4096;
// A start sends its line as soon as it is connected. One that has not within
// this time is idle, and is dropped well before a waiting start gives up.
constexpr int LineDeadline = 1000;
// Connections read at a time; the rest wait unread in the server's queue.
constexpr int ReadAtOnce = 8;
// Starts that may wait in that queue before a later one is asked to try again.
constexpr int QueueLength = 50;
// How long a later start waits before it tries again to reach a copy that
// is still starting or busy.
constexpr int ConnectRetry = 50;

// A folder on the way to the private one: where another user may rename or
// replace entries, the check of the folder itself proves nothing.
bool NoOtherUserCanReplaceEntries(const struct stat& info) {
  const bool trustedOwner = info.st_uid == ::geteuid() || info.st_uid == 0;
  const bool writableByOthers = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return S_ISDIR(info.st_mode) && trustedOwner && (!writableByOthers || (info.st_mode & S_ISVTX));
}

// Every folder from `canonical` (a path without links) up to the root.
bool AncestorsAreSafe(QByteArray canonical) {
  for (;;) {
    struct stat info;
    if (::stat(canonical.constData(), &info) != 0 || !NoOtherUserCanReplaceEntries(info)) return false;
    if (canonical == "/") return true;
    const qsizetype slash = canonical.lastIndexOf('/');
    canonical.truncate(slash > 0 ? slash : 1);
  }
}

// A directory, not a link, this user's, and open to no one else.
bool IsOwnPrivateFolder(const QByteArray& path) {
  struct stat info;
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == S_IRWXU;
}

// `path` with the links above it resolved, so that no one can re-point them
// later, when it and every folder above it pass; otherwise empty.
QString CheckedFolder(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  if (!QDir::isAbsolutePath(clean) || clean == "/") return {};
  const QFileInfo info(clean);
  const std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(QFile::encodeName(info.path()).constData(), nullptr), &std::free);
  if (!real) return {};
  const QByteArray canonicalParent(real.get());
  const QByteArray folder =
      (canonicalParent == "/" ? QByteArray() : canonicalParent) + '/' + QFile::encodeName(info.fileName());
  if (!IsOwnPrivateFolder(folder) || !AncestorsAreSafe(canonicalParent)) return {};
  return QFile::decodeName(folder);
}

// Makes `path` for this user alone. One that is there already, whoever made
// it, is used only when it passes the same check.
QString MadeFolder(const QString& path) {
  ::mkdir(QFile::encodeName(path).constData(), S_IRWXU);
  return CheckedFolder(path);
}

// The other end of a connection is a process of this user's.
bool PeerIsThisUser(int socket) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The socket's address, or nothing when the path is too long for one.
std::optional<sockaddr_un> SocketAddress(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  return address;
}

// A file descriptor, closed when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd = -1) : Fd(fd) {}
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
  int Get() const { return Fd; }
  int Release() { return std::exchange(Fd, -1); }

 private:
  int Fd;
};

// Waits for `events` on `fd` until the deadline; false when it passed first.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd wanted{fd, events, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(deadline.remainingTime()));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Connected to the copy listening on `address`, trying again while it is not
// listening yet or its queue is full; -1 once the deadline has passed.
int ConnectBefore(const sockaddr_un& address, const QDeadlineTimer& deadline) {
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    if (deadline.hasExpired()) return -1;
    QThread::msleep(ConnectRetry);
  }
}

bool SendBefore(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// One line of at most `limit` bytes, without its line end; nothing when the
// other end closes or the deadline passes first.
std::optional<QByteArray> LineBefore(int fd, qsizetype limit, const QDeadlineTimer& deadline) {
  QByteArray got;
  while (!got.contains('\n')) {
    if (got.size() > limit || !WaitFor(fd, POLLIN, deadline)) return std::nullopt;
    char chunk[128];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return std::nullopt;
    if (n > 0) got.append(chunk, n);
  }
  return got.left(got.indexOf('\n'));
}

// The path of an open request, or nothing when the line is not one.
std::optional<QByteArray> RequestedPath(const QByteArray& line) {
  if (line == RaiseRequest) return QByteArray();
  if (!line.startsWith(OpenRequest)) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(line.mid(OpenRequest.size()), QByteArray::AbortOnBase64DecodingErrors);
  const QByteArray& path = decoded.decoded;
  if (!decoded || path.isEmpty() || path.size() > MaxPathBytes || !path.startsWith('/') || path.contains('\0'))
    return std::nullopt;
  return path;
}

QByteArray AbsolutePath(const QByteArray& path) {
  if (path.isEmpty() || path.startsWith('/')) return path;
  QByteArray folder(MaxPathBytes, '\0');
  if (!::getcwd(folder.data(), folder.size())) return {};
  folder.truncate(qstrlen(folder.constData()));
  return folder + '/' + path;
}

}  // namespace

QString PrivateRuntimeFolder() {
  const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!session.isEmpty())
    if (QString folder = CheckedFolder(session); !folder.isEmpty()) return folder;
  if (QString folder = MadeFolder(QDir::tempPath() + "/vorn-" + QString::number(::geteuid())); !folder.isEmpty())
    return folder;
  // A home folder may be shared by the clinic's workstations: one folder for each.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vorn";
  QDir().mkpath(cache);
  return MadeFolder(cache + "/runtime-" + QSysInfo::machineHostName());
}

TSingleInstanceLock::TSingleInstanceLock(const QString& name) : Name(name), Folder(PrivateRuntimeFolder()) {
  if (Folder.isEmpty()) return;
  Lock = std::make_unique<QLockFile>(Folder + "/" + name + ".lock");
  // Only a dead owner makes the lock stale, never its age: a clinic runs VORN all day.
  Lock->setStaleLockTime(0);
  Held = Lock->tryLock(0);
  if (!Held && Lock->error() == QLockFile::LockFailedError && !NamesAnOwner()) {
    // Empty or garbage: left by a crash or by hand. Only a live copy may refuse a start.
    QThread::msleep(OwnerWriteWait);
    if (!NamesAnOwner() && Lock->removeStaleLockFile()) Held = Lock->tryLock(0);
  }
  if (!Held && Lock->error() != QLockFile::LockFailedError) Unusable = true;
}

TSingleInstanceLock::~TSingleInstanceLock() = default;

QString TSingleInstanceLock::ChannelPath() const {
  return Folder.isEmpty() ? QString() : Folder + "/" + Name + ".socket";
}

void TSingleInstanceLock::Release() {
  if (Held) Lock->unlock();
  Held = false;
}

bool TSingleInstanceLock::NamesAnOwner() const {
  qint64 pid = 0;
  QString host, application;
  return Lock->getLockInfo(&pid, &host, &application) && pid > 0;
}

// One later start's connection: its line, read as it arrives, within its time.
class TInstanceServer::TConnection : public QObject {
 public:
  TConnection(int fd, TInstanceServer* server)
      : QObject(server), Fd(fd), Server(server), Readable(fd, QSocketNotifier::Read) {
    connect(&Readable, &QSocketNotifier::activated, this, &TConnection::Read);
    QTimer::singleShot(LineDeadline, Qt::PreciseTimer, this, &TConnection::Drop);
  }
  ~TConnection() override { ::close(Fd); }

  void Read() {
    if (Dropped) return;
    char chunk[1024];
    const ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return Drop();  // gone, perhaps while it waited its turn
    Line.append(chunk, n);
    const qsizetype end = Line.indexOf('\n');
    if (end >= 0 && end <= MaxLine) return Server->Answer(this, Line.left(end));
    if (Line.size() > MaxLine) Drop();
  }

  void Reply(const QByteArray& bytes) {
    ::send(Fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    Drop();
  }

  void Drop() {
    if (Dropped) return;
    Dropped = true;
    Readable.setEnabled(false);
    Server->Closed();
    deleteLater();
  }

 private:
  int Fd;
  TInstanceServer* Server;
  QSocketNotifier Readable;
  QByteArray Line;
  bool Dropped = false;
};

TInstanceServer::TInstanceServer(THandler handler, QObject* parent) : QObject(parent), Handler(std::move(handler)) {}

TInstanceServer::~TInstanceServer() {
  delete Waiting;
  if (Listener >= 0) ::close(Listener);
}

bool TInstanceServer::Listen(const QString& path) {
  const std::optional<sockaddr_un> address = SocketAddress(path);
  if (!address || Listener >= 0) return false;
  TDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return false;
  // What is there is a socket left by a copy that crashed: the lock held says
  // that no other copy listens on it.
  ::unlink(address->sun_path);
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return false;
  // For this user alone, as the folder it is in.
  if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd.Get(), QueueLength) != 0) return false;
  Listener = fd.Release();
  Waiting = new QSocketNotifier(Listener, QSocketNotifier::Read, this);
  connect(Waiting, &QSocketNotifier::activated, this, &TInstanceServer::Accept);
  return true;
}

void TInstanceServer::Accept() {
  while (Reading < ReadAtOnce) {
    const int fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) break;
    ++Reading;
    (new TConnection(fd, this))->Read();  // what it sent while it waited its turn
  }
  // Each place taken: the queue waits, unread, until one is free.
  Waiting->setEnabled(Reading < ReadAtOnce);
}

void TInstanceServer::Closed() {
  --Reading;
  if (Waiting) Waiting->setEnabled(true);
}

void TInstanceServer::Answer(TConnection* connection, const QByteArray& line) {
  std::optional<QByteArray> path = RequestedPath(line);
  if (!path) return connection->Drop();
  THandOverReply reply = Handler(*path);
  connection->Reply((reply == THandOverReply::Done ? DoneReply : RefusedReply) + '\n');
}

THandOverResult HandOverToRunningCopy(const QString& channel, const QByteArray& filePath, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  const std::optional<sockaddr_un> address = SocketAddress(channel);
  if (!address) return THandOverResult::NoAnswer;
  // The running copy may still be starting, and not yet listening.
  const TDescriptor socket(ConnectBefore(*address, deadline));
  // Never hand a path to a process of another user's.
  if (socket.Get() < 0 || !PeerIsThisUser(socket.Get())) return THandOverResult::NoAnswer;
  QByteArray path = AbsolutePath(filePath);
  if (!filePath.isEmpty() && path.isEmpty()) return THandOverResult::NoAnswer;
  if (!SendBefore(socket.Get(), (path.isEmpty() ? RaiseRequest : OpenRequest + path.toBase64()) + '\n', deadline))
    return THandOverResult::NoAnswer;
  const std::optional<QByteArray> reply = LineBefore(socket.Get(), 64, deadline);
  if (reply && reply->trimmed() == DoneReply) return THandOverResult::Done;
  if (reply && reply->trimmed() == RefusedReply) return THandOverResult::Refused;
  return THandOverResult::NoAnswer;
}

}  // namespace vorn
