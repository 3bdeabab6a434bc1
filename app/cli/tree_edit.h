// app/cli/tree_edit.h: what the commands that change the channel trees share: saving the
// tree file of a root, and the rule that keeps a new channel from never being checked.
#pragma once

namespace qs {
class TDatabase;
class TFolder;
class TNodeItem;
} // namespace qs

namespace qs::cli {

// SaveTree writes the root's tree file, after the node files of nodes that have none yet
// (new nodes); the node files of the others keep their content. Raises Exception when the
// root has no tree file or a file cannot be written.
void SaveTree(TDatabase& database, TFolder& root);

// KeepChecked gives a channel whose folders check nothing a schedule of its own that
// checks every hour, as "add" does, so that it is not left unchecked for ever.
void KeepChecked(TNodeItem& channel);

} // namespace qs::cli
