// app/cli/cmd_list.cpp: "list", the channel trees of the data folder with their kinds,
// addresses and counts, indented by depth (or as JSON).
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"
#include "app/cli/node_text.h"

#include "model/model_roots.h"
#include "model/node_address.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace {

using namespace qs;
using namespace qs::cli;

nlohmann::json NodeJson(TNodeItem& node) {
  const auto [total, unread] = NodeCounts(node);
  // "address" is always present and may be an empty string, unlike the text output, which omits an
  // empty address.
  nlohmann::json json = {{"name", node.Name},
                         {"kind", node.ClassIdent()},
                         {"guid", node.Guid.ToString()},
                         {"address", NodeAddress(node)},
                         {"total", total},
                         {"unread", unread}};
  // Only folders get a "children" key, so an empty folder shows [] while a channel has no key at
  // all; the recursion follows the whole subtree.
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    json["children"] = nlohmann::json::array();
    for (const auto& child : folder->Children()) {
      json["children"].push_back(NodeJson(*child));
    }
  }
  return json;
}

void PrintNode(std::ostream& out, TNodeItem& node, int depth) {
  // Each level indents by two spaces, e.g. depth 2 gives four spaces before the name.
  out << std::string(2 * depth, ' ') << node.Name << " [" << node.ClassIdent() << "]";
  if (const std::string address = NodeAddress(node); !address.empty()) {
    out << " " << address;
  }
  const auto [total, unread] = NodeCounts(node);
  out << " (" << total << " total, " << unread << " unread)\n";
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    for (const auto& child : folder->Children()) {
      PrintNode(out, *child, depth + 1);
    }
  }
}

int List(TCliContext& context, std::vector<std::string> args) {
  const bool json = TakeFlag(args, "--json");
  RejectUnknownOptions(args);
  if (!args.empty()) {
    throw Exception("list takes no arguments");
  }
  TCliSession session(context, TSessionAccess::ReadOnly);
  nlohmann::json roots = nlohmann::json::array();
  // Every root goes through the same visit; in JSON mode the roots are gathered into one array, so
  // the output is a single document and not one per root.
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    if (json) {
      roots.push_back(NodeJson(root));
    } else {
      PrintNode(context.Out, root, 0);
    }
    return true;
  });
  if (json) {
    // dump(2) indents nested levels by two spaces.
    context.Out << roots.dump(2) << "\n";
  }
  return 0;
}

const TCliCommandRegistration kList({"list", "[--json]",
                                     "show the channel trees of the data folder", List});

} // namespace
