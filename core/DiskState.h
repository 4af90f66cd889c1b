// What a patient file was on disk when the window read or wrote it, so that
// a Save can see that someone else (another workstation on a shared folder)
// changed it in between; and a mark that the file is open in a running copy
// of the program, for the next copy that loads it to see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Files up to this size are compared by their bytes; larger ones (never a
// patient file) by size and modification time.
inline constexpr std::uint64_t LargestComparedFile = 1 << 20;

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

// What this copy itself has just written to a file: all a later comparison
// needs, without reading the file back (which could find someone else's save).
TDiskState WrittenDiskState(std::string_view bytes);

// An advisory lock on the file itself (an open-file-description lock, which
// the system drops when the holder ends however it ends, so a stale one
// never blocks), held while the file is open in the window. It locks
// nothing out: it only lets another copy say that the file is open.
class TOpenFileMark {
 public:
  TOpenFileMark() = default;
  TOpenFileMark(const TOpenFileMark&) = delete;
  TOpenFileMark& operator=(const TOpenFileMark&) = delete;
  TOpenFileMark(TOpenFileMark&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  TOpenFileMark& operator=(TOpenFileMark&& other) noexcept;
  ~TOpenFileMark() { Release(); }

  // Marks `path` as open here, dropping any earlier mark; false when it
  // cannot be marked (no such file, a file system without locks).
  bool Hold(const std::string& path);
  void Release();
  bool Held() const { return Fd >= 0; }
  // True when the mark is on the file that `path` names now; false once
  // another copy's save has put a new file in its place.
  bool IsOn(const std::string& path) const;
  // Whether the marked file still has a name (it was renamed or moved) or
  // none (it was removed); nothing when no file is marked.
  std::optional<bool> MarkedFileNamed() const;

  // True when another running copy (or another mark) holds `path` open;
  // this mark is not counted.
  bool HeldElsewhere(const std::string& path);

 private:
  friend TDiskState ReadAndMark(const std::string& path, TOpenFileMark& mark);
  int Fd = -1;
};

// Opens a file for the window: its state (the bytes, or the first
// LargestComparedFile of them, with size and time) from one open of the
// file, and the mark held on that same open file, so that no save elsewhere
// can slip in between reading and remembering. Throws EFileError when the
// file cannot be opened or read; the mark is then as it was.
TDiskState ReadAndMark(const std::string& path, TOpenFileMark& mark);

}  // namespace vorn
