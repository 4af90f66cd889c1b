#include "core/PatientFileGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ClientRecord.h"
#include "core/FileError.h"

namespace vorn {
namespace {

// More links than the system itself follows means a loop.
constexpr int LinkLimit = 40;

bool HasPatientFileName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::toupper(c); });
  return end == ".VRN";
}

// The names a write to `path` passes through: the path itself, then each
// link's target in turn, the last one the file that would be written.
std::vector<std::string> LinkChain(const std::string& path) {
  std::vector<std::string> chain{path};
  for (int hop = 0; hop < LinkLimit; ++hop) {
    struct stat info {};
    if (::lstat(chain.back().c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(chain.back().c_str(), target, sizeof target - 1);
    if (length < 0) break;
    std::string next(target, static_cast<std::size_t>(length));
    if (next.front() != '/') {
      const auto slash = chain.back().find_last_of('/');
      if (slash != std::string::npos) next = chain.back().substr(0, slash + 1) + next;
    }
    chain.push_back(next);
  }
  return chain;
}

bool HoldsARecord(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != ClientRecordSize) return false;
  try {
    return ReadFileStart(path, 2) == "QT";
  } catch (const EFileError&) {
    return false;  // unreadable: the write that follows says why
  }
}

}  // namespace

std::optional<std::string> PatientFileRefusal(const std::string& path) {
  const std::vector<std::string> chain = LinkChain(path);
  const bool named = std::any_of(chain.begin(), chain.end(), HasPatientFileName);
  if (!named && !HoldsARecord(chain.back())) return std::nullopt;
  return "\"" + FullPathForMessage(path) +
         "\" is, or leads to, a patient file; a report is never written over a patient file";
}

}  // namespace vorn
