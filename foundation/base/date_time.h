// foundation/base/date_time.h: the program's date type, a day count in local time.
//
// TDateTime is days since 1899-12-30 00:00 as a double; the fraction is the time of day.
// 0 means "never" or "unknown". Dates before the epoch follow the same convention as the
// stored files: the integer part counts days back, the fraction is always the time of day
// taken positively (-1.25 is 1899-12-29 06:00).
#pragma once

#include <ctime>
#include <string>

namespace qs {

using TDateTime = double;

// Broken-down calendar date and time; Millisecond is 0..999.
struct TDateParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

inline constexpr double kSecondsPerDay = 86400.0;
// Days between 1899-12-30 and the Unix epoch 1970-01-01.
inline constexpr double kUnixEpochDays = 25569.0;

// IsValidDate checks a calendar date of the proleptic Gregorian calendar (years 1..9999).
bool IsValidDate(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// EncodeDateTime builds the day count of a calendar date and time; the parts must be
// valid (IsValidDate, hour < 24, minute and second < 60).
TDateTime EncodeDateTime(const TDateParts& parts);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

// DecodeDateTime splits a day count into calendar parts, rounding to the millisecond.
TDateParts DecodeDateTime(TDateTime value);

// FormatDay writes the calendar day of a date as YYYY-MM-DD.
std::string FormatDay(TDateTime value);

// DayOfWeek: 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Now and Today read the local clock.
TDateTime Now();
TDateTime Today();

// UnixToDateTime and DateTimeToUnix convert between a UTC instant and the day count of
// the same instant on the local clock; both honour the zone rules in force at that instant.
TDateTime UnixToDateTime(double unixSeconds);
double DateTimeToUnix(TDateTime local);

// UtcToLocal and LocalToUtc convert a day count between the UTC clock and the local clock.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

// UtcOffsetMinutes is local time minus UTC, in minutes, at the given local instant.
int UtcOffsetMinutes(TDateTime local);

} // namespace qs
