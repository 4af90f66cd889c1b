#include "platform/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <optional>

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
bool PeerIsThisUser(const QLocalSocket& socket) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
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

TInstanceServer::TInstanceServer(THandler handler, QObject* parent)
    : QObject(parent), Handler(std::move(handler)), Server(new QLocalServer(this)) {
  Server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(Server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listen(const QString& path) {
  QLocalServer::removeServer(path);
  return Server->listen(path);
}

void TInstanceServer::Accept() {
  while (Reading < ReadAtOnce) {
    QLocalSocket* socket = Server->nextPendingConnection();
    if (!socket) return;
    if (socket->state() != QLocalSocket::ConnectedState) {
      socket->deleteLater();  // gave up while it waited
      continue;
    }
    ++Reading;
    connect(socket, &QObject::destroyed, this, [this] {
      --Reading;
      Accept();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(LineDeadline, Qt::PreciseTimer, socket, [socket] { socket->abort(); });
    socket->setReadBufferSize(MaxLine + 1);
    Read(socket);  // what it sent while it waited its turn
  }
}

void TInstanceServer::Read(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > MaxLine) socket->abort();
    return;
  }
  QByteArray line = socket->readLine(MaxLine + 1);
  line.chop(line.endsWith('\n') ? 1 : 0);
  std::optional<QByteArray> path = RequestedPath(line);
  if (!path) {
    socket->abort();
    return;
  }
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);  // one request per connection
  THandOverReply reply = Handler(*path);
  socket->write((reply == THandOverReply::Done ? DoneReply : RefusedReply) + '\n');
  socket->disconnectFromServer();
}

THandOverResult HandOverToRunningCopy(const QString& channel, const QByteArray& filePath, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // The running copy may still be starting, and not yet listening.
  for (;;) {
    socket.connectToServer(channel);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return THandOverResult::NoAnswer;
    QThread::msleep(50);
  }
  // Never hand a path to a process of another user's.
  if (!PeerIsThisUser(socket)) return THandOverResult::NoAnswer;
  QByteArray path = AbsolutePath(filePath);
  if (!filePath.isEmpty() && path.isEmpty()) return THandOverResult::NoAnswer;
  socket.write((path.isEmpty() ? RaiseRequest : OpenRequest + path.toBase64()) + '\n');
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return THandOverResult::NoAnswer;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return THandOverResult::NoAnswer;
  QByteArray reply = socket.readLine(64).trimmed();
  if (reply == DoneReply) return THandOverResult::Done;
  if (reply == RefusedReply) return THandOverResult::Refused;
  return THandOverResult::NoAnswer;
}

}  // namespace vorn
