// app/cli/cmd_rename.cpp: "rename CHANNEL NEWNAME", which renames a channel or folder and
// saves its node file (the tree file names node files, not names).
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/model_roots.h"
#include "storage/database.h"

#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int Rename(TCliContext& context, std::vector<std::string> args) {
  RejectUnknownOptions(args);
  if (args.size() != 2) {
    throw Exception("rename needs a CHANNEL and its NEWNAME");
  }
  const std::string& name = args[1];
  // A name made only of spaces and tabs, such as " \t", finds no other character and is refused.
  // Any other name is stored exactly as typed, including surrounding blanks.
  if (name.find_first_not_of(" \t") == std::string::npos) {
    throw Exception("the new name is empty");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TNodeItem& node = FindChannel(args[0]);
  // Roots are looked up like any node but may not be renamed.
  if (Roots().IsRoot(&node)) {
    throw Exception("'" + args[0] + "' is a root, which keeps its name");
  }
  // The old path is taken before Name changes, because NodePath would already show the new name.
  const std::string before = NodePath(node);
  node.Name = name;
  node.SetModified(true);
  // SaveNodeFile returns false when the existing node file could not be read completely. The
  // exception then names the node by its old path.
  if (!session->Database().SaveNodeFile(node)) {
    throw Exception("the node file of " + before +
                    " could not be read completely; it is not written over");
  }
  context.Out << "Renamed " << before << " to " << name << "\n";
  return 0;
}

// The command is registered when this static object is constructed.
const TCliCommandRegistration kRename({"rename", "CHANNEL NEWNAME",
                                       "give a channel or folder another name", Rename});

} // namespace
