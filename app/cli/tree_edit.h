// app/cli/tree_edit.h: what the commands that change the channel trees share: saving the
// tree file of a root.
#pragma once

namespace qs {
class TDatabase;
class TFolder;
} // namespace qs

namespace qs::cli {

// SaveTree writes the root's tree file, after the node files of nodes that have none yet
// (new nodes); the node files of the others keep their content. Raises Exception when the
// root has no tree file or a file cannot be written.
void SaveTree(TDatabase& database, TFolder& root);

} // namespace qs::cli
