/*
 * Remembers what a file held and tells whether it has changed since, and keeps a read lock on it
 * as the sign that it is open. ReadAndMark does both through one descriptor, which then passes to
 * the mark. Marks share the file through read locks, while AnyMark asks about a write lock, which
 * any of them would block. The descriptor in Fd is the lock's whole lifetime: closing it drops the
 * mark.
 */
#include "core/DiskState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/AtomicFile.h"
#include "core/FileError.h"

namespace vorn {
namespace {

struct flock WholeFileLock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 reaches to the end of the file however far it grows, so any two marks on one file
  // overlap.
  lock.l_len = 0;
  return lock;
}

bool SetLock(int fd, short type) {
  struct flock lock = WholeFileLock(type);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int OpenForMark(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when the path names a FIFO without a writer. Read
  // access is enough for a read lock.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool SameFile(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  // Device and inode together identify a file, so another name for it matches, and a new file put
  // under the old name does not.
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Any read lock conflicts with a write lock: asking whether one could be had
// finds every mark, and takes nothing.
bool AnyMark(const std::string& path) {
  const int fd = OpenForMark(path);
  if (fd < 0) return false;
  struct flock probe = WholeFileLock(F_WRLCK);
  const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

std::optional<TDiskState> ReadDiskState(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  TDiskState state;
  state.Size = static_cast<std::uint64_t>(info.st_size);
  state.ModifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  // A larger file keeps Bytes empty, as ChangedOnDisk goes by its size and time.
  if (state.Size <= LargestComparedFile) {
    try {
      state.Bytes = ReadFileStart(path, LargestComparedFile);
    } catch (const EFileError&) {
      return std::nullopt;
    }
  }
  return state;
}

bool ChangedOnDisk(const TDiskState& then, const std::optional<TDiskState>& now) {
  if (!now || now->Size != then.Size) return true;
  if (then.Size > LargestComparedFile) return now->ModifiedNs != then.ModifiedNs;
  return now->Bytes != then.Bytes;
}

TDiskState WrittenDiskState(std::string_view bytes) {
  TDiskState state;
  state.Size = bytes.size();
  // ModifiedNs stays 0: up to LargestComparedFile the comparison never looks at it.
  state.Bytes = std::string(bytes);
  return state;
}

TDiskState ReadAndMark(const std::string& path, TOpenFileMark& mark) {
  struct stat info {};
  const int fd = OpenRegularFileForReading(path, info);
  TDiskState state;
  state.Size = static_cast<std::uint64_t>(info.st_size);
  state.ModifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  try {
    state.Bytes.resize(static_cast<std::size_t>(std::min(state.Size, LargestComparedFile)));
    // Cut to the count really read, which may be less than fstat promised.
    state.Bytes.resize(ReadFromFile(fd, state.Bytes.data(), state.Bytes.size(), path));
  } catch (...) {
    ::close(fd);
    throw;
  }
  // A file that grew or shrank while it was read is taken as it was read.
  if (state.Size <= LargestComparedFile) state.Size = state.Bytes.size();
  // The old mark goes only now, once reading has succeeded, so an exception above leaves it in
  // place.
  mark.Release();
  if (SetLock(fd, F_RDLCK))
    mark.Fd = fd;
  else
    ::close(fd);  // a file system without locks: the file is open all the same
  return state;
}

TOpenFileMark& TOpenFileMark::operator=(TOpenFileMark&& other) noexcept {
  if (this != &other) {
    Release();
    Fd = other.Fd;
    other.Fd = -1;
  }
  return *this;
}

std::optional<bool> TOpenFileMark::MarkedFileNamed() const {
  struct stat info {};
  if (Fd < 0 || ::fstat(Fd, &info) != 0) return std::nullopt;
  // An open descriptor outlives the file's last name; the link count is then 0.
  return info.st_nlink > 0;
}

bool TOpenFileMark::IsOn(const std::string& path) const {
  return Fd >= 0 && SameFile(Fd, path);
}

bool TOpenFileMark::Hold(const std::string& path) {
  Release();
  const int fd = OpenForMark(path);
  if (fd < 0) return false;
  if (!SetLock(fd, F_RDLCK)) {
    ::close(fd);
    return false;
  }
  Fd = fd;
  return true;
}

void TOpenFileMark::Release() {
  if (Fd >= 0) ::close(Fd);
  Fd = -1;
}

bool TOpenFileMark::HeldElsewhere(const std::string& path) {
  // A lock of one's own conflicts with the probe like anyone else's: it is
  // set aside while the probe asks.
  const bool ours = Fd >= 0 && SameFile(Fd, path);
  // Needed because locks of this kind belong to the open file, not the process: the probe's own
  // open would meet this mark as a stranger's.
  if (ours) SetLock(Fd, F_UNLCK);
  const bool held = AnyMark(path);
  if (ours) SetLock(Fd, F_RDLCK);
  return held;
}

}  // namespace vorn
