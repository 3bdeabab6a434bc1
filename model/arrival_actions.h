// model/arrival_actions.h: TArrivalActions, the order in which news actions run on an item
// that arrives in a container.
//
// Before the item enters the list, the item-changing actions run: the container's own, then
// those of each folder above it (nearest first), then those of every smart folder of the
// Views root whose scope holds the container and whose filter accepts the item as it is at
// that moment. After it entered (and the list's lock is released), the notifying actions run
// in the same order, the smart folders tested again against the item as it now is; an item
// that an action deleted is announced by no one.
#pragma once

#include "model/news_actions.h"
#include "model/news_container.h"

#include <functional>

namespace qs {

class TFolder;

class TArrivalActions : public INewsArrivalActions {
public:
  // views is the root holding the smart folders (null: the model's Views root).
  explicit TArrivalActions(TFolder* views = nullptr) : fViews(views) {}

  void ApplyToItem(TNewsContainer& container, TNewsItem& item) override;
  void NotifyItem(TNewsContainer& container, const TNewsItemPtr& item) override;
  void NotifyArrival(TNodeItem& node) override;

private:
  TFolder& Views() const;
  // ForEachActingNode calls run for each acting node in turn whose actions do something in
  // this phase (`acts`), testing each smart folder only when its turn comes. Smart folders
  // without such actions are not tested at all: most have none, and testing every one
  // against every arriving item would cost more than the rest of the merge.
  void ForEachActingNode(TNewsContainer& container, const TNewsItem& item,
                         bool (TNewsActions::*acts)() const,
                         const std::function<void(TNodeItem&)>& run) const;

  TFolder* fViews;
};

} // namespace qs
