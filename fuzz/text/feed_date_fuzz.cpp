// fuzz/text/feed_date_fuzz.cpp: feeds arbitrary text to the feed date parsers.
//
// A parser either returns a date or raises the program's Exception; FeedDateParse never
// raises. A parsed date written back in its own format must parse to the same value.
#include "foundation/base/exception.h"
#include "foundation/text/feed_date.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckRoundTrip(qs::TDateTime date) {
  // Only dates the writers can express (years 1 to 9999) are written back.
  if (!(date >= -693593 && date < 2958465))
    return;
  const qs::TDateTime rfc = qs::ParseRfc822(qs::FormatRfc822(date));
  const qs::TDateTime iso = qs::ParseIso8601(qs::FormatIso8601(date));
  // The writers keep whole seconds; a second and a summer-time hour are the most a
  // written date may move (an hour repeated in autumn names two instants).
  const double tolerance = 1.0 / 24 + 1.0 / 86400;
  if (std::fabs(rfc - date) > tolerance || std::fabs(iso - date) > tolerance)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qs::FeedDateParse(text, true);
  qs::FeedDateParse(text, false);
  for (auto parse : {qs::ParseRfc822, qs::ParseIso8601}) {
    try {
      CheckRoundTrip(parse(text));
    } catch (const qs::Exception&) {
    }
  }
  return 0;
}
