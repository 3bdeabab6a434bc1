// foundation/text/feed_date.h: the Internet date formats of feeds, mail and news.
//
// Dates are the program's local day counts (foundation/base/date_time.h). Writers give the
// local time with the offset in force at that date; parsers return the instant they name,
// on the local clock. Examples: "Tue, 10 Jun 2003 11:41:01 +0200" (RFC 822) and
// "2003-06-10T11:41:01+02:00" (ISO 8601).
#pragma once

#include "foundation/base/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// FormatIso8601 writes "yyyy-mm-ddThh:mm:ss+hh:mm".
std::string FormatIso8601(TDateTime local);

// FormatRfc822 writes "Ddd, d Mmm yyyy hh:mm:ss +hhmm" (the day without padding).
std::string FormatRfc822(TDateTime local);

// ParseRfc822 reads "[weekday,] day month year hh:mm[:ss[.fff]] [zone]". The month is
// matched on its first three letters without regard to case (an unknown month gives
// January); two-digit years 00-49 are 2000-2049 and 50-99 are 1950-1999; the zone is "UT",
// "GMT", a North American zone ("EST" ... "PDT"), a military letter ("A", "M", "N", "Y")
// or "+hhmm"/"-hhmm" ("+hh:mm" too); any other zone counts as UTC. Throws Exception on
// malformed input.
TDateTime ParseRfc822(std::string_view text);

// ParseIso8601 reads "yyyy[-mm[-dd]][(T| )hh[:mm[:ss[.fff]]]][Z|+hh:mm|-hh:mm|+hhmm]";
// a missing zone means UTC. Throws Exception on malformed input.
TDateTime ParseIso8601(std::string_view text);

// FeedDateParse tries both parsers, RFC 822 first when rfcFirst is set, and returns 0 (no
// date) when neither accepts the text.
TDateTime FeedDateParse(std::string_view text, bool rfcFirst);

struct TMinuteSplit {
  int64_t Days = 0;
  int Hours = 0;
  int Minutes = 0;
};

// SplitMinutes rounds a span of days to whole minutes and splits it into days, hours and
// minutes (all negative for a negative span).
TMinuteSplit SplitMinutes(double spanDays);

} // namespace qs
