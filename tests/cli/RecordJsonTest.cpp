// Dump and undump of the record: every byte through JSON and back, and every
// kind of wrong dump refused with the key that is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

using test::RecordBytes;

TClientRecord RandomRecord(std::mt19937& random) {
  TClientRecord r;
  // Writing through unsigned char reaches every byte of the record, including unused ones that no
  // text or number covers.
  auto* bytes = reinterpret_cast<unsigned char*>(&r);
  // Mostly zeros and letters, as real files are, so texts end inside their
  // fields and leave tails; now and then any byte at all.
  std::uniform_int_distribution<int> kind(0, 9), byte(0, 255), letter('A', 'Z');
  for (std::size_t i = 0; i < sizeof r; ++i) {
    int k = kind(random);
    // Of the ten equally likely kinds, 0 to 2 give a zero, 3 to 7 a letter and 8 or 9 any byte:
    // about 30, 50 and 20 percent.
    bytes[i] = static_cast<unsigned char>(k < 3 ? 0 : k < 8 ? letter(random) : byte(random));
  }
  return r;
}

TEST(RecordJsonTest, RandomRecordsComeBackByteForByte) {
  // The fixed seed makes each run produce the same records, so a failing round can be repeated.
  std::mt19937 random(20260101);
  for (int round = 0; round < 2000; ++round) {
    TClientRecord original = RandomRecord(random);
    if (round % 3 == 0) {
      // JSON has no number for either value, so their exact bits must travel separately. They are
      // set with memcpy because passing a NaN through a float may change its payload on some
      // machines.
      std::uint32_t nanWithPayload = 0x7fa01234, negativeInfinity = 0xff800000;
      std::memcpy(&original.ItemScores[round % ItemCount], &nanWithPayload, 4);
      std::memcpy(&original.Scores[round % ScoreBlockCount].Mean, &negativeInfinity, 4);
    }
    std::string json = RecordJson(original);
    TClientRecord back;
    // The target starts with a filler, so a byte that RecordFromJson forgets to set shows up
    // instead of happening to match a zero.
    std::memset(&back, 0x5a, sizeof back);
    std::optional<RecordJsonError> error = RecordFromJson(json, back);
    // The streamed text is evaluated only on failure, when error holds a value.
    ASSERT_FALSE(error) << error->Key << ": " << error->Message << "\n" << json;
    ASSERT_EQ(RecordBytes(back), RecordBytes(original)) << json;
  }
}

TEST(RecordJsonTest, TailsAndUnusedBytesAreInTheDump) {
  TClientRecord r = test::FullRecord();
  // The length is given because the text has zeros inside. The text ends at "Jo"; the tail starts
  // behind its zero: "nathan" is 6e617468616e, then come two zeros and 78 for the x. The dump
  // holds LastName twice, once as text and once as this tail.
  std::memcpy(r.LastName, "Jo\0nathan\0\0x", 12);  // a shortened name leaves its tail
  r.Padding527 = 0xab;
  r.Reserved[19] = 0x01;
  r.EndByte = 0xff;
  // A real that is not finite appears as null in its array, and its bits appear under
  // NonFiniteReals by its path, here ItemScores[3] with ff800000.
  r.ItemScores[3] = -INFINITY;
  std::string json = RecordJson(r);
  for (const char* expected :
       {"\"LastName\": \"Jo\"", "\"LastName\": \"6e617468616e000078\"", "\"Padding527\": \"ab\"",
        "\"Reserved\": \"0000000000000000000000000000000000000001\"", "\"EndByte\": \"ff\"",
        "\"ItemScores\": [1, 6, 3, null, ", "\"NonFiniteReals\": {\n    \"ItemScores[3]\": \"ff800000\"\n  }"})
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

// The dump of a full record with pieces of its text replaced.
std::string Edited(const std::string& from, const std::string& to, std::string json = "") {
  // An empty json means the dump of the full record. Passing the result of one Edited call to
  // another makes two edits, as the last case below does. Only the first match is replaced, which
  // is why the Mean and Total cases name Scores[0].
  if (json.empty()) json = RecordJson(test::FullRecord());
  std::size_t at = json.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? json : json.replace(at, from.size(), to);
}

TEST(RecordJsonTest, WrongDumpsNameTheKeyAndLeaveTheRecordAlone) {
  const struct {
    // Key is empty when the text is not valid JSON or is no object at all, and otherwise is the
    // path to the wrong value. Message need only be a part of the real one. The numbers sit just
    // past the limits: 2147483648 is one above the largest 32-bit integer, -2147483649 one below
    // the smallest, and 1e39 exceeds the largest float, about 3.4e38. In the last case 3f800000 is
    // the bit pattern of 1.0, a finite number that should have stood in the array itself.
    std::string Json, Key, Message;
  } cases[] = {
      {Edited("\"MI\": \"K\",", "\"MI\": \"K\""), "", "line 6, column 3, near \"MI\": expected ',' or '}'"},
      {Edited("\"CHAE\": 2", "\"CHAE\": 2,"), "", "expected a key in double quotes"},
      {"[1, 2]", "", "should be an object, not an array"},
      {Edited("\"CHAE\": 2", "\"CHAE\": \"2\""), "CHAE", "should be a number, not a string"},
      {Edited("\"CHAE\": 2", "\"CHAE\": 2.5"), "CHAE", "should be a whole number, not 2.5"},
      {Edited("\"THAE\": 3", "\"THAE\": 2147483648"), "THAE", "out of range for a 32-bit integer"},
      {Edited("\"HDU\": 4", "\"HDU\": -2147483649"), "HDU", "out of range for a 32-bit integer"},
      {Edited("\"Mean\": 3.4", "\"Mean\": 1e39"), "Scores[0].Mean", "out of range for a 32-bit real"},
      {Edited("\"Total\": 51", "\"Total\": true"), "Scores[0].Total", "should be a number, not true or false"},
      {Edited("\"LastName\": \"M\u00fcller\"", "\"LastName\": \"Abcdefghijklmnopqrs\""), "LastName",
       "is 19 bytes long, longer than its field of 18"},
      {Edited("\"MI\": \"K\"", "\"MI\": \"\u4e2d\""), "MI", "cannot store"},
      {Edited("\"MI\": \"K\"", "\"MI\": \"\\u0000\""), "MI", "zero character"},
      {Edited("\"FirstName\": \"\",", "\"FirstName\": \"0102030405060708090a0b0c0d0e\","), "TextTails.FirstName",
       "does not fit behind the text"},
      {Edited("\"ID\": \"\",", "\"ID\": \"0g\","), "TextTails.ID", "only hex digits"},
      {Edited("\"Reserved\": \"00", "\"Reserved\": \""), "Reserved", "should be 20 bytes, not 19"},
      {Edited("\"Responses\": \"ABCDEFGABCDEFGA\"", "\"Responses\": \"ABC\""), "Responses", "should be 15 bytes"},
      {Edited("\"DirectMic\": 1", "\"Directmic\": 1"), "Directmic", "is not a key"},
      {Edited("  \"DirectMic\": 1,\n", ""), "DirectMic", "is missing"},
      {Edited("\"ItemScores\": [1, ", "\"ItemScores\": ["), "ItemScores", "should hold 15 numbers"},
      {Edited("\"ItemScores\": [1, ", "\"ItemScores\": [null, "), "ItemScores[0]", "does not give its bits"},
      {Edited("\"NonFiniteReals\": {}", "\"NonFiniteReals\": {\"ItemScores[1]\": \"7fc00000\"}"),
       "NonFiniteReals.ItemScores[1]", "names no real that is null"},
      {Edited("\"NonFiniteReals\": {}", "\"NonFiniteReals\": {\"ItemScores[0]\": \"3f800000\"}",
              Edited("\"ItemScores\": [1, ", "\"ItemScores\": [null, ")),
       "NonFiniteReals.ItemScores[0]", "not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Json);
    TClientRecord record = test::FullRecord();
    std::string before = RecordBytes(record);
    std::optional<RecordJsonError> error = RecordFromJson(c.Json, record);
    // Stops here if the dump was accepted, since error is dereferenced below.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Key, c.Key);
    EXPECT_NE(error->Message.find(c.Message), std::string::npos) << error->Message;
    // A refused dump must not leave a half-filled record, even if the wrong key comes after many
    // good ones.
    EXPECT_EQ(RecordBytes(record), before);
  }
}

TEST(RecordJsonTest, TheJsonReaderIsStrict) {
  // Among the refused texts are a repeated key, a number with a leading zero, half of a surrogate
  // pair, a raw tab inside a string, a byte that is not UTF-8 and a second value behind the first.
  for (const char* bad : {"", "{", "{\"a\": 1, \"a\": 2}", "{\"a\": 01}", "{\"a\": 1.}", "{\"a\": .5}", "{\"a\": -}",
                          "{\"a\": \"\\x\"}", "{\"a\": \"\\ud800\"}", "{\"a\": \"\t\"}", "{\"a\": \"\xff\"}", "{} {}",
                          "{\"a\": nul}", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(std::holds_alternative<JsonError>(ParseJson(bad)));
  }
  auto parsed = ParseJson(" {\"s\": \"a\\u00e9\\ud83d\\ude00\\/\", \"n\": -1.5e+3, \"l\": [true, null]} ");
  ASSERT_TRUE(std::holds_alternative<JsonValue>(parsed));
  const JsonValue& value = std::get<JsonValue>(parsed);
  ASSERT_EQ(value.Members.size(), 3u);
  EXPECT_EQ(value.Members[0].Value.Text, "a\u00e9\U0001F600/");
  // A number is kept as it was written, not converted to -1500, so the reader of the record
  // decides whether it is whole and in range.
  EXPECT_EQ(value.Members[1].Value.Text, "-1.5e+3");
  EXPECT_EQ(value.Members[2].Value.Items.size(), 2u);
}

// A UTF-8 byte-order mark, as some editors write it, is passed over; a
// UTF-16 one is named.
TEST(RecordJsonTest, AByteOrderMarkIsPassedOverOrNamed) {
  EXPECT_TRUE(std::holds_alternative<JsonValue>(ParseJson("\xef\xbb\xbf{\"a\": 1}")));
  // Both strings spell "{}" behind their mark, low byte first and then high byte first. The length
  // of 6 is needed because a plain literal would end at its first zero.
  for (std::string utf16 : {std::string("\xff\xfe{\0}\0", 6), std::string("\xfe\xff\0{\0}", 6)}) {
    auto parsed = ParseJson(utf16);
    ASSERT_TRUE(std::holds_alternative<JsonError>(parsed));
    EXPECT_EQ(std::get<JsonError>(parsed).Message, "a UTF-16 byte-order mark: a dump is UTF-8 text");
  }
}

}  // namespace
}  // namespace vorn
