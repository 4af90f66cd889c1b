#include "core/Norms.h"

namespace vorn {

// The global score and SC hold the cost item, so their norms differ when a
// record leaves it out.
TScoreNorm ScoreNorm(int column, std::int32_t omitCostItem) {
  const bool omitted = omitCostItem != 0;
  switch (column) {
    case 1:
      return omitted ? TScoreNorm{5.7f, 3.9f, 4.8f} : TScoreNorm{5.4f, 4.0f, 4.8f};
    case 2:
      return {6.1f, 3.8f, 4.9f};
    case 3:
      return omitted ? TScoreNorm{6.5f, 4.0f, 5.3f} : TScoreNorm{5.7f, 4.0f, 4.7f};
    case 4:
      return {5.0f, 2.3f, 3.6f};
    default:
      return {6.7f, 4.7f, 5.5f};
  }
}

}  // namespace vorn
