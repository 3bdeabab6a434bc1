// forms/channel_tree_rows.h: TChannelTreeRows, the rows of the channel tree built from the
// model for a tab ("Channel Tree", "Channel List", "Smart Folders") and a chosen root, and
// the entries of the root selector.
//
// A row refers to its node and, below a smart folder, to that smart folder, whose filter is
// the row's view criterion; every text is read from the node when it is drawn. Rows below a
// smart folder are kept only when their node has news the criterion accepts, or a kept child
// (on the "Smart Folders" tab or with a chosen root); smart-folder rows are always kept.
#pragma once

#include "foundation/base/guid.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qs {

class INewsFilter;
class TFolder;
class TModelRoots;
class TNodeItem;
class TSmartFolder;

enum class TTreeTab { ChannelTree = 0, ChannelList = 1, SmartFolders = 2 };

struct TTreeRow {
  TNodeItem* Node = nullptr;
  TTreeRow* Parent = nullptr;
  std::vector<std::unique_ptr<TTreeRow>> Children;
  int Position = 0;
  // Smart is the nearest enclosing smart folder (the row's own for a smart-folder row).
  TSmartFolder* Smart = nullptr;
  bool Expanded = false;

  // Criterion is the filter the row's counts go through (null: all news).
  const INewsFilter* Criterion() const;
};

struct TTreeOptions {
  TTreeTab Tab = TTreeTab::ChannelTree;
  // Root is the folder chosen in the root selector (null: " ( all ) ").
  TFolder* Root = nullptr;
  bool HideOutgoing = false;
  bool HideBlogs = false;
  bool HideSearches = false;
  bool HideFavourites = false;
  bool HideRecycler = false;
  bool DoNotSortFolders = false;
};

class TChannelTreeRows {
public:
  // Build fills the rows for the options; keep (the selected node) stays shown.
  void Build(TModelRoots& roots, const TTreeOptions& options, const TNodeItem* keep = nullptr);

  const std::vector<std::unique_ptr<TTreeRow>>& Top() const { return fTop; }
  const std::vector<std::unique_ptr<TTreeRow>>& Children(const TTreeRow* parent) const {
    return parent != nullptr ? parent->Children : fTop;
  }
  // Flat lists every row, each before its children.
  std::vector<TTreeRow*> Flat() const;
  // RowsOf lists the rows that show the node (a node can appear under several smart folders).
  const std::vector<TTreeRow*>& RowsOf(const TNodeItem* node) const;
  // Filtered: rows below smart folders are filtered by their criterion.
  bool Filtered() const { return fFiltered; }
  size_t Count() const { return fCount; }

private:
  TTreeRow& AddRow(std::vector<std::unique_ptr<TTreeRow>>& siblings, TTreeRow* parent,
                   TNodeItem& node, TSmartFolder* smart);
  void AddSubtree(TTreeRow* parent, std::vector<std::unique_ptr<TTreeRow>>& siblings,
                  TFolder& folder, TSmartFolder* smart);
  void AddChild(TTreeRow* parent, std::vector<std::unique_ptr<TTreeRow>>& siblings, TNodeItem& node,
                TSmartFolder* smart);
  void AddSmartContent(TTreeRow& row, TSmartFolder& smart);
  void AddScopeTree(TTreeRow& parent, TFolder& folder, TSmartFolder& smart);
  // Prune drops filtered rows below smart folders; true when the row stays.
  bool Prune(TTreeRow& row, const TNodeItem* keep);
  void Index(TTreeRow& row);

  TTreeOptions fOptions;
  std::vector<std::unique_ptr<TTreeRow>> fTop;
  std::unordered_map<const TNodeItem*, std::vector<TTreeRow*>> fIndex;
  bool fFiltered = false;
  size_t fCount = 0;
};

// TRootChoice is an entry of the root selector: a folder and its depth (null: " ( all ) ").
struct TRootChoice {
  TFolder* Folder = nullptr;
  int Depth = 0;
};
// RootChoices lists " ( all ) " and then every folder: for the tree and list tabs below the
// channels root, then the outgoing, weblogs and favourites roots (each unless hidden); for
// the smart folders tab below the smart folders root.
std::vector<TRootChoice> RootChoices(TModelRoots& roots, const TTreeOptions& options);

inline constexpr const char* kAllRootsText = " ( all ) ";

} // namespace qs
