// Writing a whole file so that it is either the old file or the complete new
// one, never anything in between: a temporary file beside the target, every
// byte checked, flushed to disk, then renamed over the target.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// What a save could not keep of the file it replaced, each a clause to show
// the user ("its owner changes from nobody to alice, since ..."); empty when
// the file keeps everything.
using TSaveWarnings = std::vector<std::string>;

// Throws EFileError naming `path` on any failure; the old file is then intact
// and no temporary file is left behind. A symbolic link is written through
// when it is the user's own or the system's (FollowOwnLinks).
// Only a regular file is replaced, and not one that is read-only. The new file
// keeps the old one's owner and group where the saver may set them, its
// extended attributes and access control list, and its permissions. A file
// with more than one name (hard links) is written in place, so that every
// name keeps seeing the same record.
TSaveWarnings WriteFileAtomically(const std::string& path, std::string_view bytes);

// The file a write to `path` lands on: its symbolic links followed, each of
// them only when it belongs to the user or to the system (root), as the
// system itself follows links in folders that others may write. Another
// user could otherwise plant a link in a shared folder and have the user's
// save write over a file of the user's own. Throws EFileError naming the
// foreign link; returns `path` itself when no link is on the way.
std::string FollowOwnLinks(const std::string& path);

// Temporary files of killed saves in `folder` ("<file>.tmp-<pid>-<n>") whose
// writer no longer runs and that have not changed for LeftoverAgeSeconds.
inline constexpr long LeftoverAgeSeconds = 10 * 60;
void RemoveLeftoversOfDeadWriters(const std::string& folder);

// Writes a whole document that the user named: a regular file (or a new
// name) atomically, as above; a character device such as a terminal or
// /dev/null straight through, every byte checked. Anything else (a FIFO, a
// socket) is refused with EFileError, since nothing would be written to it.
void WriteDocumentFile(const std::string& path, std::string_view bytes);

// Reads at most `limit` bytes of a regular file into `bytes`; throws
// EFileError when it cannot be opened or read, or is not a regular file.
std::string ReadFileStart(const std::string& path, std::size_t limit);

// Opens a regular file for reading, as ReadFileStart does, and gives its
// descriptor (the caller closes it) with the file's state as that open found it.
int OpenRegularFileForReading(const std::string& path, struct stat& info);
std::size_t ReadFromFile(int fd, char* buffer, std::size_t size, const std::string& path);

// Reads a whole regular file, whatever its size; throws as ReadFileStart.
std::string ReadWholeFile(const std::string& path);

}  // namespace vorn
