// One running copy per user: a named lock in the user's runtime folder. The
// lock names its owner's process, so a copy that crashed never blocks the next.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace vorn {

class TSingleInstanceLock {
 public:
  explicit TSingleInstanceLock(const QString& name);
  ~TSingleInstanceLock();

  // False when another running copy holds the lock, or when the lock cannot
  // be made at all (CannotLock).
  bool Acquired() const { return Held; }
  // True when the runtime folder does not let the lock be made.
  bool CannotLock() const { return Unusable; }
  // The folder that holds the lock.
  const QString& LockFolder() const { return Folder; }
  // Gives the lock up now, as the destructor would, for an exit that skips
  // destructors.
  void Release();

 private:
  bool NamesAnOwner() const;

  std::unique_ptr<QLockFile> Lock;
  QString Folder;
  bool Held = false;
  bool Unusable = false;
};

}  // namespace vorn
