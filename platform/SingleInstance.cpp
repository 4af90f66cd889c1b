#include "platform/SingleInstance.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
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
constexpr int ReadDeadline = 5000;
constexpr int MaxConnections = 8;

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

TSingleInstanceLock::TSingleInstanceLock(const QString& name) : Name(name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  Folder = folder;
  Lock = std::make_unique<QLockFile>(folder + "/" + name + ".lock");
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
  return Folder + "/" + Name + ".socket";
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

}  // namespace vorn

namespace vorn {

TInstanceServer::TInstanceServer(THandler handler, QObject* parent)
    : QObject(parent), Handler(std::move(handler)), Server(new QLocalServer(this)) {
  Server->setSocketOptions(QLocalServer::UserAccessOption);
  Server->setMaxPendingConnections(MaxConnections);
  connect(Server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listen(const QString& path) {
  QLocalServer::removeServer(path);
  return Server->listen(path);
}

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = Server->nextPendingConnection()) {
    if (findChildren<QLocalSocket*>().size() > MaxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that says nothing, or too slowly, is dropped.
    QTimer::singleShot(ReadDeadline, socket, [socket] { socket->abort(); });
    socket->setReadBufferSize(MaxLine + 1);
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
  socket->disconnect(this);  // one request per connection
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
