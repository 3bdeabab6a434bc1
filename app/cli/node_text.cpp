// app/cli/node_text.cpp: the names, addresses, counts and dates the commands print.
#include "app/cli/node_text.h"

#include "foundation/base/format.h"
#include "model/folder.h"
#include "model/smart_folder.h"

#include <vector>

namespace qs::cli {

// Collects the node and its parents up to the root, then joins them root first. A root "Channels"
// above "Tech" above "Example" gives "Channels/Tech/Example"; a root alone gives just its name.
std::string NodePath(const TNodeItem& node) {
  std::vector<const TNodeItem*> chain;
  for (const TNodeItem* each = &node; each != nullptr; each = each->Parent()) {
    chain.push_back(each);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) {
      path += "/";
    }
    path += (*it)->Name;
  }
  return path;
}

std::pair<int, int> NodeCounts(TNodeItem& node) {
  // The smart-folder test comes first, so a smart folder is always counted by its filter and never
  // as a sum of children.
  if (dynamic_cast<TSmartFolder*>(&node) != nullptr) {
    return {node.GetFilteredTotal(nullptr), node.GetFilteredUnread(nullptr)};
  }
  // Recurses into every child, so nested folders add up the channels at every depth. An empty
  // folder gives {0, 0}.
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    std::pair<int, int> sum;
    for (const auto& child : folder->Children()) {
      const auto [total, unread] = NodeCounts(*child);
      sum.first += total;
      sum.second += unread;
    }
    return sum;
  }
  return {node.GetTotalCount(), node.GetUnreadCount()};
}

std::string DateText(TDateTime date) {
  // A date of 0 stands for no date.
  if (date == 0) {
    return "-";
  }
  const TDateParts p = DecodeDateTime(date);
  return Format("%04d-%02d-%02d %02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute);
}

TFolder& RootOf(TNodeItem& node) {
  TNodeItem* top = &node;
  while (top->Parent() != nullptr) {
    top = top->Parent();
  }
  // Every node a command finds hangs below one of the roots, which are folders.
  return dynamic_cast<TFolder&>(*top);
}

} // namespace qs::cli
