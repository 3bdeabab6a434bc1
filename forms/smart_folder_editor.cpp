// forms/smart_folder_editor.cpp: the smart folder properties window's values, its scope tree
// and the changes OK makes to the folder.
#include "forms/smart_folder_editor.h"

#include <algorithm>

namespace qs {

namespace {

// Rows are added depth first, each node before its children, so the vector lists the tree in
// display order.
void AddScopeRows(std::vector<TScopeRow>& rows, TNodeItem& node, int depth,
                  const std::vector<TNodeItem*>& sources, bool doNotSortFolders) {
  auto* folder = dynamic_cast<TFolder*>(&node);
  const bool checked = std::find(sources.begin(), sources.end(), &node) != sources.end();
  // The root row is always expanded. A row is checked when its node is one of the filter's current
  // sources.
  rows.push_back({&node, depth, folder != nullptr, depth == 0 || node.Expanded, checked});
  if (folder == nullptr) {
    return;
  }
  std::vector<TNodeItem*> children;
  for (const auto& child : folder->Children()) {
    children.push_back(child.get());
  }
  if (!doNotSortFolders) {
    // stable_partition puts subfolders ahead of other nodes and keeps the order within each group.
    std::stable_partition(children.begin(), children.end(), [](const TNodeItem* child) {
      return dynamic_cast<const TFolder*>(child) != nullptr;
    });
  }
  for (TNodeItem* child : children) {
    AddScopeRows(rows, *child, depth + 1, sources, doNotSortFolders);
  }
}

} // namespace

TSmartFolderEditor::TSmartFolderEditor(TSmartFolder& folder, bool doNotSortFolders, bool isNew)
    : Name(folder.Name), Syndicate(folder.Syndicate), NoSync(folder.NoSync),
      Populate(folder.Populate), fFolder(folder), fNew(isNew) {
  const std::shared_ptr<const TFilterState> state = folder.Filter().State();
  // The filter's root is always added, so fScope is never empty; SelectAll relies on this.
  AddScopeRows(fScope, folder.Filter().Root(), 0, state->Sources, doNotSortFolders);
  fConditions.Load(*state);
}

std::string TSmartFolderEditor::Caption() const {
  return fNew ? "New Smart Folder" : "Smart Folder Properties";
}

const std::vector<std::string>& TSmartFolderEditor::PopulateChoices() {
  static const std::vector<std::string> kChoices = {"Don't show", "Show as Tree", "Show as List"};
  return kChoices;
}

void TSmartFolderEditor::SelectAll() {
  UnselectAll();
  // Checking the root alone makes it the only source, as CreateUntitledSmartFolder sets it.
  fScope.front().Checked = true;
}

void TSmartFolderEditor::UnselectAll() {
  for (TScopeRow& row : fScope) {
    row.Checked = false;
  }
}

std::string TSmartFolderEditor::Accept() {
  // A name of only blanks and tabs is refused before the folder is changed.
  if (Name.find_first_not_of(" \t") == std::string::npos) {
    return "The smart folder needs a name.";
  }
  auto state = std::make_unique<TFilterState>();
  // Sources follow row order, so they come out in tree order, not in the order of the old sources.
  for (const TScopeRow& row : fScope) {
    if (row.Checked) {
      state->Sources.push_back(row.Node);
    }
  }
  fConditions.Store(*state);
  // The folder fields first, so that the rebuilt channel tree shows them.
  fFolder.Name = Name;
  fFolder.Syndicate = Syndicate;
  fFolder.NoSync = NoSync;
  fFolder.ApplyProperties(std::move(state), Populate);
  return {};
}

std::unique_ptr<TSmartFolder> CreateUntitledSmartFolder(TFolder& channels, TDateTime now) {
  auto folder = std::make_unique<TSmartFolder>();
  folder->Guid = TGuid::NewGuid();
  folder->Name = "Untitled";
  folder->AddDate = now;
  folder->Syndicate = true;
  folder->Populate = TPopulate::Tree;
  folder->Filter().SetRoot(&channels);
  // The Channels root is both the root of the scope tree and the filter's only source.
  folder->Filter().SetSources({&channels});
  return folder;
}

TFolder& NewSmartFolderParent(TFolder& views, TNodeItem* selected) {
  // With no selection, or one outside the Views tree, the new folder goes to the Views root.
  if (selected == nullptr || selected->TopFolder() != &views) {
    return views;
  }
  auto* folder = dynamic_cast<TFolder*>(selected);
  // A plain folder receives it. A smart folder or any other node passes it to its parent, or to
  // Views when it has none.
  if (folder != nullptr && dynamic_cast<TSmartFolder*>(folder) == nullptr) {
    return *folder;
  }
  return selected->Parent() != nullptr ? *selected->Parent() : views;
}

} // namespace qs
