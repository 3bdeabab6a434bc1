// app/cli/channel_lookup.h: finding the node a command names, in any of the ways a user has
// at hand: a GUID, a feed address, a path of names from a root ("Tech/Example", the root's
// name optional, folders separated by "/") or a name found anywhere in the trees.
#pragma once

#include "model/node_item.h"

#include <string>

namespace qs::cli {

// FindChannel returns the one node the text names. A name that fits several nodes (by
// path, address or name) is refused with an Exception listing each candidate's path, kind
// and GUID; a name that fits none is refused as well.
TNodeItem& FindChannel(const std::string& wanted);

} // namespace qs::cli
