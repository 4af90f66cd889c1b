// Writing a whole file so that it is either the old file or the complete new
// one, never anything in between: a temporary file beside the target, every
// byte checked, flushed to disk, then renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Throws EFileError naming `path` on any failure; the old file is then intact
// and no temporary file is left behind. A symbolic link is written through.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Writes a whole document that the user named: a regular file (or a new
// name) atomically, as above; a character device such as a terminal or
// /dev/null straight through, every byte checked. Anything else (a FIFO, a
// socket) is refused with EFileError, since nothing would be written to it.
void WriteDocumentFile(const std::string& path, std::string_view bytes);

// Reads at most `limit` bytes of a regular file into `bytes`; throws
// EFileError when it cannot be opened or read, or is not a regular file.
std::string ReadFileStart(const std::string& path, std::size_t limit);

// Reads a whole regular file, whatever its size; throws as ReadFileStart.
std::string ReadWholeFile(const std::string& path);

}  // namespace vorn
