// foundation/text/list_format.h: the short forms of dates and sizes shown in lists.
#pragma once

#include "foundation/base/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// FormatListDate is "?" for no date (below 1); the short time for a date on the calendar
// day of now or later; the weekday name, ", " and the short time for the day before; else
// the short date, a blank and the short time. Formats and names are those of the locale
// (an ICU locale name such as "de_DE"; empty for the user's locale).
std::string FormatListDate(TDateTime date, TDateTime now, std::string_view locale = {});
std::string FormatListDate(TDateTime date);

// FormatSize is "%d B" below 1024 bytes, else "%.1f KB", "MB" or "GB" (binary units,
// always with "." as the decimal separator).
std::string FormatSize(int64_t bytes);

} // namespace qs
