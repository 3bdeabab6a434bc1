// foundation/base/date_time.cpp: calendar arithmetic for the day count and local-time conversions.
#include "foundation/base/date_time.h"

#include "foundation/base/format.h"

#include <chrono>
#include <cmath>

namespace qs {
namespace {

// Days from 0001-01-01 to 1899-12-30.
constexpr int64_t kEpochOrdinal = 693594;

// Counts years from March, so the leap day falls at the end of a year. An era is 400 years (146097
// days), and 719468 shifts the count so 1970-01-01 is 0. For example, 1970-01-01 gives y 1969, era
// 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Howard Hinnant's days_from_civil, counting from 1970-01-01.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reverses DaysFromCivil using the same March-based years and 400-year eras; months 11 and 12 of
// that count (January and February) belong to the following calendar year.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Rounds toward minus infinity when b is positive: FloorDiv(-1, 86400000) is -1, where plain
// division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Milliseconds since 1899-12-30 00:00 for a day count, with the sign convention of the
// header: the fraction counts forward from the start of the (possibly negative) day.
int64_t ToMilliseconds(TDateTime value) {
  // For -1.25, whole is -1 and fraction 0.25, giving -86400000 + 21600000 = -64800000 ms, which is
  // 06:00 on the day before the epoch.
  const double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  return static_cast<int64_t>(whole) * 86400000 +
         static_cast<int64_t>(std::llround(fraction * 86400000.0));
}

TDateTime FromMilliseconds(int64_t ms) {
  const int64_t day = FloorDiv(ms, 86400000);
  const int64_t within = ms - day * 86400000;
  const double fraction = static_cast<double>(within) / 86400000.0;
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

} // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range has 0 days, so IsValidDate rejects it.
  if (month < 1 || month > 12)
    return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
  // Days since 1970-01-01 plus 25569 gives days since 1899-12-30; 1970-01-01 gives 25569.
  const int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      static_cast<int64_t>(kUnixEpochDays);
  return static_cast<double>(days);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  // A plain fraction of a day: 06:00 gives 0.25.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

TDateTime EncodeDateTime(const TDateParts& p) {
  const int64_t day = static_cast<int64_t>(EncodeDate(p.Year, p.Month, p.Day));
  const int64_t ms = ((int64_t(p.Hour) * 60 + p.Minute) * 60 + p.Second) * 1000 + p.Millisecond;
  // Going through milliseconds applies the sign convention: 1899-12-29 06:00 is day -1 plus
  // 21600000 ms, which is -1.25.
  return FromMilliseconds(day * 86400000 + ms);
}

TDateParts DecodeDateTime(TDateTime value) {
  const int64_t ms = ToMilliseconds(value);
  const int64_t day = FloorDiv(ms, 86400000);
  // Thanks to FloorDiv, within stays in 0 to 86399999 even for days before the epoch.
  int64_t within = ms - day * 86400000;
  TDateParts p;
  CivilFromDays(day - static_cast<int64_t>(kUnixEpochDays), p.Year, p.Month, p.Day);
  p.Millisecond = static_cast<int>(within % 1000);
  within /= 1000;
  p.Second = static_cast<int>(within % 60);
  within /= 60;
  p.Minute = static_cast<int>(within % 60);
  p.Hour = static_cast<int>(within / 60);
  return p;
}

std::string FormatDay(TDateTime value) {
  const TDateParts p = DecodeDateTime(value);
  return Format("%04d-%02d-%02d", p.Year, p.Month, p.Day);
}

int DayOfWeek(TDateTime value) {
  const int64_t day = FloorDiv(ToMilliseconds(value), 86400000);
  // 1899-12-30 was a Saturday (7).
  return static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
}

TDateTime UnixToDateTime(double unixSeconds) {
  const double whole = std::floor(unixSeconds);
  const time_t t = static_cast<time_t>(whole);
  struct tm local {};
  localtime_r(&t, &local);
  TDateParts p{local.tm_year + 1900,
               local.tm_mon + 1,
               local.tm_mday,
               local.tm_hour,
               local.tm_min,
               local.tm_sec,
               0};
  // Rounding can reach a full second: 12.9996 s rounds 999.6 to 1000 ms, so the time is built at
  // :12 with 0 ms and one second is added.
  p.Millisecond = static_cast<int>(std::lround((unixSeconds - whole) * 1000.0));
  if (p.Millisecond >= 1000)
    return EncodeDateTime({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, 0}) +
           1.0 / kSecondsPerDay;
  return EncodeDateTime(p);
}

double DateTimeToUnix(TDateTime local) {
  const TDateParts p = DecodeDateTime(local);
  struct tm parts {};
  parts.tm_year = p.Year - 1900;
  parts.tm_mon = p.Month - 1;
  parts.tm_mday = p.Day;
  parts.tm_hour = p.Hour;
  parts.tm_min = p.Minute;
  parts.tm_sec = p.Second;
  // -1 has mktime work out whether summer time applies at that local time.
  parts.tm_isdst = -1;
  return static_cast<double>(mktime(&parts)) + p.Millisecond / 1000.0;
}

TDateTime Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // The clock is cut to whole milliseconds before it is converted to local time.
  return UnixToDateTime(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() /
                        1000.0);
}

TDateTime Today() {
  return std::floor(Now());
}

// Day counts before the epoch keep their time of day as a positive fraction, so instants
// are compared and shifted as milliseconds, never by adding day counts.
constexpr int64_t kUnixEpochMs = static_cast<int64_t>(kUnixEpochDays) * 86400000;

// A UTC day count becomes Unix seconds by removing the epoch in milliseconds, then goes through
// the local zone rules.
TDateTime UtcToLocal(TDateTime utc) {
  return UnixToDateTime(static_cast<double>(ToMilliseconds(utc) - kUnixEpochMs) / 1000.0);
}

TDateTime LocalToUtc(TDateTime local) {
  return FromMilliseconds(std::llround(DateTimeToUnix(local) * 1000.0) + kUnixEpochMs);
}

int UtcOffsetMinutes(TDateTime local) {
  // Local minus UTC of the same instant: 12:00 local that is 10:00 UTC gives 120.
  return static_cast<int>((ToMilliseconds(local) - ToMilliseconds(LocalToUtc(local))) / 60000);
}

} // namespace qs
