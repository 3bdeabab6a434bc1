// Tests of the list date and size formats.
#include "foundation/text/list_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qs {
namespace {

// Now is 18:00 on 10 June 2003. Dates on that day or the next show only the time, the day before
// shows weekday and time, and older dates show a date with a two-digit year. 0, 0.5 and negative
// values give "?".
TEST(FormatListDate, TodayYesterdayAndOlderInTheLocaleFormats) {
  const TDateTime now = EncodeDateTime({2003, 6, 10, 18, 0, 0, 0});
  struct Case {
    TDateTime date;
    const char* german;
  };
  const Case cases[] = {
      {EncodeDateTime({2003, 6, 10, 9, 41, 1, 0}), "09:41"},
      {EncodeDateTime({2003, 6, 11, 0, 5, 0, 0}), "00:05"},
      {EncodeDateTime({2003, 6, 9, 23, 59, 0, 0}), "Montag, 23:59"},
      {EncodeDateTime({2003, 6, 8, 7, 3, 0, 0}), "08.06.03 07:03"},
      {EncodeDateTime({1999, 12, 31, 12, 0, 0, 0}), "31.12.99 12:00"},
      {0, "?"},
      {0.5, "?"},
      {-3, "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatListDate(c.date, now, "de_DE"), c.german) << c.date;
  // The en_US form uses a 12-hour clock with U+202F before the PM marker.
  EXPECT_EQ(FormatListDate(EncodeDateTime({2003, 6, 9, 23, 59, 0, 0}), now, "en_US"),
            "Monday, 11:59\u202FPM");
}

// The unit is chosen from the byte count alone, so 1048575 stays in KB. 1048575 / 1024 = 1023.999,
// which rounds to "1024.0".
TEST(FormatSize, BinaryUnitsWithOneDecimal) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1073741823, "1024.0 MB"},
      {1073741824, "1.0 GB"},
      {5368709120, "5.0 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

} // namespace
} // namespace qs
