#include "core/RecoveryCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "core/AtomicFile.h"
#include "core/FileError.h"

namespace vorn {
namespace {

// What follows the record in a copy of this version. A path never holds a
// zero byte, so a copy of an earlier version (the path alone) never starts so.
constexpr std::string_view Header = std::string_view("\0VORN recovery 2\n", 17);
constexpr std::string_view CopySuffix = ".VRN";
constexpr std::string_view LockSuffix = ".lock";
// A lock file that has no copy beside it and is older than this belongs to a
// run that ended with nothing unsaved.
constexpr std::time_t StaleLockSeconds = 10 * 60;

[[noreturn]] void ThrowFileError(const std::string& path, int error) {
  throw EFileError(FullPathForMessage(path), std::strerror(error));
}

void AppendBlock(std::string& out, std::string_view label, std::string_view bytes) {
  out += label;
  out += ' ';
  out += std::to_string(bytes.size());
  out += '\n';
  out += bytes;
  out += '\n';
}

// Reads what AppendBlock wrote, or the numbers of a line ("label n n\n").
class TTrailerReader {
 public:
  explicit TTrailerReader(std::string_view text) : Text(text) {}

  bool Label(std::string_view label) {
    if (Text.substr(0, label.size()) != label) return false;
    Text.remove_prefix(label.size());
    return true;
  }
  template <typename T>
  bool Number(T& value) {
    if (Text.empty() || Text.front() != ' ') return false;
    Text.remove_prefix(1);
    auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error != std::errc()) return false;
    Text.remove_prefix(static_cast<std::size_t>(end - Text.data()));
    return true;
  }
  bool LineEnd() {
    if (Text.empty() || Text.front() != '\n') return false;
    Text.remove_prefix(1);
    return true;
  }
  bool Block(std::string_view label, std::string& bytes) {
    std::size_t size = 0;
    if (!Label(label) || !Number(size) || !LineEnd() || Text.size() < size + 1) return false;
    bytes = std::string(Text.substr(0, size));
    Text.remove_prefix(size);
    return LineEnd();
  }

 private:
  std::string_view Text;
};

bool ReadTrailer(std::string_view text, TRecoveryCopy& copy) {
  TTrailerReader in(text);
  int asRecord = 0;
  if (!in.Block("path", copy.FilePath) || !in.Label("record") || !in.Number(asRecord) || !in.LineEnd()) return false;
  copy.ReadAsRecord = asRecord == 1;
  if (in.Label("nothing on disk\n")) return true;
  TDiskState disk;
  if (!in.Label("on disk") || !in.Number(disk.Size) || !in.Number(disk.ModifiedNs) || !in.Block("", disk.Bytes))
    return false;
  copy.OnDisk = disk;
  return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string LockPathOf(const std::string& copyPath) {
  return copyPath.substr(0, copyPath.size() - CopySuffix.size()) + std::string(LockSuffix);
}

int OpenLockFile(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The lock that says "my writer runs": taken without waiting.
bool TakeLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void MakePrivateFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) ThrowFileError(part, errno);
    if (slash == std::string::npos) break;
  }
  ::chmod(folder.c_str(), 0700);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::time_t ModifiedAt(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A lock file without its copy whose writer has ended: left by a run that
// ended with nothing unsaved, or that crashed so.
void RemoveIfStaleLock(const std::string& lockPath) {
  if (Exists(lockPath.substr(0, lockPath.size() - LockSuffix.size()) + std::string(CopySuffix))) return;
  if (std::time(nullptr) - ModifiedAt(lockPath) < StaleLockSeconds) return;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (TakeLock(fd)) ::unlink(lockPath.c_str());
  ::close(fd);
}

}  // namespace

std::string RecoveryCopyBytes(const TRecoveryCopy& copy) {
  std::string bytes = RecordFileBytes(copy.Record);
  bytes += Header;
  AppendBlock(bytes, "path", copy.FilePath);
  bytes += copy.ReadAsRecord ? "record 1\n" : "record 0\n";
  if (!copy.OnDisk) {
    bytes += "nothing on disk\n";
    return bytes;
  }
  const TDiskState& disk = *copy.OnDisk;
  bytes += "on disk " + std::to_string(disk.Size) + " " + std::to_string(disk.ModifiedNs);
  // A file too large to be compared by its bytes is compared by size and time.
  AppendBlock(bytes, "", disk.Size <= LargestComparedFile ? std::string_view(disk.Bytes) : std::string_view());
  return bytes;
}

std::optional<TRecoveryCopy> RecoveryCopyFromBytes(std::string_view bytes) {
  if (bytes.size() < ClientRecordSize) return std::nullopt;
  TRecoveryCopy copy;
  copy.Record = RecordFromFileBytes(bytes);
  const std::string_view rest = bytes.substr(ClientRecordSize);
  if (rest.substr(0, Header.size()) == Header) {
    if (ReadTrailer(rest.substr(Header.size()), copy)) return copy;
    // Damaged: what the file was is unknown, so the record is taken as new.
    return TRecoveryCopy{copy.Record, {}, true, std::nullopt};
  }
  copy.FilePath = std::string(rest);
  copy.ReadAsRecord = copy.FilePath.empty();
  return copy;
}

TLeftRecoveryCopy::TLeftRecoveryCopy(std::string copyPath, std::string lockPath, int lockFd)
    : CopyPath(std::move(copyPath)), LockPath(std::move(lockPath)), LockFd(lockFd) {}

TLeftRecoveryCopy::TLeftRecoveryCopy(TLeftRecoveryCopy&& other) noexcept
    : CopyPath(std::move(other.CopyPath)), LockPath(std::move(other.LockPath)), LockFd(other.LockFd) {
  other.LockFd = -1;
}

TLeftRecoveryCopy& TLeftRecoveryCopy::operator=(TLeftRecoveryCopy&& other) noexcept {
  if (this != &other) {
    if (LockFd >= 0) ::close(LockFd);
    CopyPath = std::move(other.CopyPath);
    LockPath = std::move(other.LockPath);
    LockFd = other.LockFd;
    other.LockFd = -1;
  }
  return *this;
}

TLeftRecoveryCopy::~TLeftRecoveryCopy() {
  if (LockFd >= 0) ::close(LockFd);
}

std::string TLeftRecoveryCopy::Read() const {
  return ReadFileStart(CopyPath, ClientRecordSize + 64 * 1024 + 2 * LargestComparedFile);
}

void TLeftRecoveryCopy::Remove() {
  ::unlink(CopyPath.c_str());
  // The lock file goes last, while it is still held, so that no other
  // start takes the copy for one whose writer runs.
  if (LockFd >= 0) ::unlink(LockPath.c_str());
}

TRecoveryFolder::TRecoveryFolder(std::string folder) : Dir(std::move(folder)) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string stem = Dir + "/" + RecoveryCopyStem(host);
  OwnCopy = stem + std::string(CopySuffix);
  OwnLock = stem + std::string(LockSuffix);
}

TRecoveryFolder::~TRecoveryFolder() {
  if (OwnLockFd < 0) return;
  if (!Exists(OwnCopy)) ::unlink(OwnLock.c_str());
  ::close(OwnLockFd);
}

void TRecoveryFolder::HoldOwnLock() {
  if (OwnLockFd >= 0) return;
  MakePrivateFolder(Dir);
  const int fd = OpenLockFile(OwnLock);
  if (fd < 0) ThrowFileError(OwnLock, errno);
  // A file system without locks: the copy is still written; a later start
  // may then offer it while this copy runs, which loses nothing.
  TakeLock(fd);
  OwnLockFd = fd;
}

void TRecoveryFolder::Write(std::string_view bytes) {
  HoldOwnLock();
  WriteFileAtomically(OwnCopy, bytes);
  ::chmod(OwnCopy.c_str(), 0600);  // a patient's record: for the user alone, whatever the umask
}

void TRecoveryFolder::RemoveOwn() {
  ::unlink(OwnCopy.c_str());
}

std::vector<TLeftRecoveryCopy> TRecoveryFolder::TakeLeftCopies() {
  std::vector<std::pair<std::time_t, TLeftRecoveryCopy>> found;
  for (const std::string& name : NamesIn(Dir)) {
    const std::string path = Dir + "/" + name;
    if (EndsWith(name, LockSuffix)) RemoveIfStaleLock(path);
    if (!EndsWith(name, CopySuffix) || path == OwnCopy) continue;
    const std::string lock = LockPathOf(path);
    const int fd = OpenLockFile(lock);
    if (fd >= 0 && !TakeLock(fd)) {
      ::close(fd);  // its writer runs
      continue;
    }
    found.emplace_back(ModifiedAt(path), TLeftRecoveryCopy(path, lock, fd));
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TLeftRecoveryCopy> copies;
  for (auto& [time, copy] : found) copies.push_back(std::move(copy));
  return copies;
}

std::string RecoveryCopyStem(const std::string& hostName) {
  std::string host;
  for (char c : hostName)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') host += c;
  if (host.empty()) host = "host";
  std::random_device random;
  char part[17];
  std::snprintf(part, sizeof part, "%08x%08x", random(), random());
  return host + "-" + std::to_string(::getpid()) + "-" + part;
}

}  // namespace vorn
