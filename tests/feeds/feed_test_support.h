// tests/feeds/feed_test_support.h: what the feed parser tests share: a fixed clock, parsing
// of fixtures and inline documents, and item access.
#pragma once

#include "feeds/feed_document.h"
#include "model/clock.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace qs::test {

// TFeedTest runs with the model clock standing at kNow, so receipt dates are known.
class TFeedTest : public ::testing::Test {
protected:
  static const TDateTime kNow;
  void SetUp() override { SetModelClock(&fClock); }
  void TearDown() override { SetModelClock(nullptr); }

private:
  TFixedClock fClock{kNow};
};

// ParseFixtureFeed parses tests/fixtures/feeds/<name> as fetched from baseUrl.
TParsedFeed ParseFixtureFeed(std::string_view name, std::string_view baseUrl = "");

// ItemsOf is the channel's items in document order.
std::vector<TNewsItemPtr> ItemsOf(const TParsedFeed& feed);

// Iso reads an ISO 8601 date (the expected values of the tests).
TDateTime Iso(std::string_view text);

} // namespace qs::test
