// The recovery copy's bytes, and the folder that holds one copy for each
// running copy of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/RecoveryCopy.h"
#include "core/TextFields.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::TempDir;

TEST(RecoveryCopyTest, CarriesTheRecordAndWhatWasKnownOfItsFile) {
  TRecoveryCopy copy;
  copy.Record = test::FullRecord();
  copy.FilePath = "/clinic/Brook\nSmith.VRN";  // any byte but zero may be in a name
  copy.ReadAsRecord = false;
  copy.OnDisk = TDiskState{26633, 1234567890123, std::string("%PDF\0\n", 6)};
  const std::string bytes = RecoveryCopyBytes(copy);
  EXPECT_EQ(bytes.substr(0, ClientRecordSize), RecordFileBytes(copy.Record)) << "the record comes first, as a file";

  std::optional<TRecoveryCopy> back = RecoveryCopyFromBytes(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordFileBytes(back->Record), RecordFileBytes(copy.Record));
  EXPECT_EQ(back->FilePath, copy.FilePath);
  EXPECT_FALSE(back->ReadAsRecord);
  EXPECT_EQ(back->OnDisk, copy.OnDisk);

  copy.OnDisk.reset();
  copy.FilePath.clear();
  copy.ReadAsRecord = true;
  back = RecoveryCopyFromBytes(RecoveryCopyBytes(copy));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->OnDisk);
  EXPECT_TRUE(back->ReadAsRecord);
}

// An earlier version's copy holds the path alone, and a damaged one holds
// nothing that can be trusted: neither is written over its file unasked.
TEST(RecoveryCopyTest, AnEarlierOrDamagedCopyAsksForANameOnSave) {
  const std::string record = RecordFileBytes(test::FullRecord());
  const struct {
    std::string After;
    std::string Path;
    bool AsRecord;
  } cases[] = {
      {"", "", true},
      {"/clinic/Brook.VRN", "/clinic/Brook.VRN", false},
      {std::string("\0VORN recovery 2\npath 99\n/clinic", 32), "", true},
  };
  for (const auto& c : cases) {
    const std::optional<TRecoveryCopy> copy = RecoveryCopyFromBytes(record + c.After);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FilePath, c.Path);
    EXPECT_EQ(copy->ReadAsRecord, c.AsRecord) << c.Path;
    EXPECT_FALSE(copy->OnDisk);
  }
  EXPECT_FALSE(RecoveryCopyFromBytes(record.substr(0, ClientRecordSize - 1)));
}

// One home folder, two workstations: each copy its own; a start takes only
// those whose writer has ended, and while it holds one no other start does.
TEST(RecoveryCopyTest, ACopyIsTakenOnlyOnceItsWriterHasEnded) {
  TempDir dir;
  const std::string folder = dir.File("home/.local/share/vorn");
  auto running = std::make_unique<TRecoveryFolder>(folder);
  TRecoveryFolder other(folder);
  EXPECT_NE(running->OwnCopyPath(), other.OwnCopyPath());
  running->Write("first");
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_TRUE(other.TakeLeftCopies().empty());

  const std::string left = running->OwnCopyPath();
  running.reset();  // ended with its copy kept
  EXPECT_TRUE(std::filesystem::exists(left));
  std::vector<TLeftRecoveryCopy> taken = other.TakeLeftCopies();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].Read(), "first");
  TRecoveryFolder third(folder);
  EXPECT_TRUE(third.TakeLeftCopies().empty()) << "held while it is offered";
  taken[0].Remove();
  taken.clear();
  EXPECT_TRUE(third.TakeLeftCopies().empty());
  EXPECT_FALSE(std::filesystem::exists(left));
}

}  // namespace
}  // namespace vorn
