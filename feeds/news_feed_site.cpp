// feeds/news_feed_site.cpp: the parse-facing part of the feed channel and its registration.
#include "feeds/news_feed_site.h"

#include "model/node_factory.h"

namespace qs {

TNewsFeedSite::TNewsFeedSite() {
  News().SetNumberGenerator(1);
}

void TNewsFeedSite::Reset() {
  TNewsContainer::Reset();
  News().SetNumberGenerator(1);
  FixupCount = 0;
  Redirected = false;
}

void TNewsFeedSite::ClearContent() {
  FixupCount = 0;
  Schedule.Ttl = 0;
  Schedule.SkipHours = 0;
  Schedule.SkipDays = 0;
  TNewsContainer::ClearContent();
}

void RegisterFeedNodeClasses() {
  RegisterNodeClass("NewsFeedSite", [] { return std::make_unique<TNewsFeedSite>(); });
}

} // namespace qs
