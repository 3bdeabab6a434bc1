// forms/channel_tree_rows.cpp: building the channel tree's rows and the root selector's list.
#include "forms/channel_tree_rows.h"

#include "model/folder.h"
#include "model/model_roots.h"
#include "model/smart_folder.h"

namespace qs {
namespace {

// True only for a folder that is not a smart folder. TSmartFolder binds to TFolder& elsewhere in
// this file, so a bare TFolder cast cannot tell the two apart.
bool IsPlainFolder(const TNodeItem& node) {
  return dynamic_cast<const TFolder*>(&node) != nullptr &&
         dynamic_cast<const TSmartFolder*>(&node) == nullptr;
}

// Walks depth-first: each folder comes before its subfolders, one level deeper, and smart folders
// count as folders. Non-folder children are skipped. Example: Channels holding folder A, which
// holds B, gives (Channels,0), (A,1), (B,2).
void AddChoices(std::vector<TRootChoice>& choices, TFolder& folder, int depth) {
  choices.push_back({&folder, depth});
  for (const auto& owned : folder.Children()) {
    TNodeItem* child = owned.get();
    if (auto* sub = dynamic_cast<TFolder*>(child)) {
      AddChoices(choices, *sub, depth + 1);
    }
  }
}

// Sets each Position back to its index after pruning has removed entries.
void Renumber(std::vector<std::unique_ptr<TTreeRow>>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i]->Position = static_cast<int>(i);
  }
}

} // namespace

// Rows outside any smart folder have no filter, so their counts cover all news.
const INewsFilter* TTreeRow::Criterion() const {
  return Smart != nullptr ? &Smart->Filter() : nullptr;
}

// Position is the row's index at the time it is appended. The returned reference stays valid when
// the vector grows, because the row lives behind a unique_ptr.
TTreeRow& TChannelTreeRows::AddRow(std::vector<std::unique_ptr<TTreeRow>>& siblings,
                                   TTreeRow* parent, TNodeItem& node, TSmartFolder* smart) {
  auto row = std::make_unique<TTreeRow>();
  row->Node = &node;
  row->Parent = parent;
  row->Smart = smart;
  row->Expanded = node.Expanded;
  row->Position = static_cast<int>(siblings.size());
  siblings.push_back(std::move(row));
  return *siblings.back();
}

// When sorting, one pass adds the plain folders and a second pass adds everything else, each in
// model order. Example: children [feed A, folder B, smart C] give B, A, C. With DoNotSortFolders
// there is only the second pass, which keeps the model order A, B, C.
void TChannelTreeRows::AddSubtree(TTreeRow* parent,
                                  std::vector<std::unique_ptr<TTreeRow>>& siblings, TFolder& folder,
                                  TSmartFolder* smart) {
  if (!fOptions.DoNotSortFolders) {
    for (const auto& owned : folder.Children()) {
      TNodeItem* child = owned.get();
      if (IsPlainFolder(*child)) {
        AddChild(parent, siblings, *child, smart);
      }
    }
  }
  for (const auto& owned : folder.Children()) {
    TNodeItem* child = owned.get();
    if (fOptions.DoNotSortFolders || !IsPlainFolder(*child)) {
      AddChild(parent, siblings, *child, smart);
    }
  }
}

void TChannelTreeRows::AddChild(TTreeRow* parent, std::vector<std::unique_ptr<TTreeRow>>& siblings,
                                TNodeItem& node, TSmartFolder* smart) {
  // A smart folder always gets its own row with itself as Smart. Its own children come first, then
  // the nodes its scope selects.
  if (auto* smartFolder = dynamic_cast<TSmartFolder*>(&node)) {
    TTreeRow& row = AddRow(siblings, parent, node, smartFolder);
    AddSubtree(&row, row.Children, *smartFolder, smartFolder);
    AddSmartContent(row, *smartFolder);
    return;
  }
  if (auto* folder = dynamic_cast<TFolder*>(&node)) {
    // On the list tab a folder's children join the folder's own siblings under the same parent, so
    // nesting is flattened. Smart folders still get rows because the branch above handles them
    // first.
    if (fOptions.Tab == TTreeTab::ChannelList) {
      AddSubtree(parent, siblings, *folder, smart); // folders give no rows in a list
      return;
    }
    TTreeRow& row = AddRow(siblings, parent, node, smart);
    AddSubtree(&row, row.Children, *folder, smart);
    return;
  }
  AddRow(siblings, parent, node, smart);
}

// Scope content is added only on the "Smart Folders" tab or when this smart folder is the chosen
// root. Tree keeps the folder structure of the filter's root. List adds only the non-folder nodes
// in scope, all directly under the smart-folder row. The callback returns true for every node.
void TChannelTreeRows::AddSmartContent(TTreeRow& row, TSmartFolder& smart) {
  if (fOptions.Tab != TTreeTab::SmartFolders && fOptions.Root != &smart) {
    return;
  }
  switch (smart.Populate) {
  case TPopulate::DontShow:
    return;
  case TPopulate::Tree:
    AddScopeTree(row, smart.Filter().Root(), smart);
    return;
  case TPopulate::List:
    smart.Filter().Root().ForEach(
        [&](TNodeItem& node) {
          if (dynamic_cast<TFolder*>(&node) == nullptr && smart.InScope(node, false)) {
            AddRow(row.Children, &row, node, &smart);
          }
          return true;
        },
        true);
    return;
  }
}

// A folder is descended into only when InScope(folder, true) accepts it, so nodes below a refused
// folder are never visited.
void TChannelTreeRows::AddScopeTree(TTreeRow& parent, TFolder& folder, TSmartFolder& smart) {
  for (const auto& owned : folder.Children()) {
    TNodeItem* child = owned.get();
    auto* sub = dynamic_cast<TFolder*>(child);
    if (sub != nullptr && smart.InScope(*sub, true)) {
      TTreeRow& row = AddRow(parent.Children, &parent, *sub, &smart);
      AddScopeTree(row, *sub, smart);
    } else if (sub == nullptr && smart.InScope(*child, false)) {
      AddRow(parent.Children, &parent, *child, &smart);
    }
  }
}

// Children are pruned first, so a row survives when any descendant survives. The return value of a
// top row is ignored by Build, so top rows are never removed.
bool TChannelTreeRows::Prune(TTreeRow& row, const TNodeItem* keep) {
  bool childKept = false;
  for (auto& child : row.Children) {
    if (!Prune(*child, keep)) {
      child.reset();
    } else {
      childKept = true;
    }
  }
  // Drops the entries reset above, then renumbers the survivors.
  std::erase(row.Children, nullptr);
  Renumber(row.Children);
  const bool isSmart = row.Smart == row.Node;
  // Rows outside smart folders, smart-folder rows, rows with a kept child and the keep node always
  // stay. Any other row stays only when its criterion accepts at least one news item.
  if (row.Smart == nullptr || isSmart || childKept || row.Node == keep) {
    return true;
  }
  return row.Node->GetFilteredTotal(row.Criterion()) > 0;
}

// Maps each node to every row that shows it and counts the rows. Parent is set again from the tree
// as it stands after pruning.
void TChannelTreeRows::Index(TTreeRow& row) {
  fIndex[row.Node].push_back(&row);
  ++fCount;
  for (auto& child : row.Children) {
    child->Parent = &row;
    Index(*child);
  }
}

void TChannelTreeRows::Build(TModelRoots& roots, const TTreeOptions& options,
                             const TNodeItem* keep) {
  fOptions = options;
  fTop.clear();
  fIndex.clear();
  fCount = 0;
  // Only these two cases can produce rows below smart folders, so only they are pruned.
  fFiltered = options.Tab == TTreeTab::SmartFolders || options.Root != nullptr;
  if (options.Root != nullptr) {
    TTreeRow& row = AddRow(fTop, nullptr, *options.Root, dynamic_cast<TSmartFolder*>(options.Root));
    row.Expanded = true;
    if (row.Smart != nullptr) {
      AddSubtree(&row, row.Children, *options.Root, row.Smart);
      AddSmartContent(row, *row.Smart);
    } else {
      AddSubtree(&row, row.Children, *options.Root, nullptr);
    }
  } else {
    switch (options.Tab) {
    case TTreeTab::ChannelTree: {
      // The channels root gets its own row only when some other root row may show. When every Hide
      // flag is set, the channels' children become the top rows.
      const bool rootRows = !options.HideOutgoing || !options.HideBlogs || !options.HideSearches ||
                            !options.HideFavourites || !options.HideRecycler;
      if (rootRows) {
        TTreeRow& row = AddRow(fTop, nullptr, roots.Channels(), nullptr);
        AddSubtree(&row, row.Children, roots.Channels(), nullptr);
      } else {
        AddSubtree(nullptr, fTop, roots.Channels(), nullptr);
      }
      const std::pair<bool, TFolder*> others[] = {{options.HideOutgoing, &roots.Outgoing()},
                                                  {options.HideBlogs, &roots.MyBlogs()},
                                                  {options.HideFavourites, &roots.Favourites()}};
      for (const auto& [hidden, root] : others) {
        if (!hidden) {
          TTreeRow& row = AddRow(fTop, nullptr, *root, nullptr);
          AddSubtree(&row, row.Children, *root, nullptr);
        }
      }
      break;
    }
    // Each root's children go straight to the top level, with folders dissolved by AddChild.
    case TTreeTab::ChannelList:
      AddSubtree(nullptr, fTop, roots.Channels(), nullptr);
      if (!options.HideOutgoing) {
        AddSubtree(nullptr, fTop, roots.Outgoing(), nullptr);
      }
      if (!options.HideBlogs) {
        AddSubtree(nullptr, fTop, roots.MyBlogs(), nullptr);
      }
      if (!options.HideFavourites) {
        AddSubtree(nullptr, fTop, roots.Favourites(), nullptr);
      }
      break;
    case TTreeTab::SmartFolders: {
      TTreeRow& row = AddRow(fTop, nullptr, roots.Views(), nullptr);
      AddSubtree(&row, row.Children, roots.Views(), nullptr);
      break;
    }
    }
    // The recycler row has no children. It is always shown on the smart-folders tab and otherwise
    // unless hidden.
    if (!options.HideRecycler || options.Tab == TTreeTab::SmartFolders) {
      AddRow(fTop, nullptr, roots.Recycler(), nullptr);
    }
  }
  if (fFiltered) {
    for (auto& row : fTop) {
      Prune(*row, keep);
    }
  }
  // Indexing after pruning means fIndex and Count hold only surviving rows.
  for (auto& row : fTop) {
    Index(*row);
  }
}

// Pre-order walk with an explicit stack; siblings are pushed in reverse so they pop in order.
// Example: top rows [A, B], where A has [A1, A2], gives A, A1, A2, B.
std::vector<TTreeRow*> TChannelTreeRows::Flat() const {
  std::vector<TTreeRow*> rows;
  rows.reserve(fCount);
  std::vector<TTreeRow*> stack;
  for (auto it = fTop.rbegin(); it != fTop.rend(); ++it) {
    stack.push_back(it->get());
  }
  while (!stack.empty()) {
    TTreeRow* row = stack.back();
    stack.pop_back();
    rows.push_back(row);
    for (auto it = row->Children.rbegin(); it != row->Children.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  return rows;
}

// The static empty vector lets an unknown node return a reference too. The returned vectors are
// cleared by the next Build.
const std::vector<TTreeRow*>& TChannelTreeRows::RowsOf(const TNodeItem* node) const {
  static const std::vector<TTreeRow*> kNone;
  const auto found = fIndex.find(node);
  return found != fIndex.end() ? found->second : kNone;
}

std::vector<TRootChoice> RootChoices(TModelRoots& roots, const TTreeOptions& options) {
  // The null entry at depth 0 is " ( all ) ".
  std::vector<TRootChoice> choices{{nullptr, 0}};
  if (options.Tab == TTreeTab::SmartFolders) {
    AddChoices(choices, roots.Views(), 0);
    return choices;
  }
  AddChoices(choices, roots.Channels(), 0);
  if (!options.HideOutgoing) {
    AddChoices(choices, roots.Outgoing(), 0);
  }
  if (!options.HideBlogs) {
    AddChoices(choices, roots.MyBlogs(), 0);
  }
  if (!options.HideFavourites) {
    AddChoices(choices, roots.Favourites(), 0);
  }
  return choices;
}

} // namespace qs
