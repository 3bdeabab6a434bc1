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
                                        const std::function<void(TNodeItem&)>& run) const {
  run(container);
  for (TFolder* folder = container.Parent(); folder != nullptr; folder = folder->Parent()) {
    run(*folder);
  }
  // Each smart folder is tested when its turn comes, against the item as the actions before
  // it left it.
  Views().ForEach(
      [&](TNodeItem& node) {
        auto* smart = dynamic_cast<TSmartFolder*>(&node);
        if (smart != nullptr && smart->InScope(container, false) && smart->MatchesItem(item)) {
          run(*smart);
        }
        return true;
      },
      true);
}

std::vector<TNodeItem*> TArrivalActions::ActingNodes(TNewsContainer& container,
                                                     const TNewsItem& item) const {
  std::vector<TNodeItem*> nodes;
  ForEachActingNode(container, item, [&](TNodeItem& node) { nodes.push_back(&node); });
  return nodes;
}

void TArrivalActions::ApplyToItem(TNewsContainer& container, TNewsItem& item) {
  ForEachActingNode(container, item, [&](TNodeItem& node) { node.Actions.ApplyToItem(item); });
}

void TArrivalActions::NotifyItem(TNewsContainer& container, const TNewsItemPtr& item) {
  ForEachActingNode(container, *item, [&](TNodeItem& node) {
    node.Actions.NotifyItem(node.Notifier(), node, *item);
  });
}

void TArrivalActions::NotifyArrival(TNodeItem& node) {
  node.Actions.NotifyArrival(node.Notifier(), node);
}

} // namespace qs
