/*
 * Gives tests a folder of their own, whole-file reading and writing, and a filled client record
 * with its byte image. RecordBytes and WriteBytes together turn a record into a file.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Scoring.h"
#include "core/TextFields.h"

namespace vorn::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
  // mkdtemp writes the final name into the string's own buffer.
  if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  Root = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Gives the owner full rights again, as a test may have taken them from the folder to provoke
  // errors; this covers the folder itself, not its contents.
  std::filesystem::permissions(Root, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(Root, ignored);
}

// A file that cannot be opened reads as empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RecordBytes(const TClientRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

TClientRecord FullRecord() {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.LastName, "M\xfcller");  // Windows-1252 u-umlaut
  WriteTextField(r.FirstName, "Anna");
  WriteTextField(r.MI, "K");
  WriteTextField(r.DOB, "04/12/1941");
  WriteTextField(r.ID, "A-1007");
  WriteTextField(r.Clinician, "Dr. Smith, Jones");
  WriteTextField(r.Comments, "Line one\r\nLine \"two\"");
  r.CHAE = 2;
  r.THAE = 3;
  r.DHAU = 1;
  r.HDU = 4;
  WriteTextField(r.RightEarMake, "Acme");
  WriteTextField(r.RightEarModel, "R100");
  r.RightEarHAType = 4;
  WriteTextField(r.LeftEarMake, "Acme");
  r.LeftEarHAType = 2;
  r.DirectMic = 1;
  r.Other = 1;
  WriteTextField(r.OtherText, "Bluetooth");
  // Seven letters twice and one more make 15 bytes, copied without a terminator. They must be in
  // place before ScoreRecord runs.
  std::memcpy(r.Responses, "ABCDEFGABCDEFGA", 15);
  InitItemTable();
  ScoreRecord(r);
  return r;
}

}  // namespace vorn::test
