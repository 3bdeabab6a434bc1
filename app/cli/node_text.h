// app/cli/node_text.h: how the commands name and describe a node: its path from its root
// ("Channels/Tech/Example"), its counts and dates, and the root it lives in (its address is
// model/node_address.h).
#pragma once

#include "foundation/base/date_time.h"

#include <string>
#include <utility>

namespace qs {
class TFolder;
class TNodeItem;
} // namespace qs

namespace qs::cli {

// NodePath is the names from the node's root down to the node, joined by "/".
std::string NodePath(const TNodeItem& node);

// NodeCounts are a node's total and unread news; a smart folder counts the news its filter
// accepts, as its view shows them, and a folder the sum of its children's counts.
std::pair<int, int> NodeCounts(TNodeItem& node);

// DateText is "YYYY-MM-DD HH:MM" in local time, or "-" for no date.
std::string DateText(TDateTime date);

// RootOf is the root folder of the tree the node lies in (the node itself for a root).
TFolder& RootOf(TNodeItem& node);

} // namespace qs::cli
