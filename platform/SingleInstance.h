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

  // False when another running copy holds the lock.
  bool Acquired() const { return Held; }

 private:
  std::unique_ptr<QLockFile> Lock;
  bool Held = false;
};

}  // namespace vorn
