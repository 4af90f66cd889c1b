#include "core/ClientRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Clock.h"
#include "core/FileError.h"
#include "core/TextFields.h"

namespace vorn {

TClientRecord ClientRecord;

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

[[noreturn]] void ThrowFileError(const std::string& path, int error) {
  throw EFileError(FullPathForMessage(path), SystemReason(error));
}

// The file stores numbers little-endian; on a big-endian host every
// numeric field is turned around on the way in and out.
template <typename T>
void SwapBytes(T& value) {
  static_assert(sizeof(T) == 4);
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  bits = (bits >> 24) | ((bits >> 8) & 0xFF00u) | ((bits << 8) & 0xFF0000u) | (bits << 24);
  std::memcpy(&value, &bits, 4);
}

void SwapNumbers(TClientRecord& r) {
  for (std::int32_t* field : {&r.CHAE, &r.THAE, &r.DHAU, &r.HDU, &r.OmitCostItem, &r.RightEarHAType,
                              &r.LeftEarHAType, &r.Binaural, &r.DirectMic, &r.MultiProgram, &r.MultiChannel,
                              &r.TCoil, &r.RemoteControl, &r.MultipleMic, &r.PeakClip, &r.CompLimit, &r.TILL,
                              &r.WDRC, &r.BILL, &r.Other, &r.HearsWell})
    SwapBytes(*field);
  for (TScoreBlock& block : r.Scores) {
    SwapBytes(block.Count);
    SwapBytes(block.Missing);
    SwapBytes(block.Total);
    SwapBytes(block.Mean);
  }
  for (float& item : r.ItemScores) SwapBytes(item);
}

void RecordToFileOrder(TClientRecord& r) {
  if constexpr (std::endian::native == std::endian::big) SwapNumbers(r);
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

void NewRecord(TClientRecord& r) {
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.FileMark, "QT", 3);
  CivilDate today = Today();
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", today.Month, today.Day, today.Year);
  WriteTextField(r.TestDate, date);
  r.Binaural = 1;
  std::memset(r.Responses, ' ', sizeof r.Responses);
}

void NewClientRecord() { NewRecord(ClientRecord); }

std::size_t ReadRecordFile(const std::string& path, TClientRecord& record) {
  // Non-blocking open, so that a FIFO given as a patient file is refused below
  // instead of hanging the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, errno);
  struct stat info {};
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
  TClientRecord incoming = record;
  RecordToFileOrder(incoming);
  std::size_t count;
  try {
    count = ReadFully(fd, reinterpret_cast<char*>(&incoming), sizeof incoming, path);
  } catch (...) {
    CloseQuietly(fd);
    throw;
  }
  CloseQuietly(fd);
  RecordToFileOrder(incoming);
  record = incoming;
  return count;
}

std::size_t ReadClientFile(const std::string& path) { return ReadRecordFile(path, ClientRecord); }

void WriteRecordFile(const std::string& path, const TClientRecord& record) {
  TClientRecord outgoing = record;
  RecordToFileOrder(outgoing);
  const std::string target = ResolveLinkTarget(path);
  const std::string temporary = TemporaryNameBeside(target);
  struct stat existing {};
  bool hasExisting = ::stat(target.c_str(), &existing) == 0;
  if (hasExisting && S_ISDIR(existing.st_mode)) ThrowFileError(path, EISDIR);

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError(path, errno);
  try {
    if (hasExisting) ::fchmod(fd, existing.st_mode & 07777);  // keep the old file's permissions
    WriteFully(fd, reinterpret_cast<const char*>(&outgoing), sizeof outgoing, path);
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

void WriteClientFile(const std::string& path) { WriteRecordFile(path, ClientRecord); }

}  // namespace vorn
