// Saving must never destroy the old patient file: every failure here leaves
// it intact byte for byte and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/ClientRecord.h"
#include "core/FileError.h"
#include "core/TextFields.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteLimit.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Counts the direct entries of the folder, subfolders as one each; the empty braces make the end
// iterator.
std::size_t FilesIn(const std::string& folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

TEST(FileWriteFaultTest, FailedWriteLeavesTheOldFileIntact) {
  TempDir dir;
  std::string path = dir.File("patient.VRN");
  std::string old = "old patient bytes";
  WriteBytes(path, old);
  NewClientRecord();
  WriteTextField(ClientRecord.LastName, "New");
  {
    // 100 is less than the 776 bytes of a record, so the write cannot complete. The inner block
    // ends the limit before the checks below read the folder.
    test::WriteLimit limit(100);
    EXPECT_THROW(WriteClientFile(path), EFileError);
  }
  EXPECT_EQ(ReadBytes(path), old);
  // One entry means that only patient.VRN is there and no temporary file stayed behind.
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(FileWriteFaultTest, UnwritableTargetsAreReportedWithTheirPath) {
  TempDir dir;
  WriteBytes(dir.File("plainfile"), "x");
  std::filesystem::create_directory(dir.File("folder"));
  // Three ways to fail: the parent is a plain file, the parent does not exist, and the target
  // itself is a folder.
  for (const std::string& path : {dir.File("plainfile/p.VRN"), dir.File("gone/p.VRN"), dir.File("folder")}) {
    SCOPED_TRACE(path);
    try {
      WriteClientFile(path);
      ADD_FAILURE() << "no error";
    } catch (const EFileError& error) {
      EXPECT_EQ(error.Path, path);
      EXPECT_FALSE(error.Reason.empty());
    }
  }
  // Still just plainfile and folder: the failed saves created neither "gone" nor a temporary file.
  EXPECT_EQ(FilesIn(dir.Path()), 2u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
}

TEST(FileWriteFaultTest, SaveKeepsPermissionsAndWritesThroughLinks) {
  TempDir dir;
  std::string real = dir.File("real.VRN");
  std::string link = dir.File("link.VRN");
  WriteBytes(real, "old");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_symlink(real, link);
  NewClientRecord();
  WriteClientFile(link);
  // A save that put its new file at the link's own name would turn the link into a regular file
  // and leave real.VRN old.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real).size(), 776u);
  struct stat info {};
  ::stat(real.c_str(), &info);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions set above.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace vorn
