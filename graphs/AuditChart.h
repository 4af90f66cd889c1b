// The page of a clinic's outcome audit: per score, how the patients' latest
// means spread over the 1 to 7 scale against the shaded norm band, and the
// audit's table under it. Counts and numbers only, as the audit holds them.
#pragma once

#include <string>

#include "core/Audit.h"
#include "platform/Canvas.h"

namespace vorn {

// The whole page on a paper surface; `printed` is the date it says it was
// printed on.
void DrawAuditPage(const TSurface& paper, const TAudit& audit, const std::string& printed);

// One score's column of the chart: the norm bands its patients were counted
// against, each with the means counted against it. Two where a cost-dependent
// score holds records with the cost item in and records with it left out.
struct TAuditBandGroup {
  TScoreNorm Norm;
  bool CostLeftOut = false;
  std::vector<float> Means;
};
std::vector<TAuditBandGroup> AuditBandGroups(const TAuditScore& score, int column);

}  // namespace vorn
