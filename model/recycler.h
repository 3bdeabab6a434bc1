// model/recycler.h: moving news items to the recycle bin and back.
//
// A deleted item keeps its place in its container with the Deleted flag, so that a source
// that still delivers it cannot bring it back as new; the recycle bin (TRecycler) shows
// every such item of the roots Channels, My Blogs, Favourites and Outgoing. Items leave for
// good only through the purge of retention (model/retention.h).
#pragma once

#include "model/news_item.h"

#include <vector>

namespace qs {

// MoveToRecycleBin marks each item deleted and read, keeping its container's views and
// counts current and announcing the change; returns how many items changed.
int MoveToRecycleBin(const std::vector<TNewsItemPtr>& items);

// RestoreFromRecycleBin clears the Deleted flag of each item (it stays read); returns how
// many items changed.
int RestoreFromRecycleBin(const std::vector<TNewsItemPtr>& items);

} // namespace qs
