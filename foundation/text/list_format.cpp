// foundation/text/list_format.cpp: list dates through ICU's locale formats, and sizes.
//
// ICU formats the local wall-clock time as if it were UTC, so the result never depends on
// ICU's own idea of the time zone. Formatters are built once per thread and locale.
#include "foundation/text/list_format.h"

#include "foundation/base/exception.h"
#include "foundation/base/format.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace qs {
namespace {

// Locale is the name the three formatters were built for, as the caller passed it, so an empty
// name stays empty in the cache.
struct TListFormatters {
  std::string Locale;
  std::unique_ptr<icu::DateFormat> ShortDate, ShortTime, Weekday;
};

void UseUtc(icu::DateFormat& format) {
  format.setTimeZone(*icu::TimeZone::getGMT());
}

TListFormatters& FormattersFor(std::string_view localeName) {
  // One set per thread, so threads never share an ICU formatter; switching locale on a thread
  // rebuilds all three.
  thread_local TListFormatters cache;
  // A non-null ShortTime marks a finished build: on failure it is reset below, so the next call
  // rebuilds instead of returning a half-built set.
  if (cache.ShortTime && cache.Locale == localeName)
    return cache;
  const icu::Locale locale =
      localeName.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(localeName).c_str());
  UErrorCode status = U_ZERO_ERROR;
  cache.ShortDate.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  cache.ShortTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  cache.Weekday =
      std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("EEEE"), locale, status);
  // make_unique never gives null, so a failed weekday pattern shows only in status.
  if (!cache.ShortDate || !cache.ShortTime || U_FAILURE(status)) {
    cache.ShortTime.reset();
    throw Exception(
        Format("The date formats of locale \"%s\" are not available", locale.getName()));
  }
  for (icu::DateFormat* f : {cache.ShortDate.get(), cache.ShortTime.get(), cache.Weekday.get()})
    UseUtc(*f);
  cache.Locale = std::string(localeName);
  return cache;
}

std::string Apply(const icu::DateFormat& format, UDate wallClock) {
  icu::UnicodeString text;
  format.format(wallClock, text);
  std::string out;
  return text.toUTF8String(out);
}

} // namespace

std::string FormatListDate(TDateTime date, TDateTime now, std::string_view locale) {
  if (!(date >= 1) || date > 2958466) // below 1, NaN, or past 9999-12-31
    return "?";
  const TListFormatters& f = FormattersFor(locale);
  // Rounded to the millisecond: 23:59 must not become 23:58:59.999.
  const UDate wallClock = std::round((date - kUnixEpochDays) * kSecondsPerDay * 1000.0);
  const std::string time = Apply(*f.ShortTime, wallClock);
  // Whole day numbers compare calendar days; a date later than today takes the first branch and
  // shows only its time.
  const double day = std::floor(date), today = std::floor(now);
  if (day >= today)
    return time;
  if (day == today - 1)
    return Apply(*f.Weekday, wallClock) + ", " + time;
  return Apply(*f.ShortDate, wallClock) + " " + time;
}

std::string FormatListDate(TDateTime date) {
  return FormatListDate(date, Now());
}

std::string FormatSize(int64_t bytes) {
  struct Unit {
    int64_t Limit;
    double Divisor;
    const char* Name;
  };
  static constexpr Unit kUnits[] = {
      {1048575, 1024.0, "KB"}, {1073741823, 1048576.0, "MB"}, {INT64_MAX, 1073741824.0, "GB"}};
  // Negative counts also end here, e.g. "-5 B".
  if (bytes < 1024)
    return Format("%lld B", static_cast<long long>(bytes));
  const Unit* unit = &kUnits[0];
  // Limit is the largest count shown in that unit: 1536 is at most 1,048,575, so KB, and 1536 /
  // 1024 gives "1.5 KB"; 1,048,575 itself prints "1024.0 KB".
  while (bytes > unit->Limit)
    ++unit;
  char buffer[64];
  // to_chars ignores the C locale, which is what keeps "." as the separator.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(bytes) / unit->Divisor,
                    std::chars_format::fixed, 1);
  return std::string(buffer, result.ptr) + " " + unit->Name;
}

} // namespace qs
