// The published norms of the five scores: the band of the 20th to 80th
// percentile and the mean, as the score chart draws them and the audit counts
// against them.
#pragma once

#include <cstdint>

namespace vorn {

struct TScoreNorm {
  float Upper;  // 80th percentile
  float Lower;  // 20th percentile
  float Mean;
};

// The norm of column n (1..5: the global score, then BS, SC, NF and PI, the
// order of the score blocks) under a record's omit-cost setting.
TScoreNorm ScoreNorm(int column, std::int32_t omitCostItem);

}  // namespace vorn
