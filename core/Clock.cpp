/*
 * Tells the rest of the program what day and moment it is. Two file-level overrides stand ahead of
 * the system clock: Today tries the fixed date, then the fixed moment through UtcTime, then local
 * time. ParseSourceDateEpoch turns text into such a moment, and FixNow stores it.
 */
#include "core/Clock.h"

#include <ctime>

namespace vorn {
namespace {
std::optional<CivilDate> FixedToday;
std::optional<std::int64_t> FixedMoment;

// 9999-12-31 23:59:59 UTC: a date the report can print in four digits.
constexpr std::int64_t LatestEpoch = 253402300799;

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm), so that
// no time zone or C library limit comes into it.
CivilDate CivilFromDays(std::int64_t days) {
  // Counts from 1 March of year 0, so that a leap day ends its year. Day 0 becomes 719468: era 4,
  // year of era 369, day of year 306, month index 10, which gives 1 January 1970.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}
}  // namespace

CivilDate Today() {
  if (FixedToday) return *FixedToday;
  if (FixedMoment) return UtcTime(*FixedMoment).Date;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetTodayForTesting(std::optional<CivilDate> date) {
  FixedToday = date;
}

void FixNow(std::optional<std::int64_t> secondsSinceEpoch) {
  FixedMoment = secondsSinceEpoch;
}

std::optional<std::int64_t> FixedNow() {
  return FixedMoment;
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t largest) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked at each digit, so value stays small before the next multiplication; `largest` must
    // therefore leave room for ten times itself.
    if (value > largest) return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text) {
  return ParseWholeNumber(text, LatestEpoch);
}

CivilTime UtcTime(std::int64_t secondsSinceEpoch) {
  // Expects a moment not before 1970, since division rounds toward zero. 90061 gives day 1 and
  // second 3661, so 01:01:01.
  const std::int64_t days = secondsSinceEpoch / 86400;
  const int second = static_cast<int>(secondsSinceEpoch % 86400);
  return {CivilFromDays(days), second / 3600, second / 60 % 60, second % 60};
}

}  // namespace vorn
