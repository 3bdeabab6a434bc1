// model/news_filter.h: what the channel tree needs of a smart folder's filter.
//
// A cached view of a news container holds the items one filter accepts; counts, lists and
// "mark all read" of a smart folder go through it. The filter itself (its conditions, its
// sources and their stored form) is built on this interface by the smart folders.
#pragma once

namespace qs {

class TNewsItem;
class TNodeItem;

class INewsFilter {
public:
  virtual ~INewsFilter() = default;

  // Matches is true when the item satisfies the filter's conditions.
  virtual bool Matches(const TNewsItem& item) const = 0;

  // AcceptsSource is true when the node's news belongs to the filter's scope; with
  // includeAncestors, also for a folder on the way to a source.
  virtual bool AcceptsSource(const TNodeItem& node, bool includeAncestors) const = 0;
};

} // namespace qs
