// Tests of the day-count date type and its local-time conversions.
#include "foundation/base/date_time.h"

#include "tests/support/fixed_zone.h"

#include <gtest/gtest.h>

#include <ctime>

namespace qs {
namespace {

using DateTimeTest = test::FixedZoneTest;

TEST_F(DateTimeTest, KnownDayCounts) {
  struct Case {
    TDateParts parts;
    TDateTime value;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
      {{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
      {{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
      {{2003, 6, 10, 9, 41, 1, 0}, 37782.0 + (9 * 3600 + 41 * 60 + 1) / 86400.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EncodeDateTime(c.parts), c.value, 1e-9) << c.parts.Year;
    const TDateParts back = DecodeDateTime(c.value);
    EXPECT_EQ(back.Year, c.parts.Year);
    EXPECT_EQ(back.Month, c.parts.Month);
    EXPECT_EQ(back.Day, c.parts.Day);
    EXPECT_EQ(back.Hour, c.parts.Hour);
    EXPECT_EQ(back.Minute, c.parts.Minute);
    EXPECT_EQ(back.Second, c.parts.Second);
  }
}

TEST_F(DateTimeTest, DecodeRoundsToTheMillisecondAcrossMidnight) {
  // 23:59:59.9996 rounds up to the next day rather than to an hour of 24.
  const TDateParts p = DecodeDateTime(EncodeDate(2024, 12, 31) + 0.9999999999);
  EXPECT_EQ(p.Year, 2025);
  EXPECT_EQ(p.Month, 1);
  EXPECT_EQ(p.Day, 1);
  EXPECT_EQ(p.Hour, 0);
}

TEST_F(DateTimeTest, ValidatesCalendarDates) {
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_FALSE(IsValidDate(2023, 13, 1));
  EXPECT_FALSE(IsValidDate(2023, 4, 31));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 11)), 6); // a Friday
  EXPECT_EQ(DayOfWeek(0.0), 7);                      // 1899-12-30 was a Saturday
}

TEST_F(DateTimeTest, LocalConversionsFollowSummerTime) {
  // 2024-01-15 12:00 UTC is 13:00 in Berlin (winter); 2024-07-15 12:00 UTC is 14:00 (summer).
  const TDateTime winterUtc = EncodeDateTime({2024, 1, 15, 12, 0, 0, 0});
  const TDateTime summerUtc = EncodeDateTime({2024, 7, 15, 12, 0, 0, 0});
  EXPECT_NEAR(UtcToLocal(winterUtc) - winterUtc, 1.0 / 24, 1e-9);
  EXPECT_NEAR(UtcToLocal(summerUtc) - summerUtc, 2.0 / 24, 1e-9);
  EXPECT_NEAR(LocalToUtc(UtcToLocal(summerUtc)), summerUtc, 1e-9);
  EXPECT_EQ(UtcOffsetMinutes(UtcToLocal(winterUtc)), 60);
  EXPECT_EQ(UtcOffsetMinutes(UtcToLocal(summerUtc)), 120);
  EXPECT_NEAR(DateTimeToUnix(UnixToDateTime(1700000000.25)), 1700000000.25, 1e-6);
}

TEST_F(DateTimeTest, ConversionsBeforeTheEpochShiftTheInstantNotTheDayCount) {
  // 1899-12-29 23:30 UTC: a negative day count whose time of day counts forward.
  const TDateTime utc = EncodeDateTime({1899, 12, 29, 23, 30, 0, 0});
  const TDateParts local = DecodeDateTime(UtcToLocal(utc));
  // Berlin was on CET (+1:00) by then; the day must move forward, not back.
  EXPECT_EQ(local.Day, 30);
  EXPECT_EQ(local.Hour, 0);
  EXPECT_EQ(local.Minute, 30);
  EXPECT_NEAR(LocalToUtc(UtcToLocal(utc)), utc, 1e-9);
  // Before 1893 Berlin kept local mean time, +0:53:28.
  EXPECT_EQ(UtcOffsetMinutes(EncodeDateTime({1850, 6, 1, 12, 0, 0, 0})), 53);
}

TEST_F(DateTimeTest, NowAgreesWithTheSystemClock) {
  const double unixNow = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR(DateTimeToUnix(Now()), unixNow, 2.0);
  EXPECT_EQ(Today(), static_cast<double>(static_cast<int64_t>(Now())));
}

} // namespace
} // namespace qs
