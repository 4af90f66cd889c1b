// What a patient file was on disk when the window read or wrote it, so that
// a Save can see that someone else (another workstation on a shared folder)
// changed it in between; and a mark that the file is open in a running copy
// of the program, for the next copy that loads it to see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

struct TDiskState {
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0;  // the file's modification time
  std::string Bytes;            // the whole file, when it is no larger than a record is allowed to be
  bool operator==(const TDiskState&) const = default;
};

// The file as it is now; std::nullopt when there is no such file or it
// cannot be read.
std::optional<TDiskState> ReadDiskState(const std::string& path);

// True when what is on disk now is not what was read or written then: other
// bytes, another size, or gone. The same bytes written again by someone else
// (a new time alone) lose nothing and are not a change.
bool ChangedOnDisk(const TDiskState& then, const std::optional<TDiskState>& now);

// An advisory lock on the file itself (an open-file-description lock, which
// the system drops when the holder ends however it ends, so a stale one
// never blocks), held while the file is open in the window. It locks
// nothing out: it only lets another copy say that the file is open.
class TOpenFileMark {
 public:
  TOpenFileMark() = default;
  TOpenFileMark(const TOpenFileMark&) = delete;
  TOpenFileMark& operator=(const TOpenFileMark&) = delete;
  ~TOpenFileMark() { Release(); }

  // Marks `path` as open here, dropping any earlier mark; false when it
  // cannot be marked (no such file, a file system without locks).
  bool Hold(const std::string& path);
  void Release();

  // True when another running copy (or another mark) holds `path` open;
  // this mark is not counted.
  bool HeldElsewhere(const std::string& path);

 private:
  int Fd = -1;
};

}  // namespace vorn
