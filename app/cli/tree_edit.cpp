// app/cli/tree_edit.cpp: saving a changed tree.
#include "app/cli/tree_edit.h"

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "storage/database.h"

namespace qs::cli {

void SaveTree(TDatabase& database, TFolder& root) {
  const std::filesystem::path file = database.DatabaseFileOf(root);
  if (file.empty()) {
    throw Exception("the tree of " + root.Name + " has no file to be saved in");
  }
  // The command line's storage prompt raises every write failure, so a return means saved.
  database.SaveDatabase(root, file, false, false);
}

} // namespace qs::cli
