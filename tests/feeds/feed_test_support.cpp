// tests/feeds/feed_test_support.cpp: shared helpers of the feed parser tests.
#include "tests/feeds/feed_test_support.h"

#include "foundation/base/date_time.h"
#include "foundation/text/feed_date.h"
#include "tests/support/fixtures.h"

#include <string>

namespace qs::test {

// kNow is one fixed point in time; TFeedTest installs it as the model clock, so items that take
// their receipt time get exactly this value.
const TDateTime TFeedTest::kNow = EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7);

TParsedFeed ParseFixtureFeed(std::string_view name, std::string_view baseUrl) {
  // Fixture names are relative to the feeds folder of the test fixtures.
  return ParseFeedDocument(ReadFixture("feeds/" + std::string(name)), baseUrl);
}

std::vector<TNewsItemPtr> ItemsOf(const TParsedFeed& feed) {
  return feed.Channel->News().Items();
}

TDateTime Iso(std::string_view text) {
  return ParseIso8601(text);
}

} // namespace qs::test
