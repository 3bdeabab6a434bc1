// model/guids_in_use.h: the GUIDs a node joining the trees must not take, since a node's
// GUID names its node file.
#pragma once

#include "foundation/base/guid.h"

#include <unordered_set>

namespace qs {

// GuidsInUse are the GUIDs of every node of the roots (the hidden bin included) and of the
// deleted nodes, whose node files are removed when the program ends: a new node with one of
// them would share, and then lose, its node file.
std::unordered_set<TGuid> GuidsInUse();

} // namespace qs
