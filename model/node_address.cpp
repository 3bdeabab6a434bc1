// model/node_address.cpp: the address of a channel or a server entry.
#include "model/node_address.h"

#include "model/feed_list.h"
#include "model/site.h"

namespace qs {

std::string NodeAddress(const TNodeItem& node) {
  if (const auto* site = dynamic_cast<const TSite*>(&node)) {
    return site->Url;
  }
  if (const auto* list = dynamic_cast<const TFeedList*>(&node)) {
    return list->Url;
  }
  return {};
}

} // namespace qs
