// app/cli/channel_lookup.h: finding the node a command names: a GUID, a path of names from
// a root ("Folder/Channel", the root's name optional) or a name found anywhere in the trees.
#pragma once

#include "model/node_item.h"

#include <string>

namespace qs::cli {

// FindChannel returns the one node the text names; an Exception says why there is none.
TNodeItem& FindChannel(const std::string& wanted);

} // namespace qs::cli
