// shell/news_go_to.h: going to a news item (or a node) that another window names: the tree
// selects the row of the item's channel and the list focuses the item's row, after the
// questions that clear the quick filter, show deleted news, switch to the channel tree or
// reset the root folder when the item could not be shown otherwise.
#pragma once

#include "model/news_item.h"

#include <QString>

#include <functional>

namespace qs {

class TChannelTreePane;
class TNewsListPane;
class TNodeItem;

// GoToNews selects node's row (node null: the item's channel) and focuses the item's row (item
// null: the node only). An item the list shows already is focused where it is. Each question
// is put to ask, which answers Yes with true; without ask no question is asked and every
// change it would allow is left undone. True when the row (and the item) is focused.
bool GoToNews(TChannelTreePane& tree, TNewsListPane& list, TNodeItem* node,
              const TNewsItemPtr& item, const std::function<bool(const QString& question)>& ask);

} // namespace qs
