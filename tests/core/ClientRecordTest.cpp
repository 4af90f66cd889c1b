/*
 * Checks how a client record is laid out in memory and carried to and from its 776-byte file.
 * Several tests work through the shared ClientRecord: NewClientRecord resets it, ReadRecordFile
 * fills it when given it, and WriteClientFile writes it out without being passed a record. A test
 * that reads or writes it therefore has to set it up first. The fixture pins today's date around
 * each test and supplies a temporary folder for the files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "core/ClientRecord.h"
#include "core/Clock.h"
#include "core/FileError.h"
#include "core/TextFields.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::ReadBytes;
using test::RecordBytes;
using test::TempDir;
using test::WriteBytes;

class ClientRecordTest : public ::testing::Test {
 protected:
  // A new record carries today's date as text, so the byte comparison below needs a fixed day.
  void SetUp() override { SetTodayForTesting(CivilDate{2026, 3, 7}); }
  // The pinned date lives outside the fixture, so it is withdrawn here and does not carry over
  // into later tests.
  void TearDown() override { SetTodayForTesting(std::nullopt); }
  TempDir Dir;
};

TEST_F(ClientRecordTest, NewRecordWrittenAtOnceHasTheDocumentedBytes) {
  NewClientRecord();
  std::string path = Dir.File("new.VRN");
  WriteClientFile(path);
  std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 776u);
  // Starting from zeros makes the comparison cover the whole file: a byte not set below must be
  // zero.
  std::string expected(776, '\0');
  expected.replace(0, 2, "QT");
  expected.replace(105, 10, "03/07/2026");
  expected[528] = 1;
  expected.replace(620, 15, std::string(15, ' '));
  EXPECT_EQ(bytes, expected);
}

TEST_F(ClientRecordTest, TextFieldsStopAtTheirWidth) {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.FirstName, "Keep");
  WriteTextField(r.LastName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // longer than 17
  EXPECT_EQ(ReadTextField(r.LastName), "ABCDEFGHIJKLMNOPQ");
  // LastName has 18 bytes: the 26 letters are cut to A to Q in bytes 0 to 16, and the last byte
  // stays free for the zero.
  EXPECT_EQ(r.LastName[17], '\0');
  EXPECT_EQ(ReadTextField(r.FirstName), "Keep");

  // A field with no zero reads as all its bytes and does not run into the next.
  std::memset(r.LastName, 'X', sizeof r.LastName);
  EXPECT_EQ(ReadTextField(r.LastName), std::string(18, 'X'));
}

TEST_F(ClientRecordTest, ShorterTextLeavesTheOldTailBehindTheZero) {
  TClientRecord r;
  NewRecord(r);
  WriteTextField(r.LastName, "Longername");
  WriteTextField(r.LastName, "Li");
  EXPECT_EQ(ReadTextField(r.LastName), "Li");
  // "Li" and its zero take bytes 0 to 2 of "Longername", so byte 3 onwards still holds "gername".
  EXPECT_EQ(std::string(r.LastName + 3, 7), "gername");
}

TEST_F(ClientRecordTest, WellFormedFileRoundTripsByteForByte) {
  // Tails behind zeros, Reserved, padding and the end byte must all survive.
  TClientRecord r = test::FullRecord();
  WriteTextField(r.LastName, "Short");
  // The zero after "Short" is at byte 5, so byte 10 is in the tail that text reads ignore but a
  // byte-exact copy must keep.
  r.LastName[10] = 'Z';
  // Gives 1, 8, 15 up to 134: all different and none zero, so a cleared or shifted byte would
  // show.
  for (int i = 0; i < 20; ++i) r.Reserved[i] = static_cast<std::uint8_t>(i * 7 + 1);
  r.Padding495 = 0xAB;
  r.Padding527 = 0xCD;
  std::string original = RecordBytes(r);
  std::string path = Dir.File("patient.VRN");
  WriteBytes(path, original);

  EXPECT_EQ(ReadRecordFile(path, ClientRecord), 776u);
  std::string copy = Dir.File("copy.VRN");
  WriteClientFile(copy);
  EXPECT_EQ(ReadBytes(copy), original);
}

TEST_F(ClientRecordTest, ReadTakesTheFirst776BytesOrWhatThereIs) {
  struct Case {
    const char* Name;
    std::size_t Length;
    std::size_t ExpectedCount;
  };
  // With 100 bytes in the file, record bytes 0 to 99 become 'x' and 100 to 775 keep what
  // NewClientRecord put there. With 2000, the last 1224 bytes are left out. An empty file is no
  // error and changes nothing.
  for (Case c : {Case{"longer", 2000, 776}, Case{"shorter", 100, 100}, Case{"empty", 0, 0}}) {
    SCOPED_TRACE(c.Name);
    NewClientRecord();
    std::string before = RecordBytes(ClientRecord);
    std::string bytes(c.Length, 'x');
    std::string path = Dir.File(c.Name);
    WriteBytes(path, bytes);
    EXPECT_EQ(ReadRecordFile(path, ClientRecord), c.ExpectedCount);
    std::string after = RecordBytes(ClientRecord);
    EXPECT_EQ(after.substr(0, c.ExpectedCount), std::string(c.ExpectedCount, 'x'));
    EXPECT_EQ(after.substr(c.ExpectedCount), before.substr(c.ExpectedCount));
  }
}

TEST_F(ClientRecordTest, FileWithoutTheMarkReadsLikeAnyOther) {
  TClientRecord r = test::FullRecord();
  std::memcpy(r.FileMark, "ZZ", 2);
  std::string path = Dir.File("nomark.VRN");
  WriteBytes(path, RecordBytes(r));
  EXPECT_EQ(ReadRecordFile(path, ClientRecord), 776u);
  EXPECT_EQ(RecordBytes(ClientRecord), RecordBytes(r));
}

TEST_F(ClientRecordTest, ReadFailuresNameTheFileAndLeaveTheRecord) {
  std::string fifo = Dir.File("fifo");
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a read that
  // simply opened the path could hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Path;
    const char* Reason;
  };
  for (const Case& c : {Case{Dir.File("missing.VRN"), "No such file"}, Case{Dir.Path(), "Is a directory"},
                        Case{fifo, "Not a regular file"}}) {
    SCOPED_TRACE(c.Path);
    NewClientRecord();
    std::string before = RecordBytes(ClientRecord);
    try {
      ReadRecordFile(c.Path, ClientRecord);
      // Reached only if the read returns without throwing.
      ADD_FAILURE() << "no error";
    } catch (const EFileError& error) {
      EXPECT_EQ(error.Path, c.Path);
      EXPECT_NE(error.Reason.find(c.Reason), std::string::npos) << error.Reason;
      EXPECT_NE(std::string(error.what()).find(c.Path), std::string::npos);
    }
    EXPECT_EQ(RecordBytes(ClientRecord), before);
  }
}

TEST_F(ClientRecordTest, RelativePathsAreReportedInFull) {
  EXPECT_EQ(FullPathForMessage("/a/b.VRN"), "/a/b.VRN");
  std::string full = FullPathForMessage("b.VRN");
  EXPECT_EQ(full.front(), '/');
  // The current folder differs from run to run, so only the leading slash and the last six
  // characters are checked.
  EXPECT_EQ(full.substr(full.size() - 6), "/b.VRN");
}

}  // namespace
}  // namespace vorn
