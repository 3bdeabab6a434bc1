// forms/smart_folder_editor.h: TSmartFolderEditor, the logic of the smart folder properties
// window: the folder fields and the Populate choice ("General"), the checked tree of the
// Channels root ("Search Scope"), the condition tree ("Search Criteria") and what OK does.
//
// The window shows these values, passes the user's changes back and calls Accept on OK. Also
// CreateUntitledSmartFolder, the smart folder the "new smart folder" command opens the window for.
#pragma once

#include "forms/condition_tree.h"
#include "model/smart_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace qs {

// TScopeRow is one row of the scope tree: a node of the Channels root, its depth (0 for the
// root) and its check box.
struct TScopeRow {
  TNodeItem* Node = nullptr;
  int Depth = 0;
  bool IsFolder = false;
  bool Expanded = false;
  bool Checked = false;
};

class TSmartFolderEditor {
public:
  // Loads the window from the folder. The scope tree lists the filter's root and every
  // node below it, each folder's subfolders before its other nodes unless doNotSortFolders
  // (View\DoNotSortFolders); isNew gives the caption of a new smart folder.
  TSmartFolderEditor(TSmartFolder& folder, bool doNotSortFolders, bool isNew = false);

  // Caption is "New Smart Folder" or "Smart Folder Properties".
  std::string Caption() const;

  // "General".
  std::string Name;
  bool Syndicate = false; // "Syndicate news for all underlying channels"
  bool NoSync = false;
  TPopulate Populate = TPopulate::DontShow;
  static const std::vector<std::string>& PopulateChoices();

  // "Search Scope": rows in tree order.
  std::vector<TScopeRow>& ScopeRows() { return fScope; }
  const std::vector<TScopeRow>& ScopeRows() const { return fScope; }
  // SelectAll checks the root row alone; UnselectAll clears every check mark.
  void SelectAll();
  void UnselectAll();

  // "Search Criteria".
  TConditionTree& Conditions() { return fConditions; }

  // Accept is OK: an empty message after the folder took the values (Populate, the
  // conditions, the sources as the checked rows in tree order, the folder fields; its views
  // are dropped and the channel tree rebuilt), else the message and nothing changed.
  std::string Accept();

private:
  TSmartFolder& fFolder;
  bool fNew;
  std::vector<TScopeRow> fScope;
  TConditionTree fConditions;
};

// CreateUntitledSmartFolder is a smart folder as the "new smart folder" command makes it
// before the window opens: "Untitled", created now, syndicated, shown as a tree, the
// Channels root as its filter's root and only source.
std::unique_ptr<TSmartFolder> CreateUntitledSmartFolder(TFolder& channels, TDateTime now);

// NewSmartFolderParent is the folder a new smart folder goes into: the selected folder of
// the Views tree, the folder holding the selected smart folder, or else the Views root.
TFolder& NewSmartFolderParent(TFolder& views, TNodeItem* selected);

} // namespace qs
