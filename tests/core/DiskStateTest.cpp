// What a save compares with, and the mark another copy sees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/DiskState.h"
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

// A child process stands for another running copy: it marks the file and
// waits until it is ended.
pid_t HoldInAnotherProcess(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    TOpenFileMark mark;
    const char held = mark.Hold(path) ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  char held = 0;
  (void)!::read(ready[0], &held, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  return held == 'y' ? child : -1;
}

TEST(DiskStateTest, AnotherCopysMarkIsSeenOursIsNotAndADeadOneNeverBlocks) {
  TempDir dir;
  const std::string path = dir.File("p.VRN");
  WriteBytes(path, std::string(776, 'a'));

  TOpenFileMark ours;
  ASSERT_TRUE(ours.Hold(path));
  EXPECT_FALSE(ours.HeldElsewhere(path));

  const pid_t other = HoldInAnotherProcess(path);
  ASSERT_GT(other, 0);
  EXPECT_TRUE(ours.HeldElsewhere(path));
  TOpenFileMark none;
  EXPECT_TRUE(none.HeldElsewhere(path));

  ::kill(other, SIGKILL);  // ended as a crash or a power cut would end it
  ::waitpid(other, nullptr, 0);
  EXPECT_FALSE(ours.HeldElsewhere(path));
  EXPECT_TRUE(none.HeldElsewhere(path)) << "ours, seen from another mark";
  ours.Release();
  EXPECT_FALSE(none.HeldElsewhere(path));
  EXPECT_FALSE(none.HeldElsewhere(dir.File("missing.VRN")));
}

}  // namespace
}  // namespace vorn
