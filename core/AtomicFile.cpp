#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/FileError.h"

namespace vorn {
namespace {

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

// A save through a symbolic link replaces the file it points to, not the link.
std::string ResolveLinkTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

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

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveLinkTarget(path);
  const std::string temporary = TemporaryNameBeside(target);
  struct stat existing {};
  bool hasExisting = ::stat(target.c_str(), &existing) == 0;
  if (hasExisting && S_ISDIR(existing.st_mode)) ThrowFileError(path, EISDIR);

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError(path, errno);
  try {
    if (hasExisting) ::fchmod(fd, existing.st_mode & 07777);  // keep the old file's permissions
    WriteFully(fd, bytes.data(), bytes.size(), path);
    if (::fsync(fd) != 0) ThrowFileError(path, errno);
    int closing = ::close(fd);
    fd = -1;
    if (closing != 0) ThrowFileError(path, errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowFileError(path, errno);
  } catch (...) {
    CloseQuietly(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  SyncFolder(FolderOf(target));
}

void WriteDocumentFile(const std::string& path, std::string_view bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    WriteFileAtomically(path, bytes);
    return;
  }
  // A device has no folder beside it to hold a temporary file, and a rename
  // would replace the device itself.
  if (!S_ISCHR(info.st_mode)) throw EFileError(FullPathForMessage(path), "Not a regular file");
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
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
