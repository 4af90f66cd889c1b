#include "core/Clock.h"

#include <ctime>

namespace vorn {
namespace {
std::optional<CivilDate> FixedToday;
}

CivilDate Today() {
  if (FixedToday) return *FixedToday;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetTodayForTesting(std::optional<CivilDate> date) {
  FixedToday = date;
}

}  // namespace vorn
