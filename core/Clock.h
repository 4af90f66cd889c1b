// "Today" for the whole program, from one clock that tests can set, and the
// moment a command may be fixed to so that what it writes does not depend on
// when it runs (SOURCE_DATE_EPOCH, the reproducible-builds convention).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

struct CivilDate {
  int Year;
  int Month;  // 1..12
  int Day;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

// The fixed date if one is set, else the fixed moment's date in UTC, else the
// local calendar's date.
CivilDate Today();

// Fixes "today" to the given date; std::nullopt returns to the system clock.
void SetTodayForTesting(std::optional<CivilDate> date);

// Fixes "now" to a moment in seconds since 1970-01-01 00:00 UTC; documents
// are then dated with it. std::nullopt returns to the system clock.
void FixNow(std::optional<std::int64_t> secondsSinceEpoch);
std::optional<std::int64_t> FixedNow();

// The value of SOURCE_DATE_EPOCH: decimal digits alone, as the convention
// asks, and no later than the year 9999; anything else is std::nullopt.
std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text);

// A whole number written as the decimal digits alone, from 0 to `largest`:
// no blanks, no sign, nothing after it. The one rule for every number the
// user gives in an option or the environment.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t largest);

struct CivilTime {
  CivilDate Date;
  int Hour, Minute, Second;
};
CivilTime UtcTime(std::int64_t secondsSinceEpoch);

}  // namespace vorn
