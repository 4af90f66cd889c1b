// One running copy per user: a named lock in a folder that is the user's
// alone. The lock names its owner's process, so a copy that crashed never
// blocks the next. Beside the lock, the running copy listens on a local
// socket, open to this user only, through which a later start hands over the
// file it was given.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QSocketNotifier;

namespace vorn {

// The folder for the lock and the socket: the session's runtime folder when it
// is this user's alone, else one VORN makes and checks in the temporary folder
// or in the user's cache folder. Empty when none of them is private: another
// user could have made it, to plant a lock that keeps VORN from starting or a
// socket that is handed the patient file's path.
QString PrivateRuntimeFolder();

class TSingleInstanceLock {
 public:
  explicit TSingleInstanceLock(const QString& name);
  ~TSingleInstanceLock();

  // False when another running copy holds the lock, when there is no private
  // folder for it (NoPrivateFolder), or when it cannot be made (CannotLock).
  bool Acquired() const { return Held; }
  bool NoPrivateFolder() const { return Folder.isEmpty(); }
  // True when the private folder does not let the lock be made.
  bool CannotLock() const { return Unusable; }
  // The folder that holds the lock.
  const QString& LockFolder() const { return Folder; }
  // The local socket beside the lock on which the running copy listens.
  QString ChannelPath() const;
  // Gives the lock up now, as the destructor would, for an exit that skips
  // destructors.
  void Release();

 private:
  bool NamesAnOwner() const;

  std::unique_ptr<QLockFile> Lock;
  QString Name;
  QString Folder;
  bool Held = false;
  bool Unusable = false;
};

// What the running copy made of a later start's request.
enum class THandOverReply { Done, Refused };

// The running copy's end of the channel. What arrives is outside input: each
// connection may send one line of limited length within a second, and
// anything but a well-formed request is dropped unanswered. A few connections
// are read at a time; the others wait their turn, unread, in the queue. The
// channel is a plain local socket of the system's, so that the program loads
// no network library for it.
class TInstanceServer : public QObject {
 public:
  // Called with the patient file's path as the system's bytes (absolute), or
  // empty when the later start named no file and only the window is to come
  // forward.
  using THandler = std::function<THandOverReply(const QByteArray& filePath)>;

  explicit TInstanceServer(THandler handler, QObject* parent = nullptr);
  ~TInstanceServer() override;

  // Listens on `path`, which the caller's held lock makes its own; a socket
  // left there by a copy that crashed is replaced. False when it cannot.
  bool Listen(const QString& path);

 private:
  class TConnection;
  void Accept();
  void Answer(TConnection* connection, const QByteArray& line);
  void Closed();

  THandler Handler;
  int Listener = -1;
  QSocketNotifier* Waiting = nullptr;
  int Reading = 0;
};

enum class THandOverResult { Done, Refused, NoAnswer };

// A later start's end: asks the copy listening on `channel` to open `filePath`
// (empty: only to come forward), waiting its turn while that copy is busy with
// other starts. A relative path is taken from the working folder. NoAnswer
// when no copy of this user's listens or none answers within `timeoutMs`.
THandOverResult HandOverToRunningCopy(const QString& channel, const QByteArray& filePath, int timeoutMs);

}  // namespace vorn
