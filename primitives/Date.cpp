/*
 * Splits a moment into local calendar fields: Now calls the current clock, kept in an atomic that
 * SetClock swaps, and passes the result to At.
 */
#include "primitives/Date.h"

#include <atomic>

namespace prim
{
namespace
{
std::time_t systemClock() { return std::time(nullptr); }
std::atomic<DateTime::Clock> currentClock{systemClock};
} // namespace

void DateTime::SetClock(Clock clock) { currentClock.store(clock ? clock : systemClock); }

DateTime& DateTime::Now() { return At(currentClock.load()()); }

DateTime& DateTime::At(std::time_t moment)
{
  *this = DateTime();
  std::tm local{};
  // On failure the defaults set above remain, so month and day are 0.
  if (::localtime_r(&moment, &local) == nullptr)
    return *this;

  // tm_gmtoff is the whole offset east of UTC, daylight saving included.
  const int64 east = int64(local.tm_gmtoff) / 60;
  // Sign and magnitude are split: -12600 seconds gives east -210, hence false, 3 hours, 30
  // minutes.
  offsetIsPositive = east >= 0;
  offsetHours = (east < 0 ? -east : east) / 60;
  offsetMinutes = (east < 0 ? -east : east) % 60;
  daylightSaving = local.tm_isdst > 0;

  year = int64(local.tm_year) + 1900;
  month = int64(local.tm_mon) + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  weekday = local.tm_wday;
  yearDay = local.tm_yday;
  return *this;
}
} // namespace prim
