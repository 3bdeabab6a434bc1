// model/guids_in_use.cpp: collecting the GUIDs of the trees and of the deleted nodes.
#include "model/guids_in_use.h"

#include "model/model_roots.h"

namespace qs {
namespace {

void AddTree(TNodeItem& node, std::unordered_set<TGuid>& used) {
  used.insert(node.Guid);
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    folder->ForEach(
        [&](TNodeItem& child) {
          used.insert(child.Guid);
          return true;
        },
        true);
  }
}

} // namespace

std::unordered_set<TGuid> GuidsInUse() {
  std::unordered_set<TGuid> used;
  TModelRoots& roots = Roots();
  roots.ForEachRoot(root_set::kAll, [&](TFolder& root) {
    AddTree(root, used);
    return true;
  });
  AddTree(roots.Bin(), used);
  for (const auto& node : roots.DeletedNodes()) {
    AddTree(*node, used);
  }
  return used;
}

} // namespace qs
