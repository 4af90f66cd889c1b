// The item table of the questionnaire and the one routine that scores the
// answers of a record into its score blocks and item values.
#pragma once

#include <array>
#include <string>

#include "core/ClientRecord.h"

namespace vorn {

struct TItemInfo {
  std::string Subscale;  // "BS", "NF", "SC" or "PI"
  std::string Wording;   // the question as the patient reads it (UTF-8)
  bool Reversed = false;
};

extern std::array<TItemInfo, ItemCount> ItemTable;

// Item numbers (1-based) that the record's flags can leave out of scoring.
inline constexpr int TelephoneItem = 11;
inline constexpr int CostItem = 14;

void InitItemTable();

// Whether item n (1..15) is worded the other way round, so that its answer
// scores 8 less its letter's value.
bool IsReversedItem(int item);

// Scores ClientRecord from its answers and flags; ScoreRecord does the same
// for any record.
void ScoreClientRecord();
void ScoreRecord(TClientRecord& record);

// The seven answers of the scale, "A" to "G", as the patient reads them:
// the same words on the screen and in what vorn-cli exports.
inline constexpr int AnswerCount = 7;
inline constexpr const char* AnswerCaptions[AnswerCount] = {"Not at All",   "A Little", "Somewhat",    "Medium",
                                                            "Considerably", "Greatly",  "Tremendously"};

// The fifteen wordings, in item order (the data of assets/item-wordings.txt).
extern const char* const ItemWordings[ItemCount];

}  // namespace vorn
