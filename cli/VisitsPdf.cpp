#include "cli/VisitsPdf.h"

namespace vorn {

int RunVisitsPdf(const VisitsPdfOptions&, std::FILE* err) {
  std::fputs("vorn-cli visits: --pdf is not built yet\n", err);
  return 1;
}

}  // namespace vorn
