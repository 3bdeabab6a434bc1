// presentation/newspaper.h: the newspaper, the news of one channel or of several channels as
// one content document of type "group", the newest first and at most a set number of items.
#pragma once

#include "foundation/base/date_time.h"
#include "model/news_list.h"

#include <vector>

namespace qs {

class INewsFilter;
class TContent;
class TNewsContainer;
class TNodeItem;

struct TNewspaperRecord {
  // ReferenceDay is a day at 00:00 (normally today); AgeDays the days shown up to and
  // including it (1: the reference day alone).
  TDateTime ReferenceDay = 0;
  int AgeDays = 1;
  // UnreadOnly: the filter index 1 of the newspaper window.
  bool UnreadOnly = false;
  const INewsFilter* QuickFilter = nullptr;
  // MaxNumber limits the items of the whole newspaper (section Newspaper).
  int MaxNumber = 200;
};

// InNewspaper: the item is visible, received within the record's days (nothing received
// after the reference day), unread when asked, and passes the quick filter.
bool InNewspaper(const TNewsItem& item, const TNewspaperRecord& record);

// BuildContainerNewspaper makes the content a "group" document with the container's channel
// element holding the selected items of the list, newest received first.
void BuildContainerNewspaper(TContent& content, const TNewsContainer& container,
                             const std::vector<TNewsItemPtr>& items,
                             const TNewspaperRecord& record);

// BuildGroupNewspaper makes the content a "group" document titled "Newspaper" with one
// channel element per node (in list order) that has selected items; the limit counts the
// items of all channels together. Nodes that hold no news contribute nothing.
void BuildGroupNewspaper(TContent& content, const std::vector<TNodeItem*>& nodes,
                         const TNewspaperRecord& record, const INewsFilter* criterion);

} // namespace qs
