// app/cli/channel_lookup.cpp: the search behind every command that names a node.
#include "app/cli/channel_lookup.h"

#include "app/cli/node_text.h"

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/node_address.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace qs::cli {
namespace {

// FindByPath follows the names of a path below a root; the root's own name may lead.
TNodeItem* FindByPath(TFolder& root, const std::vector<std::string>& names) {
  TNodeItem* node = &root;
  const size_t first = !names.empty() && names[0] == root.Name ? 1 : 0;
  for (size_t i = first; i < names.size(); ++i) {
    auto* folder = dynamic_cast<TFolder*>(node);
    if (folder == nullptr) {
      return nullptr;
    }
    node = nullptr;
    for (const auto& child : folder->Children()) {
      if (child->Name == names[i]) {
        node = child.get();
        break;
      }
    }
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node == &root && first == 0 ? nullptr : node;
}

std::vector<std::string> SplitPath(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, '/');) {
    names.push_back(part);
  }
  return names;
}

// GuidOf reads a GUID in its braced form, or without the braces as it is often copied.
std::optional<TGuid> GuidOf(const std::string& text) {
  if (auto guid = TGuid::FromString(text)) {
    return guid;
  }
  if (text.size() == 36 && text[8] == '-') {
    return TGuid::FromString("{" + text + "}");
  }
  return std::nullopt;
}

} // namespace

TNodeItem& FindChannel(const std::string& wanted) {
  if (wanted.empty()) {
    throw Exception("an empty text names no channel");
  }
  if (auto guid = GuidOf(wanted)) {
    if (TNodeItem* node = Roots().FindNode(*guid)) {
      return *node;
    }
    throw Exception("no node has the GUID " + wanted);
  }
  std::vector<TNodeItem*> found;
  const auto take = [&found](TNodeItem* node) {
    if (node != nullptr && std::find(found.begin(), found.end(), node) == found.end()) {
      found.push_back(node);
    }
  };
  // A path is only tried where the text has a separator; an address or a name may have one
  // as well (a channel goes by its address until its first update), so those are tried too.
  const std::vector<std::string> names = SplitPath(wanted);
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& root) {
    // The last name of a path may itself hold "/" (a channel named by its address), so
    // every split into folders and a last name is tried.
    for (size_t folders = 1; folders < names.size(); ++folders) {
      std::vector<std::string> path(names.begin(),
                                    names.begin() + static_cast<std::ptrdiff_t>(folders));
      std::string last;
      for (size_t i = folders; i < names.size(); ++i) {
        last += (i == folders ? "" : "/") + names[i];
      }
      path.push_back(last);
      take(FindByPath(root, path));
    }
    const auto match = [&](TNodeItem& node) {
      if (node.Name == wanted || (!NodeAddress(node).empty() && NodeAddress(node) == wanted)) {
        take(&node);
      }
      return true;
    };
    match(root);
    root.ForEach(match, true);
    return true;
  });
  if (found.empty()) {
    throw Exception("no channel named '" + wanted +
                    "' (give a name, a path Folder/Channel, an address or a GUID)");
  }
  if (found.size() > 1) {
    std::string message = "'" + wanted + "' names " + std::to_string(found.size()) +
                          " nodes; give its path (Folder/Channel) or its GUID:";
    for (const TNodeItem* node : found) {
      message +=
          "\n  " + NodePath(*node) + " [" + node->ClassIdent() + "] " + node->Guid.ToString();
    }
    throw Exception(message);
  }
  return *found.front();
}

} // namespace qs::cli
