// The settings file as a Windows profile ("INI") file: "[Section]" lines and
// "Key=Value" lines, read as they stand, so that a file from a Windows machine
// (DataPath=C:\Data\) reads unchanged. Sections and keys match without regard
// to letter case; values are raw bytes (Windows-1252 text); every other line,
// comments included, is kept in its place when the file is written back.
// Standard C++ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class TProfileFile {
 public:
  // Reads the file if it exists; a missing file is an empty profile.
  // Throws EFileError when an existing file cannot be read.
  explicit TProfileFile(std::string path);

  // Parses profile text, for a file already read.
  static TProfileFile FromText(std::string path, std::string_view text);

  std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
  // Sets the value, adding the section and the key as needed.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;
  // Writes the whole file atomically; throws EFileError on failure.
  void Save() const;

 private:
  TProfileFile() = default;
  void Parse(std::string_view text);
  // Index of the section's header line, or nullopt.
  std::optional<std::size_t> FindSection(std::string_view section) const;
  // Index of the key's line within the section starting at `header`, or nullopt.
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
  std::size_t SectionEnd(std::size_t header) const;

  std::string Path;
  std::vector<std::string> Lines;
  std::string LineEnd = "\n";
};

}  // namespace vorn
