#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace vorn {
namespace {

// A copy that is starting writes its lock's contents just after creating the
// file; a lock that still names no owner after this long never will.
constexpr unsigned long OwnerWriteWait = 200;

}  // namespace

TSingleInstanceLock::TSingleInstanceLock(const QString& name) {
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
