#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "tests/support/TempDir.h"

namespace vorn {
namespace {

// The blocks in the order of the record, for the failure messages.
const char* ScoreBlockName(int block) {
  static constexpr const char* Names[ScoreBlockCount] = {"global", "BS", "SC", "NF", "PI"};
  return Names[block];
}

struct Expected {
  int Count, Missing, Total;
  float Mean;
};

struct ScoringCase {
  const char* Name;
  const char* Responses;  // 15 bytes
  int OmitCostItem;
  int HearsWell;
  Expected Blocks[ScoreBlockCount];  // global, BS, SC, NF, PI
};

void PrintTo(const ScoringCase& c, std::ostream* out) {
  *out << c.Name;
}

class ScoringTableTest : public ::testing::TestWithParam<ScoringCase> {};

TEST_P(ScoringTableTest, ScoresEveryBlock) {
  const ScoringCase& c = GetParam();
  InitItemTable();
  NewClientRecord();
  std::memcpy(ClientRecord.Responses, c.Responses, 15);
  ClientRecord.OmitCostItem = c.OmitCostItem;
  ClientRecord.HearsWell = c.HearsWell;
  ScoreClientRecord();
  for (int b = 0; b < ScoreBlockCount; ++b) {
    SCOPED_TRACE(ScoreBlockName(b));
    const TScoreBlock& got = ClientRecord.Scores[b];
    EXPECT_EQ(got.Count, c.Blocks[b].Count);
    EXPECT_EQ(got.Missing, c.Blocks[b].Missing);
    EXPECT_EQ(got.Total, c.Blocks[b].Total);
    EXPECT_EQ(got.Mean, c.Blocks[b].Mean);  // exact float32, not near
  }
}

// Items by subscale: BS 1 3 5 6 9 10; NF 2 7 11 (2, 7 reversed); SC 12 14 15; PI 4 8 13 (4, 13 reversed).
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoringTableTest,
    ::testing::Values(
        ScoringCase{"AllD",
                    "DDDDDDDDDDDDDDD",
                    0,
                    0,
                    {{15, 0, 60, 4}, {6, 0, 24, 4}, {3, 0, 12, 4}, {3, 0, 12, 4}, {3, 0, 12, 4}}},
        ScoringCase{"AllBlank",
                    "               ",
                    0,
                    0,
                    {{0, 1, 0, 0}, {0, 6, 0, 0}, {0, 3, 0, 0}, {0, 3, 0, 0}, {0, 3, 0, 0}}},
        ScoringCase{"BlankBothFlags",
                    "               ",
                    1,
                    1,
                    {{0, 1, 0, 0}, {0, 6, 0, 0}, {0, 2, 0, 0}, {0, 2, 0, 0}, {0, 3, 0, 0}}},
        // Item 14 "G" is ignored under OmitCostItem: SC counts items 12 and 15 only.
        ScoringCase{"OmitCost",
                    "DDDDDDDDDDDDDGD",
                    1,
                    0,
                    {{14, 0, 56, 4}, {6, 0, 24, 4}, {2, 0, 8, 4}, {3, 0, 12, 4}, {3, 0, 12, 4}}},
        // OmitCostItem 2 is not 1: item 14 ("G" = 7) is still asked and counts.
        ScoringCase{"OmitCostTwo",
                    "DDDDDDDDDDDDDGD",
                    2,
                    0,
                    {{15, 0, 63, 4.2f}, {6, 0, 24, 4}, {3, 0, 15, 5}, {3, 0, 12, 4}, {3, 0, 12, 4}}},
        // One missing answer anywhere marks the global score as missing.
        ScoringCase{"OneMissing",
                    "DDDDDDDDDDDDDD ",
                    0,
                    0,
                    {{14, 1, 56, 4}, {6, 0, 24, 4}, {2, 1, 8, 4}, {3, 0, 12, 4}, {3, 0, 12, 4}}},
        // HearsWell 2 is not 1: item 11 ("G" = 7) still counts.
        ScoringCase{"HearsWellTwo",
                    "DDDDDDDDDDGDDDD",
                    0,
                    2,
                    {{15, 0, 63, 4.2f}, {6, 0, 24, 4}, {3, 0, 12, 4}, {3, 0, 15, 5}, {3, 0, 12, 4}}},
        ScoringCase{"HearsWellOne",
                    "DDDDDDDDDDGDDDD",
                    0,
                    1,
                    {{14, 0, 56, 4}, {6, 0, 24, 4}, {3, 0, 12, 4}, {2, 0, 8, 4}, {3, 0, 12, 4}}},
        // BS values 1,2,2,2,2,2 make 11/6; lower case and "N" count as missing.
        ScoringCase{"ElevenSixths",
                    "AdBNBBDdBBDDDDD",
                    0,
                    0,
                    {{12, 1, 35, 35.0f / 12.0f}, {6, 0, 11, 1.8333334f}, {3, 0, 12, 4}, {2, 1, 8, 4}, {1, 2, 4, 4}}},
        ScoringCase{"ZeroBytes",
                    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                    0,
                    0,
                    {{0, 1, 0, 0}, {0, 6, 0, 0}, {0, 3, 0, 0}, {0, 3, 0, 0}, {0, 3, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScoringTest, ReversedItemsRunTheOtherWay) {
  InitItemTable();
  NewClientRecord();
  std::memcpy(ClientRecord.Responses, "AAAGAAAAAAAAGAA", 15);
  ScoreClientRecord();
  EXPECT_EQ(ClientRecord.ItemScores[0], 1.0f);   // item 1 "A"
  EXPECT_EQ(ClientRecord.ItemScores[1], 7.0f);   // item 2 "A", reversed
  EXPECT_EQ(ClientRecord.ItemScores[3], 1.0f);   // item 4 "G", reversed
  EXPECT_EQ(ClientRecord.ItemScores[12], 1.0f);  // item 13 "G", reversed
}

TEST(ScoringTest, LeftOutAndMissingItemsScoreZero) {
  InitItemTable();
  NewClientRecord();
  std::memcpy(ClientRecord.Responses, "GGGGGGGGGG GGGG", 15);
  ClientRecord.OmitCostItem = 1;
  ScoreClientRecord();
  EXPECT_EQ(ClientRecord.ItemScores[10], 0.0f);
  EXPECT_EQ(ClientRecord.ItemScores[13], 0.0f);
  EXPECT_EQ(ClientRecord.ItemScores[14], 7.0f);
}

TEST(ScoringTest, ScoringTwiceGivesIdenticalBytesAndClearsOldResults) {
  InitItemTable();
  TClientRecord r = test::FullRecord();
  std::memset(r.ItemScores, 0x7F, sizeof r.ItemScores);  // stale garbage
  r.Scores[0].Missing = 99;
  ScoreRecord(r);
  std::string once = test::RecordBytes(r);
  ScoreRecord(r);
  EXPECT_EQ(test::RecordBytes(r), once);
  EXPECT_EQ(r.Scores[0].Missing, 0);
}

// Each item alone answered "A" ("Not at All"): it counts in its own subscale
// and the global score only, and a reversed item scores 7, the others 1. The
// response pattern marks the same items as reversed.
TEST(ScoringTest, EachItemScoresInItsSubscaleAndReversedItemsScoreTheOtherWay) {
  const struct {
    int Block;
    bool Reversed;
  } items[ItemCount] = {{BSBlock, false}, {NFBlock, true},  {BSBlock, false}, {PIBlock, true},  {BSBlock, false},
                        {BSBlock, false}, {NFBlock, true},  {PIBlock, false}, {BSBlock, false}, {BSBlock, false},
                        {NFBlock, false}, {SCBlock, false}, {PIBlock, true},  {SCBlock, false}, {SCBlock, false}};
  InitItemTable();
  for (int n = 1; n <= ItemCount; ++n) {
    SCOPED_TRACE("item " + std::to_string(n));
    TClientRecord r;
    std::memset(&r, 0, sizeof r);
    std::memset(r.Responses, ' ', ItemCount);
    r.Responses[n - 1] = 'A';
    ScoreRecord(r);
    const float expected = items[n - 1].Reversed ? 7.0f : 1.0f;
    EXPECT_EQ(r.ItemScores[n - 1], expected);
    for (int b = 0; b < ScoreBlockCount; ++b) {
      const bool counted = b == GlobalBlock || b == items[n - 1].Block;
      EXPECT_EQ(r.Scores[b].Count, counted ? 1 : 0) << ScoreBlockName(b);
      EXPECT_EQ(r.Scores[b].Mean, counted ? expected : 0.0f) << ScoreBlockName(b);
    }
    EXPECT_EQ(IsReversedItem(n), items[n - 1].Reversed);
  }
}

}  // namespace
}  // namespace vorn
