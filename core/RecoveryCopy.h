// The recovery copy: the unsaved record of a running copy of the program,
// kept in the user's own data folder so that a crash, a shutdown or a lost
// session loses nothing; and the folder that holds one such copy for each
// running copy of the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ClientRecord.h"
#include "core/DiskState.h"

namespace vorn {

// What a restore needs to go on as the window would have: the record as a
// save would store it, and what the window knew of its file.
struct TRecoveryCopy {
  TClientRecord Record{};
  std::string FilePath;  // the system's bytes; empty for a record never saved
  // False for a file that was not a patient file's size: a restore never
  // writes a record over it.
  bool ReadAsRecord = true;
  // The file as it was when the window read or wrote it, for the next Save
  // to see a change made since; nothing when unknown.
  std::optional<TDiskState> OnDisk;
};

// The 776 bytes of the record first, as a patient file holds them, then what
// the window knew of the file.
std::string RecoveryCopyBytes(const TRecoveryCopy& copy);
// Nothing when the bytes are too short to hold a record. A copy written by
// an earlier version holds the path alone: its file is then treated as one
// that was not read as a record, so that a Save asks for a name.
std::optional<TRecoveryCopy> RecoveryCopyFromBytes(std::string_view bytes);

// A copy left by a running copy of the program that has ended. While it is
// held, no other copy offers it or removes it.
class TLeftRecoveryCopy {
 public:
  TLeftRecoveryCopy(std::string copyPath, std::string lockPath, int lockFd);
  TLeftRecoveryCopy(TLeftRecoveryCopy&& other) noexcept;
  TLeftRecoveryCopy& operator=(TLeftRecoveryCopy&& other) noexcept;
  ~TLeftRecoveryCopy();

  const std::string& Path() const { return CopyPath; }
  // Throws EFileError when the copy cannot be read.
  std::string Read() const;
  // The copy is gone for good (the user said so, or it was restored and
  // is kept now as the restoring copy's own).
  void Remove();

 private:
  std::string CopyPath;
  std::string LockPath;
  int LockFd;
};

// The folder of recovery copies, one for each running copy of the program:
// named by workstation, process and a random part, so that two workstations
// sharing one home folder never write the same copy; each held by a lock of
// its writer's for as long as the writer runs.
class TRecoveryFolder {
 public:
  explicit TRecoveryFolder(std::string folder);
  TRecoveryFolder(const TRecoveryFolder&) = delete;
  TRecoveryFolder& operator=(const TRecoveryFolder&) = delete;
  // The copy's own lock is let go; the copy stays for the next start.
  ~TRecoveryFolder();

  const std::string& Folder() const { return Dir; }
  const std::string& OwnCopyPath() const { return OwnCopy; }

  // This copy's own recovery copy, written whole or not at all. Throws
  // EFileError when it cannot be written.
  void Write(std::string_view bytes);
  void RemoveOwn();

  // The copies of ended runs, oldest first, each held until it is let go.
  // Copies whose writer still runs are left alone.
  std::vector<TLeftRecoveryCopy> TakeLeftCopies();

 private:
  void HoldOwnLock();

  std::string Dir;
  std::string OwnCopy;
  std::string OwnLock;
  int OwnLockFd = -1;
};

// "<host>-<pid>-<random>": the host name reduced to letters, digits, '.' and '-'.
std::string RecoveryCopyStem(const std::string& hostName);

}  // namespace vorn
