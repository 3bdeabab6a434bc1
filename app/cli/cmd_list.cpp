// app/cli/cmd_list.cpp: "list", the channel trees of the data folder with their kinds,
// addresses and counts, indented by depth (or as JSON).
#include "app/cli/cli_command.h"
#include "app/cli/cli_session.h"

#include "model/feed_list.h"
#include "model/site.h"
#include "model/smart_folder.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <utility>

namespace {

using namespace qs;
using namespace qs::cli;

std::string Address(const TNodeItem& node) {
  if (const auto* site = dynamic_cast<const TSite*>(&node)) {
    return site->Url;
  }
  if (const auto* list = dynamic_cast<const TFeedList*>(&node)) {
    return list->Url;
  }
  return {};
}

// Counts are a node's total and unread news; a smart folder counts the news its filter
// accepts, as its view shows them, and a folder the sum of its children's counts.
std::pair<int, int> Counts(TNodeItem& node) {
  if (dynamic_cast<TSmartFolder*>(&node) != nullptr) {
    return {node.GetFilteredTotal(nullptr), node.GetFilteredUnread(nullptr)};
  }
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    std::pair<int, int> sum;
    for (const auto& child : folder->Children()) {
      const auto [total, unread] = Counts(*child);
      sum.first += total;
      sum.second += unread;
    }
    return sum;
  }
  return {node.GetTotalCount(), node.GetUnreadCount()};
}

nlohmann::json NodeJson(TNodeItem& node) {
  const auto [total, unread] = Counts(node);
  nlohmann::json json = {{"name", node.Name},
                         {"kind", node.ClassIdent()},
                         {"guid", node.Guid.ToString()},
                         {"address", Address(node)},
                         {"total", total},
                         {"unread", unread}};
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    json["children"] = nlohmann::json::array();
    for (const auto& child : folder->Children()) {
      json["children"].push_back(NodeJson(*child));
    }
  }
  return json;
}

void PrintNode(std::ostream& out, TNodeItem& node, int depth) {
  out << std::string(2 * depth, ' ') << node.Name << " [" << node.ClassIdent() << "]";
  if (const std::string address = Address(node); !address.empty()) {
    out << " " << address;
  }
  const auto [total, unread] = Counts(node);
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
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    if (json) {
      roots.push_back(NodeJson(root));
    } else {
      PrintNode(context.Out, root, 0);
    }
    return true;
  });
  if (json) {
    context.Out << roots.dump(2) << "\n";
  }
  return 0;
}

const TCliCommandRegistration kList({"list", "[--json]",
                                     "show the channel trees of the data folder", List});

} // namespace
