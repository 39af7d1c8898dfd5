// Local dates at pinned moments. Each suite runs in its own process with TZ
// set by CTest (see ../CMakeLists.txt); a suite skips itself in another zone.
#include "primitives/Date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The two moments lie 196 days of 86400 seconds apart, both at 12:00 UTC, so an expected local
// hour is 12 plus the zone's offset.
constexpr std::time_t july15Noon2024Utc = 1721044800;
constexpr std::time_t january1Noon2024Utc = 1704110400;

std::time_t pinnedClock() { return july15Noon2024Utc; }

bool inZone(const char* zone)
{
  const char* tz = std::getenv("TZ");
  return tz != nullptr && std::strcmp(tz, zone) == 0;
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body. The
// zone must be a string literal, because it is joined to the message.
#define REQUIRE_ZONE(zone)                                                                          \
  if (!inZone(zone))                                                                                \
  GTEST_SKIP() << "runs with TZ=" zone

// Hours and minutes are magnitudes and the sign travels apart: four hours west is false, 4, 0.
void expectOffset(const prim::DateTime& d, bool positive, prim::int64 hours, prim::int64 minutes, bool dst)
{
  EXPECT_EQ(d.offsetIsPositive, positive);
  EXPECT_EQ(d.offsetHours, hours);
  EXPECT_EQ(d.offsetMinutes, minutes);
  EXPECT_EQ(d.daylightSaving, dst);
}

TEST(NewYork, SummerIsFourHoursWestWithDaylightSaving)
{
  REQUIRE_ZONE("America/New_York");
  prim::DateTime::SetClock(pinnedClock);
  prim::DateTime d;
  d.Now();
  // The clock outlives this test, so it is restored before the checks.
  prim::DateTime::SetClock(nullptr);
  expectOffset(d, false, 4, 0, true);
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 7);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(d.hour, 8);
  EXPECT_EQ(d.minute, 0);
  EXPECT_EQ(d.weekday, 1); // a Monday
  // Days count from 0: the leap year's first six months have 182 days, and 14 more reach July 15.
  EXPECT_EQ(d.yearDay, 196);
}

TEST(NewYork, WinterIsFiveHoursWest)
{
  REQUIRE_ZONE("America/New_York");
  prim::DateTime d;
  d.At(january1Noon2024Utc);
  expectOffset(d, false, 5, 0, false);
  EXPECT_EQ(d.hour, 7);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.yearDay, 0);
}

TEST(Kolkata, FiveAndAHalfHoursEast)
{
  REQUIRE_ZONE("Asia/Kolkata");
  prim::DateTime d;
  d.At(july15Noon2024Utc);
  expectOffset(d, true, 5, 30, false);
  // 12:00 plus 5:30 gives 17:30.
  EXPECT_EQ(d.hour, 17);
  EXPECT_EQ(d.minute, 30);
}

TEST(Utc, NoOffset)
{
  REQUIRE_ZONE("UTC");
  prim::DateTime d;
  d.At(july15Noon2024Utc);
  // A zero offset counts as positive.
  expectOffset(d, true, 0, 0, false);
  EXPECT_EQ(d.hour, 12);

  // The same object is used again, so no July field may survive the second At().
  d.At(january1Noon2024Utc);
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.yearDay, 0);
  EXPECT_EQ(d.weekday, 1);
  EXPECT_EQ(d.second, 0);
}

TEST(Utc, NowReadsTheInjectedClockUntilItIsRestored)
{
  REQUIRE_ZONE("UTC");
  prim::DateTime::SetClock(pinnedClock);
  prim::DateTime d;
  EXPECT_EQ(d.Now().day, 15);
  EXPECT_EQ(d.Now().year, 2024);
  prim::DateTime::SetClock(nullptr);
  const std::time_t now = std::time(nullptr);
  d.Now();
  EXPECT_EQ(d.year, prim::DateTime().At(now).year);
  // The pinned clock says 2024, so a later year shows that Now() has gone back to real time.
  EXPECT_GE(d.year, 2025);
}
} // namespace
