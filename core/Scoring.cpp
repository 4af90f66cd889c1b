/*
 * Turns the answer letters of a record into item values, subscale blocks and a global block.
 * ScoreRecord clears the old results, finds each item's block through its subscale code, and has
 * ScoreItem add the answer to that block and to the global one. The missing flag and the means
 * come last because they need the finished counts.
 */
#include "core/Scoring.h"

#include <cstring>

namespace vorn {

namespace {

struct ItemDefinition {
  const char* Subscale;
  bool Reversed;
};

constexpr ItemDefinition ItemDefinitions[ItemCount] = {{"BS", false}, {"NF", true},  {"BS", false}, {"PI", true},
                                                       {"BS", false}, {"BS", false}, {"NF", true},  {"PI", false},
                                                       {"BS", false}, {"BS", false}, {"NF", false}, {"SC", false},
                                                       {"PI", true},  {"SC", false}, {"SC", false}};

// The scoring loop compares the codes in this order; each maps to its block.
struct SubscaleSlot {
  const char* Code;
  int Block;
};
constexpr SubscaleSlot ComparisonOrder[] = {{"BS", BSBlock}, {"NF", NFBlock}, {"SC", SCBlock}, {"PI", PIBlock}};

// An item left out counts neither as answered nor as missing, so it does not touch the mean.
bool IsLeftOut(int item, int block, const TClientRecord& r) {
  return (item == TelephoneItem && block == NFBlock && r.HearsWell == 1) ||
         (item == CostItem && block == SCBlock && r.OmitCostItem == 1);
}

void ScoreItem(int item, int block, TClientRecord& r) {
  const int c = static_cast<signed char>(r.Responses[item - 1]);
  // The letters A to G become 1 to 7, or 7 to 1 when reversed: B (66) gives 2, reversed 6. A zero
  // byte gives -64 or 72, which the range check counts as missing.
  const int v = ItemTable[item - 1].Reversed ? 72 - c : c - 64;
  TScoreBlock& subscale = r.Scores[block];
  if (v < 1 || v > 7) {
    ++subscale.Missing;
    return;
  }
  r.ItemScores[item - 1] = static_cast<float>(v);
  subscale.Total += v;
  ++subscale.Count;
  r.Scores[GlobalBlock].Total += v;
  ++r.Scores[GlobalBlock].Count;
}

std::array<TItemInfo, ItemCount> MakeItemTable() {
  std::array<TItemInfo, ItemCount> table;
  for (int n = 0; n < ItemCount; ++n)
    table[n] = {ItemDefinitions[n].Subscale, ItemWordings[n], ItemDefinitions[n].Reversed};
  return table;
}

}  // namespace

// Filled before main runs (the wordings are constant data, ready before any
// initialiser), so nothing can ever score against an empty table.
std::array<TItemInfo, ItemCount> ItemTable = MakeItemTable();

bool IsReversedItem(int item) {
  return item >= 1 && item <= ItemCount && ItemDefinitions[item - 1].Reversed;
}

void InitItemTable() {
  ItemTable = MakeItemTable();
}

void ScoreRecord(TClientRecord& r) {
  // ScoreItem only adds, so without this a second scoring would double the totals.
  std::memset(r.Scores, 0, sizeof r.Scores);
  std::memset(r.ItemScores, 0, sizeof r.ItemScores);
  for (int item = 1; item <= ItemCount; ++item) {
    for (const SubscaleSlot& slot : ComparisonOrder) {
      if (ItemTable[item - 1].Subscale != slot.Code) continue;
      if (!IsLeftOut(item, slot.Block, r)) ScoreItem(item, slot.Block, r);
    }
  }
  // The global block gets a flag of 1 here, not the number of missing answers.
  for (int block = BSBlock; block <= PIBlock; ++block)
    if (r.Scores[block].Missing > 0) r.Scores[GlobalBlock].Missing = 1;
  // The mean is over the answers given: 2, 6 and 7 with one missing give 15 / 3 = 5. A block
  // without answers gets 0 instead of a division by zero.
  for (TScoreBlock& block : r.Scores)
    block.Mean = block.Count == 0 ? 0.0f : static_cast<float>(static_cast<double>(block.Total) / block.Count);
}

void ScoreClientRecord() {
  ScoreRecord(ClientRecord);
}

}  // namespace vorn
