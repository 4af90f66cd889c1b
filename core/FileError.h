// The exception of file and device failures, with the file named in full and
// the system's reason: what the window's error box shows and vorn-cli prints.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// A file or device failure, carrying the file's full path and the system's reason.
class EFileError : public std::runtime_error {
 public:
  EFileError(std::string path, std::string reason)
      : std::runtime_error(MakeMessage(path, reason)), Path(std::move(path)), Reason(std::move(reason)) {}

  const std::string Path;
  const std::string Reason;

 private:
  static std::string MakeMessage(const std::string& path, const std::string& reason) {
    return "Cannot use the file \"" + path + "\": " + reason;
  }
};

// Absolute form of a path for messages; the path itself when it cannot be resolved.
std::string FullPathForMessage(const std::string& path);

}  // namespace vorn
