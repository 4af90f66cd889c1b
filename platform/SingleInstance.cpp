#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace vorn {

TSingleInstanceLock::TSingleInstanceLock(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  Lock = std::make_unique<QLockFile>(folder + "/" + name + ".lock");
  // Only a dead owner makes the lock stale, never its age: a clinic runs VORN all day.
  Lock->setStaleLockTime(0);
  Held = Lock->tryLock(0);
}

TSingleInstanceLock::~TSingleInstanceLock() = default;

}  // namespace vorn
