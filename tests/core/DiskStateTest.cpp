// What a save compares with, and the mark another copy sees.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DiskState.h"
#include "core/FileError.h"
#include "tests/support/MarkInAnotherProcess.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(DiskStateTest, AChangeIsOtherBytesOrNoFileNotANewTimeAlone) {
  TempDir dir;
  const std::string path = dir.File("p.VRN");
  WriteBytes(path, std::string(776, 'a'));
  const TDiskState read = *ReadDiskState(path);

  EXPECT_FALSE(ChangedOnDisk(read, ReadDiskState(path)));
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
  EXPECT_FALSE(ChangedOnDisk(read, ReadDiskState(path))) << "the same bytes, saved again elsewhere";

  WriteBytes(path, std::string(775, 'a') + 'b');
  EXPECT_TRUE(ChangedOnDisk(read, ReadDiskState(path))) << "one byte of the same size";
  WriteBytes(path, std::string(777, 'a'));
  EXPECT_TRUE(ChangedOnDisk(read, ReadDiskState(path)));
  std::filesystem::remove(path);
  EXPECT_TRUE(ChangedOnDisk(read, ReadDiskState(path)));
}

TEST(DiskStateTest, AnotherCopysMarkIsSeenOursIsNotAndADeadOneNeverBlocks) {
  TempDir dir;
  const std::string path = dir.File("p.VRN");
  WriteBytes(path, std::string(776, 'a'));

  TOpenFileMark ours;
  ASSERT_TRUE(ours.Hold(path));
  EXPECT_FALSE(ours.HeldElsewhere(path));

  test::MarkInAnotherProcess other(path);
  ASSERT_TRUE(other.Holds);
  EXPECT_TRUE(ours.HeldElsewhere(path));
  TOpenFileMark none;
  EXPECT_TRUE(none.HeldElsewhere(path));

  other.End();
  EXPECT_FALSE(ours.HeldElsewhere(path));
  EXPECT_TRUE(none.HeldElsewhere(path)) << "ours, seen from another mark";
  ours.Release();
  EXPECT_FALSE(none.HeldElsewhere(path));
  EXPECT_FALSE(none.HeldElsewhere(dir.File("missing.VRN")));
}

// Reading a file for the window: its bytes and the mark come from one open,
// and the mark is on the file that was read, whatever is at its name later;
// a file that cannot be read leaves the mark where it was.
TEST(DiskStateTest, ReadAndMarkTakesStateAndMarkFromOneOpen) {
  TempDir dir;
  const std::string path = dir.File("p.VRN"), other = dir.File("q.VRN");
  WriteBytes(path, std::string(776, 'a'));
  WriteBytes(other, std::string(776, 'b'));
  TOpenFileMark mark, probe;
  const TDiskState read = ReadAndMark(path, mark);
  EXPECT_EQ(read.Size, 776u);
  EXPECT_EQ(read.Bytes, std::string(776, 'a'));
  EXPECT_TRUE(probe.HeldElsewhere(path));
  EXPECT_EQ(mark.MarkedFileNamed(), true);

  EXPECT_THROW(ReadAndMark(dir.File("none.VRN"), mark), EFileError);
  EXPECT_TRUE(mark.IsOn(path));

  std::filesystem::rename(other, path);  // another copy's save puts a new file there
  EXPECT_FALSE(mark.IsOn(path));
  EXPECT_EQ(mark.MarkedFileNamed(), false);
  EXPECT_TRUE(mark.Hold(path));
  EXPECT_TRUE(mark.IsOn(path));
}

}  // namespace
}  // namespace vorn
