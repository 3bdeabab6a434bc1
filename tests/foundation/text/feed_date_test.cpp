// Tests of the RFC 822 and ISO 8601 date writers and parsers, in a fixed time zone.
//
// The expected local times of the feed date table were computed independently with
// Python (email.utils.parsedate_to_datetime, datetime.fromisoformat, zoneinfo
// "Europe/Berlin"), not with this library.
#include "foundation/text/feed_date.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"
#include "tests/support/fixed_zone.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

using FeedDateTest = test::FixedZoneTest;

// WallClock prints the local date and time to the millisecond, so each case compares as one
// readable string.
std::string WallClock(TDateTime local) {
  const TDateParts p = DecodeDateTime(local);
  return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second, p.Millisecond);
}

TEST_F(FeedDateTest, DatesFromRealFeedsGiveTheirInstantOnTheLocalClock) {
  struct Case {
    const char* text;
    bool rfc; // written as RFC 822 (else ISO 8601)
    const char* berlin;
  };
  // Berlin is UTC+2 in summer, so 09:41 GMT gives 11:41, and EST (-5) gives 08:00+5+2=15:00. The
  // 1850 and 0031 rows imply an offset of 53 min 28 s: 1850-03-02 11:59:59 UTC reads 12:53:27. ISO
  // text without an offset, and a bare date, are read as UTC, so "2003-06-10" gives 02:00. A
  // parenthesised comment after the offset is ignored.
  const Case cases[] = {
      {"Tue, 10 Jun 2003 09:41:01 GMT", true, "2003-06-10 11:41:01.000"},
      {"Tue, 10 Jun 03 09:41:01 GMT", true, "2003-06-10 11:41:01.000"},
      {"Sat, 07 Sep 2002 00:00:01 +0200", true, "2002-09-07 00:00:01.000"},
      {"Sat, 07 Sep 2002 00:00:01 -0430", true, "2002-09-07 06:30:01.000"},
      {"Wed, 02 Oct 2002 08:00:00 EST", true, "2002-10-02 15:00:00.000"},
      {"Wed, 02 Oct 2002 15:00:00 PDT", true, "2002-10-03 00:00:00.000"},
      {"Sat, 29 Feb 2020 12:00:00 EDT", true, "2020-02-29 17:00:00.000"},
      {"Mon, 06 Sep 99 16:45:00 CDT", true, "1999-09-06 23:45:00.000"},
      {"Fri, 31 Dec 1999 23:59:59 MST", true, "2000-01-01 07:59:59.000"},
      {"1 Jan 2004 00:00 UT", true, "2004-01-01 01:00:00.000"},
      {"Sun, 31 Mar 2024 02:30:00 +0100", true, "2024-03-31 03:30:00.000"},
      {"Sun, 27 Oct 2024 00:30:00 GMT", true, "2024-10-27 02:30:00.000"},
      {"tue, 10 JUN 2003 09:41:01 +0000", true, "2003-06-10 11:41:01.000"},
      {"Tue, 10 Jun 2003 09:41:01 +0200 (CEST)", true, "2003-06-10 09:41:01.000"},
      {"Tue, 10 Jun 2003 09:41:01.250 GMT", true, "2003-06-10 11:41:01.250"},
      {"Fri, 01 Mar 1850 23:59:59 -1200", true, "1850-03-02 12:53:27.000"},
      {"2003-06-10T09:41:01Z", false, "2003-06-10 11:41:01.000"},
      {"2003-06-10T11:41:01+02:00", false, "2003-06-10 11:41:01.000"},
      {"2003-06-10T04:41:01-05:00", false, "2003-06-10 11:41:01.000"},
      {"2003-06-10T09:41:01-03:30", false, "2003-06-10 15:11:01.000"},
      {"2003-06-10T09:41Z", false, "2003-06-10 11:41:00.000"},
      {"2003-06-10T09:41:01.123Z", false, "2003-06-10 11:41:01.123"},
      {"2003-06-10T09:41:01.5+05:30", false, "2003-06-10 06:11:01.500"},
      {"2003-06-10T09:41:01", false, "2003-06-10 11:41:01.000"},
      {"2003-06-10 09:41:01+0200", false, "2003-06-10 09:41:01.000"},
      {"2003-06-10", false, "2003-06-10 02:00:00.000"},
      {"2003-06", false, "2003-06-01 02:00:00.000"},
      {"2024-10-27T00:30:00Z", false, "2024-10-27 02:30:00.000"},
      {"2024-01-15t08:00:00z", false, "2024-01-15 09:00:00.000"},
      {"1850-03-01T23:59:59-12:00", false, "1850-03-02 12:53:27.000"},
      {"0031-01-01T11:59:59-12:00", false, "0031-01-02 00:53:27.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case is checked with the parser its form names and then through FeedDateParse with both
    // preferences.
    const TDateTime direct = c.rfc ? ParseRfc822(c.text) : ParseIso8601(c.text);
    EXPECT_EQ(WallClock(direct), c.berlin);
    // Whichever parser is tried first, the date is found.
    EXPECT_EQ(WallClock(FeedDateParse(c.text, true)), c.berlin);
    EXPECT_EQ(WallClock(FeedDateParse(c.text, false)), c.berlin);
  }
}

TEST_F(FeedDateTest, Rfc822ZonesAndYears) {
  struct Case {
    const char* text;
    const char* berlin;
  };
  // Single letters follow RFC 822 signs: 12:00 A (-1) is 13:00 UTC and M (-12) is 00:00 the next
  // day. An unknown zone counts as UTC, and an unknown month as January. Two-digit years 00–49 go
  // to 20xx and 50–99 to 19xx, and 103 means 1900+103. Second 60 is held at 59.
  const Case cases[] = {
      {"10 Jun 2003 12:00 A", "2003-06-10 15:00:00.000"},
      {"10 Jun 2003 12:00 M", "2003-06-11 02:00:00.000"},
      {"10 Jun 2003 12:00 N", "2003-06-10 13:00:00.000"},
      {"10 Jun 2003 12:00 Y", "2003-06-10 02:00:00.000"},
      {"10 Jun 2003 12:00 XYZ", "2003-06-10 14:00:00.000"},
      {"10 Jun 2003 12:00 +02:00", "2003-06-10 12:00:00.000"},
      {"10 Xyz 2003 12:00 GMT", "2003-01-10 13:00:00.000"},
      {"10 Jun 49 12:00 GMT", "2049-06-10 14:00:00.000"},
      {"10 Jun 50 12:00 GMT", "1950-06-10 13:00:00.000"},
      {"10 Jun 103 12:00 GMT", "2003-06-10 14:00:00.000"},
      {"30 Jun 2015 23:59:60 GMT", "2015-07-01 01:59:59.000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WallClock(ParseRfc822(c.text)), c.berlin) << c.text;
}

TEST_F(FeedDateTest, MalformedDatesRaiseAndGiveNoDate) {
  struct Case {
    const char* text;
    bool rfc;
    const char* message;
  };
  // Each message quotes the input and names the format it failed. A missing time, an impossible
  // day, hour 25 and a year past any range all count as malformed.
  const Case cases[] = {
      {"Tue, 10 Jun 2003", true, "\"Tue, 10 Jun 2003\" is not a valid RFC 822 date"},
      {"Tue, xx Jun 2003 09:41 GMT", true,
       "\"Tue, xx Jun 2003 09:41 GMT\" is not a valid RFC 822 date"},
      {"31 Feb 2003 09:41 GMT", true, "\"31 Feb 2003 09:41 GMT\" is not a valid RFC 822 date"},
      {"10 Jun 2003 25:00 GMT", true, "\"10 Jun 2003 25:00 GMT\" is not a valid RFC 822 date"},
      {"10 Jun 2003 09:41 +02x0", true, "\"10 Jun 2003 09:41 +02x0\" is not a valid RFC 822 date"},
      {"yesterday", false, "\"yesterday\" is not a valid ISO 8601 date"},
      {"2003-13-01", false, "\"2003-13-01\" is not a valid ISO 8601 date"},
      {"2003-06-10T", false, "\"2003-06-10T\" is not a valid ISO 8601 date"},
      {"2003-06-10T09:41:01.x", false, "\"2003-06-10T09:41:01.x\" is not a valid ISO 8601 date"},
      {"2003-06-10T09:41:01+2:3:4", false,
       "\"2003-06-10T09:41:01+2:3:4\" is not a valid ISO 8601 date"},
      {"99999999999-01-01", false, "\"99999999999-01-01\" is not a valid ISO 8601 date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The parsed value is thrown away, since only the exception is under test.
      c.rfc ? ParseRfc822(c.text) : ParseIso8601(c.text);
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // FeedDateParse reports failure as 0 instead of raising, whichever parser it tries first.
    EXPECT_EQ(FeedDateParse(c.text, true), 0);
    EXPECT_EQ(FeedDateParse(c.text, false), 0);
  }
  EXPECT_EQ(FeedDateParse("", true), 0);
}

TEST_F(FeedDateTest, WritersUseTheOffsetInForceAtTheDate) {
  // The parts are local, so the writers must emit +02:00 in June and +01:00 in January; the RFC
  // 822 form also leaves the day unpadded ("5 Jan").
  const TDateTime summer = EncodeDateTime({2003, 6, 10, 9, 41, 1, 0});
  const TDateTime winter = EncodeDateTime({2003, 1, 5, 23, 0, 7, 0});
  EXPECT_EQ(FormatIso8601(summer), "2003-06-10T09:41:01+02:00");
  EXPECT_EQ(FormatIso8601(winter), "2003-01-05T23:00:07+01:00");
  EXPECT_EQ(FormatRfc822(summer), "Tue, 10 Jun 2003 09:41:01 +0200");
  EXPECT_EQ(FormatRfc822(winter), "Sun, 5 Jan 2003 23:00:07 +0100");
  for (const TDateTime d : {summer, winter}) {
    // Writing and then parsing must return the same instant within 1e-9.
    EXPECT_NEAR(ParseRfc822(FormatRfc822(d)), d, 1e-9);
    EXPECT_NEAR(ParseIso8601(FormatIso8601(d)), d, 1e-9);
  }
}

TEST_F(FeedDateTest, ZonesWestOfGreenwichAndUtcGetTheirSign) {
  // tzset makes the C library reread TZ after setenv; without it the old zone would still apply.
  // June in New York gives -0400, and UTC is written as +00:00 rather than Z.
  setenv("TZ", "America/New_York", 1);
  tzset();
  EXPECT_EQ(FormatRfc822(EncodeDateTime({2003, 6, 10, 9, 41, 1, 0})),
            "Tue, 10 Jun 2003 09:41:01 -0400");
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatIso8601(EncodeDateTime({2003, 6, 10, 9, 41, 1, 0})), "2003-06-10T09:41:01+00:00");
}

TEST(SplitMinutes, RoundsAndSplits) {
  struct Case {
    double days;
    int64_t d;
    int h, m;
  };
  // Minutes are rounded to the nearest whole, so 4.4 gives 4 and 29.6 gives 30. A negative span
  // puts its sign on each part: -90 minutes gives 0 days, -1 hour, -30 minutes.
  const Case cases[] = {
      {0, 0, 0, 0},
      {1.5, 1, 12, 0},
      {(2 * 1440 + 3 * 60 + 4.4) / 1440.0, 2, 3, 4},
      {29.6 / 1440.0, 0, 0, 30},
      {-(90.0 / 1440.0), 0, -1, -30},
  };
  for (const Case& c : cases) {
    const TMinuteSplit s = SplitMinutes(c.days);
    EXPECT_EQ(s.Days, c.d) << c.days;
    EXPECT_EQ(s.Hours, c.h) << c.days;
    EXPECT_EQ(s.Minutes, c.m) << c.days;
  }
}

} // namespace
} // namespace qs
