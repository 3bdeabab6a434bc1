// feeds/news_feed_site.h: TNewsFeedSite, the channel kind of RSS, RDF and Atom feeds.
//
// This is the part of the feed channel that parsing fills: a parse writes the channel's
// descriptive properties, the feed's schedule hints and one news item per entry into a
// scratch TNewsFeedSite, which the update later merges into the live channel. The stored
// ident is "NewsFeedSite"; RegisterFeedNodeClasses makes the node factory know it.
#pragma once

#include "model/news_container.h"

#include <string>

namespace qs {

class TNewsFeedSite : public TNewsContainer {
public:
  TNewsFeedSite();

  std::string ClassIdent() const override { return "NewsFeedSite"; }

  // Reset also restarts the item numbers at 1 and clears FixupCount.
  void Reset() override;
  // ClearContent also forgets the repairs and the feed's schedule hints.
  void ClearContent() override;

  // FixupCount is the number of repairs the last loaded document needed (not stored).
  int FixupCount = 0;
  // Redirected is set by a redirect document; Url then holds the new address, empty when
  // the feed is gone (not stored).
  bool Redirected = false;
};

// RegisterFeedNodeClasses registers the feed engine's node classes with the node factory.
void RegisterFeedNodeClasses();

} // namespace qs
