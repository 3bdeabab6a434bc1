// app/cli/cmd_remove.cpp: "remove CHANNEL...", which deletes channels and folders as the
// program's delete command does: each node leaves its tree for the model's deleted nodes,
// the tree file is saved without it, and then the node files of the node and its subtree
// are deleted, with the news they hold.
#include "app/cli/channel_lookup.h"
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "storage/database.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

namespace {

using namespace qs;
using namespace qs::cli;

struct TRemoval {
  TNodeItem* Node;
  std::string Path;
  int Channels = 0;
  int News = 0;
};

// Describe counts what goes with a node: the channels below a folder and every news item.
TRemoval Describe(TNodeItem& node) {
  TRemoval removal{&node, NodePath(node)};
  if (node.ClassIdent() == "SmartFolder") {
    return removal; // it shows the news of other channels, which stay
  }
  removal.News = NodeCounts(node).first;
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    folder->ForEach(
        [&](TNodeItem& each) {
          removal.Channels += dynamic_cast<TFolder*>(&each) == nullptr ? 1 : 0;
          return true;
        },
        true);
  }
  return removal;
}

std::string Plural(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

int Remove(TCliContext& context, std::vector<std::string> args) {
  RejectUnknownOptions(args);
  if (args.empty()) {
    throw Exception("remove needs at least one CHANNEL");
  }
  TCliSession session(context, TSessionAccess::ReadWrite);
  TDatabase& database = session->Database();

  // Every name is found before anything changes, so a typing error removes nothing.
  std::vector<TNodeItem*> named;
  for (const std::string& arg : args) {
    TNodeItem& node = FindChannel(arg);
    if (Roots().IsRoot(&node)) {
      throw Exception("'" + arg + "' is the root " + node.Name + ", which cannot be removed");
    }
    if (std::find(named.begin(), named.end(), &node) == named.end()) {
      named.push_back(&node);
    }
  }
  // A node inside another named folder goes with that folder.
  std::vector<TRemoval> removals;
  for (TNodeItem* node : named) {
    const bool inside = std::any_of(named.begin(), named.end(), [&](TNodeItem* other) {
      auto* folder = dynamic_cast<TFolder*>(other);
      return folder != nullptr && other != node && folder->IsAncestorOf(node, true);
    });
    if (!inside) {
      removals.push_back(Describe(*node));
    }
  }

  std::set<TFolder*> roots;
  std::vector<TNodeItem*> gone;
  for (const TRemoval& removal : removals) {
    roots.insert(&RootOf(*removal.Node));
    removal.Node->StopUpdate(false);
    removal.Node->UnqueueUpdate();
    Roots().MoveToDeleted(*removal.Node);
    gone.push_back(removal.Node);
  }
  // The node files marked for deletion: the nodes themselves and their subtrees.
  std::vector<TNodeItem*> marked;
  for (TNodeItem* node : gone) {
    const auto mark = [&marked](TNodeItem& each) {
      if (each.DeleteFileOnFree && !each.FileName.empty()) {
        marked.push_back(&each);
      }
      return true;
    };
    mark(*node);
    if (auto* folder = dynamic_cast<TFolder*>(node)) {
      folder->ForEach(mark, true);
    }
  }
  try {
    for (TFolder* root : roots) {
      database.SaveTree(*root);
    }
  } catch (...) {
    // A tree file that still names them keeps their node files: nothing may be lost.
    for (TNodeItem* node : marked) {
      node->DeleteFileOnFree = false;
    }
    throw;
  }
  // The tree files no longer name them; their files go now, while the folder is locked,
  // rather than whenever the deleted nodes are freed.
  int status = 0;
  for (TNodeItem* node : marked) {
    const std::filesystem::path file = node->NodeFilePath();
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error) {
      context.Err << "quillstream-cli: could not delete " << file.string() << ": "
                  << error.message() << "\n";
      status = 1;
    }
  }
  for (const TRemoval& removal : removals) {
    context.Out << "Removed " << removal.Path << " [" << removal.Node->ClassIdent() << "]";
    if (removal.Node->ClassIdent() == "SmartFolder") {
      // nothing of its own goes with it
    } else if (dynamic_cast<TFolder*>(removal.Node) != nullptr) {
      context.Out << " with " << Plural(removal.Channels, "channel") << " and "
                  << Plural(removal.News, "news item");
    } else {
      context.Out << " with " << Plural(removal.News, "news item");
    }
    context.Out << "\n";
  }
  return status;
}

const TCliCommandRegistration
    kRemove({"remove", "CHANNEL...",
             "delete channels or folders (with everything below them and their news)", Remove});

} // namespace
