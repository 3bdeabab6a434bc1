// app/cli/cmd_move.cpp: "move CHANNEL... --to FOLDER", which moves channels and folders into
// another folder of the same tree and saves the tree file.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "storage/database.h"

#include <algorithm>
#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

int Move(TCliContext& context, std::vector<std::string> args) {
  const std::string to = TakeOption(args, "--to");
  RejectUnknownOptions(args);
  if (to.empty()) {
    throw Exception("move needs --to FOLDER");
  }
  if (args.empty()) {
    throw Exception("move needs at least one CHANNEL");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();
  // The target is resolved like any channel argument. It must be a real folder, because a smart
  // folder cannot take children.
  TNodeItem& targetNode = FindChannel(to);
  auto* target = dynamic_cast<TFolder*>(&targetNode);
  if (target == nullptr || targetNode.ClassIdent() == "SmartFolder") {
    throw Exception("'" + to + "' is no folder (" + targetNode.ClassIdent() + ")");
  }
  // Every moved node must share this root, so one SaveTree call writes the whole change.
  TFolder& root = RootOf(*target);

  // Every node is checked before anything moves.
  std::vector<TNodeItem*> nodes;
  for (const std::string& arg : args) {
    TNodeItem& node = FindChannel(arg);
    if (Roots().IsRoot(&node)) {
      throw Exception("'" + arg + "' is a root, which cannot be moved");
    }
    if (&RootOf(node) != &root) {
      throw Exception("'" + arg + "' lies in " + RootOf(node).Name + ", not in " + root.Name +
                      "; nodes move only within their tree");
    }
    auto* folder = dynamic_cast<TFolder*>(&node);
    // Moving a folder into itself or into one of its own descendants would make a cycle, so the
    // target may not lie in the subtree of any named folder.
    if (&node == target || (folder != nullptr && folder->IsAncestorOf(target, true))) {
      throw Exception("'" + arg + "' cannot be moved into itself");
    }
    // A node named twice is moved only once.
    if (std::find(nodes.begin(), nodes.end(), &node) == nodes.end()) {
      nodes.push_back(&node);
    }
  }
  std::vector<std::string> lines;
  for (TNodeItem* node : nodes) {
    // A node already in the target is reported and left where it is. The tree is still saved
    // afterwards.
    if (node->Parent() == target) {
      lines.push_back("Already in " + NodePath(*target) + ": " + node->Name);
      continue;
    }
    // The old path is taken before the move, because NodePath reflects the new parent once the
    // node is moved.
    const std::string from = NodePath(*node);
    // The owner gives up the node, and the target takes ownership of it.
    target->Children().Add(node->Owner()->Extract(node));
    lines.push_back("Moved " + from + " to " + NodePath(*target));
  }
  // The report lines are printed only after SaveTree returns.
  database.SaveTree(root);
  for (const std::string& line : lines) {
    context.Out << line << "\n";
  }
  return 0;
}

const TCliCommandRegistration kMove({"move", "CHANNEL... --to FOLDER",
                                     "move channels or folders into a folder of the same tree",
                                     Move});

} // namespace
