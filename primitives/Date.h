#pragma once
// prim::DateTime: one moment as local calendar fields with the local time's
// offset from UTC (sign, hours, minutes), as PDF dates and XMP metadata need
// it. The moment comes from a clock that tests can replace.
#include "primitives/Types.h"

#include <ctime>

namespace prim
{
struct DateTime
{
  int64 year = 0;          // four digits
  int64 month = 0;         // 1 to 12
  int64 day = 0;           // 1 to 31
  int64 hour = 0;          // 0 to 23
  int64 minute = 0;        // 0 to 59
  int64 second = 0;        // 0 to 60
  int32 weekday = 0;       // 0 Sunday to 6 Saturday
  int64 yearDay = 0;       // 1 January is 0
  bool daylightSaving = false;
  bool offsetIsPositive = true; // east of Greenwich or zero: written with "+"
  int64 offsetHours = 0;        // magnitude of the offset, never negative
  int64 offsetMinutes = 0;      // 0 to 59

  // Fills every field from the clock's current moment.
  DateTime& Now();
  // Fills every field from the given moment (seconds since the epoch) in the
  // local time zone.
  DateTime& At(std::time_t moment);

  using Clock = std::time_t (*)();
  // Replaces the clock that Now reads (null restores the system clock).
  static void SetClock(Clock clock);
};
} // namespace prim
