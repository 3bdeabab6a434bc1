// model/node_address.h: the address a node is reached at, by which the front ends name,
// find and compare channels (a subscription is known by its kind and its address).
#pragma once

#include <string>

namespace qs {

class TNodeItem;

// NodeAddress is a channel's or server entry's address; empty for other nodes.
std::string NodeAddress(const TNodeItem& node);

} // namespace qs
