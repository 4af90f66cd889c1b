#include "core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "core/FileError.h"

namespace vorn {
namespace {

std::string UserName(uid_t uid);

[[noreturn]] void ThrowFileError(const std::string& path, int error) {
  throw EFileError(FullPathForMessage(path), std::strerror(error));
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads up to `size` bytes, fewer only at end of file.
std::size_t ReadFully(int fd, char* buffer, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFileError(path, errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteFully(int fd, const char* buffer, std::size_t size, const std::string& path) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFileError(path, errno);
    if (n == 0) ThrowFileError(path, EIO);
    done += static_cast<std::size_t>(n);
  }
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

std::string FollowOwnLinks(const std::string& path) {
  if (path.empty()) return path;
  std::vector<std::string> rest;  // the components still to walk, the next one last
  auto push = [&rest](const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t slash = std::min(text.find('/', at), text.size());
      if (slash > at) parts.push_back(text.substr(at, slash - at));
      at = slash + 1;
    }
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
  };
  std::string resolved = path.front() == '/' ? "" : ".";
  push(path);
  bool followed = false;
  for (int links = 0; !rest.empty();) {
    const std::string part = rest.back();
    rest.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      // What is walked so far has no link in it, so its parent is its head.
      const std::size_t slash = resolved.find_last_of('/');
      const std::string last = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
      if (last == "." || last == "..")
        resolved += "/..";  // above the working folder
      else if (!resolved.empty())
        resolved = resolved.substr(0, slash);  // "/a" becomes the root, "./a" the working folder
      continue;
    }
    const std::string next = resolved + "/" + part;
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = next;
      continue;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
      throw EFileError(FullPathForMessage(path),
                       "\"" + FullPathForMessage(next) + "\" is a symbolic link that belongs to another user (" +
                           UserName(info.st_uid) +
                           "); VORN writes through a link only when it is yours or the system's, so nothing was written");
    if (++links > 40) ThrowFileError(path, ELOOP);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(next.c_str(), target, sizeof target - 1);
    if (length < 0) ThrowFileError(path, errno);
    const std::string to(target, static_cast<std::size_t>(length));
    if (!to.empty() && to.front() == '/') resolved = "";
    push(to);
    followed = true;
  }
  if (!followed) return path;
  return resolved.substr(0, 2) == "./" ? resolved.substr(2) : resolved;
}

namespace {

std::string TemporaryNameBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already succeeded
  ::close(fd);
}

}  // namespace

std::string FullPathForMessage(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

namespace {

// Opens a regular file for reading. Non-blocking, so that a FIFO given as a
// file is refused instead of hanging the program.
int OpenRegularFile(const std::string& path, struct stat& info) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, errno);
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    CloseQuietly(fd);
    ThrowFileError(path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    if (S_ISDIR(info.st_mode)) ThrowFileError(path, EISDIR);
    throw EFileError(FullPathForMessage(path), "Not a regular file");
  }
  return fd;
}

}  // namespace

int OpenRegularFileForReading(const std::string& path, struct stat& info) {
  return OpenRegularFile(path, info);
}

std::size_t ReadFromFile(int fd, char* buffer, std::size_t size, const std::string& path) {
  return ReadFully(fd, buffer, size, path);
}

std::string ReadFileStart(const std::string& path, std::size_t limit) {
  struct stat info {};
  int fd = OpenRegularFile(path, info);
  std::string bytes(limit, '\0');
  try {
    bytes.resize(ReadFully(fd, bytes.data(), limit, path));
  } catch (...) {
    CloseQuietly(fd);
    throw;
  }
  CloseQuietly(fd);
  return bytes;
}

std::string ReadWholeFile(const std::string& path) {
  struct stat info {};
  int fd = OpenRegularFile(path, info);
  std::string bytes;
  try {
    // Read on past the size seen at the start, in case the file grew meanwhile.
    std::size_t chunk = static_cast<std::size_t>(info.st_size) + 4096;
    for (;;) {
      std::size_t had = bytes.size();
      bytes.resize(had + chunk);
      std::size_t got = ReadFully(fd, bytes.data() + had, chunk, path);
      bytes.resize(had + got);
      if (got < chunk) break;
    }
  } catch (...) {
    CloseQuietly(fd);
    throw;
  }
  CloseQuietly(fd);
  return bytes;
}

namespace {

std::string KindOfFile(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link to nothing";
  return "not a plain file";
}

// Only a regular file is ever replaced: a rename over a device, a FIFO, a
// socket or a folder would put a patient file in its place. A file that the
// saver may not write, or that no one may write, was made read-only on
// purpose and is left alone, although its folder would allow the rename.
void CheckReplaceable(const std::string& path, const std::string& target, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) ThrowFileError(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw EFileError(FullPathForMessage(path), "Not a regular file: it is " + KindOfFile(info.st_mode));
  bool writable = (info.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
  if (writable) return;
  if (errno == EROFS) throw EFileError(FullPathForMessage(path), "the file is on a read-only file system");
  throw EFileError(FullPathForMessage(path), "the file is read-only");
}

std::string UserName(uid_t uid) {
  struct passwd* entry = ::getpwuid(uid);
  return entry ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  struct group* entry = ::getgrgid(gid);
  return entry ? entry->gr_name : std::to_string(gid);
}

// The owner and group of the file replaced; only root may give a file to
// another user, and a member of a group may give it that group.
void KeepOwnerAndGroup(int fd, const struct stat& old, TSaveWarnings& warnings) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  struct stat now {};
  if (::fstat(fd, &now) != 0) return;
  if (now.st_uid != old.st_uid)
    warnings.push_back("its owner changes from " + UserName(old.st_uid) + " to " + UserName(now.st_uid) +
                       ", since only the administrator may give a file to another user");
  if (now.st_gid != old.st_gid)
    warnings.push_back("its group changes from " + GroupName(old.st_gid) + " to " + GroupName(now.st_gid) +
                       ", since you are not a member of " + GroupName(old.st_gid));
}

std::string AttributeForMessage(const std::string& name) {
  return name == "system.posix_acl_access" ? "its access control list (ACL)" : "its extended attribute " + name;
}

// Every extended attribute, the access control list among them
// (system.posix_acl_access), so that whoever could use the file still can.
void CopyExtendedAttributes(const std::string& from, int fd, TSaveWarnings& warnings) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size < 0) {
    warnings.push_back(std::string("its extended attributes could not be read: ") + std::strerror(errno));
    return;
  }
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    std::string name = names.c_str() + at;
    if (name.empty()) break;
    ssize_t length = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
    std::string value(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length >= 0) length = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0 || ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0)
      warnings.push_back(AttributeForMessage(name) + " could not be kept: " + std::strerror(errno));
  }
}

// Owner and group first, while the saver may still change the new file; the
// mode last, so that an access control list's mask stays its mask and never
// becomes the group's own permission.
TSaveWarnings KeepWhatTheFileWas(int fd, const std::string& target, const struct stat& old) {
  TSaveWarnings warnings;
  KeepOwnerAndGroup(fd, old, warnings);
  CopyExtendedAttributes(target, fd, warnings);
  if (::fchmod(fd, old.st_mode & 07777) != 0)
    warnings.push_back(std::string("its permissions could not be kept: ") + std::strerror(errno));
  return warnings;
}

std::string FolderForMessage(const std::string& target) {
  std::string folder = FolderOf(target);
  if (folder != ".") return FullPathForMessage(folder);
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : folder;
}

// A name beside the target that no one else's file holds.
int CreateTemporaryBeside(const std::string& path, const std::string& target, std::string& temporary) {
  for (int attempt = 0;; ++attempt) {
    temporary = TemporaryNameBeside(target);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    int error = errno;
    if (error == EEXIST && attempt < 100) continue;
    if (error == EACCES || error == EPERM || error == EROFS)
      throw EFileError(FullPathForMessage(path),
                       "the folder \"" + FolderForMessage(target) + "\" cannot be written: " + std::strerror(error));
    ThrowFileError(path, error);
  }
}

// The temporary file was taken away before its rename, by a clean-up of a
// stalled save's leftovers (perhaps on another workstation): the error names it.
[[noreturn]] void ThrowTemporaryGone(const std::string& path, const std::string& temporary) {
  throw EFileError(FullPathForMessage(path),
                   "its temporary file \"" + FullPathForMessage(temporary) +
                       "\" was removed before it could take the file's place (a stalled save's file is cleaned away "
                       "after ten minutes, also by another workstation)");
}

TSaveWarnings ReplaceThroughTemporary(const std::string& path, const std::string& target, std::string_view bytes,
                                      const struct stat* existing) {
  std::string temporary;
  int fd = CreateTemporaryBeside(path, target, temporary);
  TSaveWarnings warnings;
  try {
    if (existing) warnings = KeepWhatTheFileWas(fd, target, *existing);
    WriteFully(fd, bytes.data(), bytes.size(), path);
    if (::fsync(fd) != 0) ThrowFileError(path, errno);
    int closing = ::close(fd);
    fd = -1;
    if (closing != 0) ThrowFileError(path, errno);
    // Something other than a file may have taken the name meanwhile.
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) CheckReplaceable(path, target, now);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (error == ENOENT && ::access(temporary.c_str(), F_OK) != 0) ThrowTemporaryGone(path, temporary);
      ThrowFileError(path, error);
    }
  } catch (...) {
    CloseQuietly(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  SyncFolder(FolderOf(target));
  return warnings;
}

// A file with several names (hard links) is one file: a rename would give
// this name a new file and leave the others with the old record. It is
// written where it stands instead, which keeps every name, the owner, the
// permissions and the attributes as they are. The space is taken before any
// byte changes, so a full disk leaves it whole; the record is shorter than
// one block of the disk and goes in one write, flushed.
void WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, errno);
  try {
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowFileError(path, errno);
    if (!S_ISREG(info.st_mode)) CheckReplaceable(path, target, info);
    auto size = static_cast<off_t>(bytes.size());
    if (info.st_size < size && ::fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP) ThrowFileError(path, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ThrowFileError(path, n < 0 ? errno : EIO);
      done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) ThrowFileError(path, errno);
  } catch (...) {
    CloseQuietly(fd);
    throw;
  }
  if (::close(fd) != 0) ThrowFileError(path, errno);
}

// "<file>.tmp-<pid>-<n>", with digits only where the digits go.
std::optional<pid_t> LeftoverWriter(std::string_view name) {
  std::size_t mark = name.rfind(".tmp-");
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  std::string_view rest = name.substr(mark + 5);
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view pid = rest.substr(0, dash), count = rest.substr(dash + 1);
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || !digits(count)) return std::nullopt;
  pid_t writer = std::stoi(std::string(pid));
  return writer > 0 ? std::optional<pid_t>(writer) : std::nullopt;
}

}  // namespace

// A save that was killed leaves its temporary file, a whole patient record,
// beside the file. At the next save in the folder such a file is removed once
// its writer is surely gone: no process of that number runs here, and it has
// not changed for ten minutes, which also covers a writer on another
// workstation sharing the folder (a save takes far less than a second).
void RemoveLeftoversOfDeadWriters(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::time_t oldest = std::time(nullptr) - LeftoverAgeSeconds;
  while (struct dirent* entry = ::readdir(dir)) {
    std::optional<pid_t> writer = LeftoverWriter(entry->d_name);
    if (!writer || *writer == ::getpid()) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_mtime > oldest) continue;
    if (::kill(*writer, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

TSaveWarnings WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = FollowOwnLinks(path);
  struct stat existing {};
  bool hasExisting = ::stat(target.c_str(), &existing) == 0;
  if (hasExisting) CheckReplaceable(path, target, existing);
  TSaveWarnings warnings;
  if (hasExisting && existing.st_nlink > 1) {
    WriteInPlace(path, target, bytes);
  } else {
    warnings = ReplaceThroughTemporary(path, target, bytes, hasExisting ? &existing : nullptr);
  }
  RemoveLeftoversOfDeadWriters(FolderOf(target));
  return warnings;
}

void WriteDocumentFile(const std::string& path, std::string_view bytes) {
  struct stat info {};
  const std::string target = FollowOwnLinks(path);
  if (::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    WriteFileAtomically(path, bytes);
    return;
  }
  // A device has no folder beside it to hold a temporary file, and a rename
  // would replace the device itself.
  if (!S_ISCHR(info.st_mode)) throw EFileError(FullPathForMessage(path), "Not a regular file");
  int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, errno);
  try {
    WriteFully(fd, bytes.data(), bytes.size(), path);
  } catch (...) {
    CloseQuietly(fd);
    throw;
  }
  if (::close(fd) != 0) ThrowFileError(path, errno);
}

}  // namespace vorn
