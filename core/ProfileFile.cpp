/*
 * Keeps a settings file as a list of its lines and edits that list in place, so that whatever it
 * does not understand survives a save. Parse fills Lines and picks LineEnd; lookups then go from
 * FindSection to FindKey, both giving indexes into Lines. WriteString changes or inserts one line
 * in memory only, and nothing reaches the disk until Save. An insertion shifts later lines, so
 * indexes are looked up afresh in every call.
 */
#include "core/ProfileFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/AtomicFile.h"
#include "core/FileError.h"

namespace vorn {
namespace {

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // The last non-blank exists here, since a first one was found.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z alone, whatever the locale; accented Windows-1252 letters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The section named by a "[Name]" line, if the line is one.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Whatever follows the bracket is ignored: "[ Main ] x" names "Main".
  return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == ';';
}

// A byte-order mark, or a first line whose every other byte is zero ("[" as
// UTF-16): read as bytes it would look like no settings at all.
bool IsUtf16(std::string_view text) {
  if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")) return true;
  return text.size() >= 4 && text[0] == '[' && text[1] == '\0' && text[3] == '\0';
}

}  // namespace

TProfileFile::TProfileFile(std::string path) : Path(std::move(path)) {
  struct stat info {};
  // Only a missing file counts as empty. Any other stat failure goes on to the read, so that an
  // existing file is not taken for an empty one and later overwritten.
  if (::stat(Path.c_str(), &info) != 0 && errno == ENOENT) return;
  std::string text = ReadWholeFile(Path);  // whole, so that writing it back loses nothing
  if (IsUtf16(text))
    throw EFileError(FullPathForMessage(Path),
                     "the file is UTF-16 text, which VORN cannot read; save it as "
                     "Windows-1252 (ANSI) text");
  Parse(text);
}

TProfileFile TProfileFile::FromText(std::string path, std::string_view text) {
  TProfileFile profile;
  profile.Path = std::move(path);
  profile.Parse(text);
  return profile;
}

void TProfileFile::Parse(std::string_view text) {
  // A single CRLF anywhere makes Text end all lines with CRLF.
  if (text.find("\r\n") != std::string_view::npos) LineEnd = "\r\n";
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The carriage return is dropped here because Text adds the line end again.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Lines.emplace_back(line);
    // Text ending in a line feed leaves the loop through its condition instead, so "a\n" and "a"
    // both give one line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::size_t> TProfileFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    auto name = SectionName(Lines[i]);
    // The first of several sections with the same name wins; later ones are never searched.
    if (name && SameText(*name, Trim(section))) return i;
  }
  return std::nullopt;
}

std::size_t TProfileFile::SectionEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < Lines.size() && !SectionName(Lines[end])) ++end;
  return end;
}

std::optional<std::size_t> TProfileFile::FindKey(std::size_t header, std::string_view key) const {
  for (std::size_t i = header + 1; i < SectionEnd(header); ++i) {
    std::string_view line = Lines[i];
    std::size_t equals = line.find('=');
    // The first equals sign ends the key. A line starting with a semicolon is skipped even when it
    // holds one, so a commented-out setting is neither read nor overwritten.
    if (equals != std::string_view::npos && !IsComment(line) && SameText(Trim(line.substr(0, equals)), Trim(key)))
      return i;
  }
  return std::nullopt;
}

std::optional<std::string> TProfileFile::ReadString(std::string_view section, std::string_view key) const {
  auto header = FindSection(section);
  if (!header) return std::nullopt;
  auto line = FindKey(*header, key);
  if (!line) return std::nullopt;
  std::string_view text = Lines[*line];
  // Further equals signs belong to the value: "A=b=c" gives "b=c".
  return std::string(Trim(text.substr(text.find('=') + 1)));
}

void TProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  auto header = FindSection(section);
  if (!header) {
    // Sets the new section off with a blank line, unless the file is empty or already ends in one.
    if (!Lines.empty() && !Trim(Lines.back()).empty()) Lines.emplace_back();
    Lines.push_back("[" + std::string(section) + "]");
    Lines.push_back(entry);
    return;
  }
  if (auto line = FindKey(*header, key)) {
    std::string& text = Lines[*line];
    text = text.substr(0, text.find('=') + 1) + std::string(value);  // the key keeps its spelling
    return;
  }
  // After the section's last non-blank line, so a blank line between sections stays.
  std::size_t at = SectionEnd(*header);
  while (at > *header + 1 && Trim(Lines[at - 1]).empty()) --at;
  // With the header at 0, a key at 1, a blank at 2 and the next header at 3, `at` falls from 3 to
  // 2 and the entry lands before the blank. It never falls to the header itself, even in an empty
  // section.
  Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

std::string TProfileFile::Text() const {
  std::string text;
  // Every line gets an ending, the last included, even if the file read had none there.
  for (const std::string& line : Lines) text += line + LineEnd;
  return text;
}

void TProfileFile::Save() const {
  WriteFileAtomically(Path, Text());
}

}  // namespace vorn
