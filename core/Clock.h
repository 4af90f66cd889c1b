// "Today" for the whole program, from one clock that tests can set.
#pragma once

#include <optional>

namespace vorn {

struct CivilDate {
  int Year;
  int Month;  // 1..12
  int Day;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

CivilDate Today();

// Fixes "today" to the given date; std::nullopt returns to the system clock.
void SetTodayForTesting(std::optional<CivilDate> date);

}  // namespace vorn
