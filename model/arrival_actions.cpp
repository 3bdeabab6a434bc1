// model/arrival_actions.cpp: running the news actions of a container, its folders and the
// smart folders that accept an arriving item.
#include "model/arrival_actions.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"

namespace qs {

TFolder& TArrivalActions::Views() const {
  return fViews != nullptr ? *fViews : Roots().Views();
}

void TArrivalActions::ForEachActingNode(TNewsContainer& container, const TNewsItem& item,
                                        bool (TNewsActions::*acts)() const,
                                        const std::function<void(TNodeItem&)>& run) const {
  if ((container.Actions.*acts)()) {
    run(container);
  }
  for (TFolder* folder = container.Parent(); folder != nullptr; folder = folder->Parent()) {
    if ((folder->Actions.*acts)()) {
      run(*folder);
    }
  }
  // Each smart folder is tested when its turn comes, against the item as the actions before
  // it left it.
  Views().ForEach(
      [&](TNodeItem& node) {
        auto* smart = dynamic_cast<TSmartFolder*>(&node);
        if (smart != nullptr && (smart->Actions.*acts)() && smart->InScope(container, false) &&
            smart->MatchesItem(item)) {
          run(*smart);
        }
        return true;
      },
      true);
}

void TArrivalActions::ApplyToItem(TNewsContainer& container, TNewsItem& item) {
  ForEachActingNode(container, item, &TNewsActions::ChangesItems,
                    [&](TNodeItem& node) { node.Actions.ApplyToItem(item); });
}

void TArrivalActions::NotifyItem(TNewsContainer& container, const TNewsItemPtr& item) {
  ForEachActingNode(container, *item, &TNewsActions::NotifiesItems, [&](TNodeItem& node) {
    node.Actions.NotifyItem(node.Notifier(), node, *item);
  });
}

void TArrivalActions::NotifyArrival(TNodeItem& node) {
  node.Actions.NotifyArrival(node.Notifier(), node);
}

} // namespace qs
