// shell/channel_tree_pane.h: TChannelTreePane, the channel tree: the tab strip ("Channel
// Tree", "Channel List", "Smart Folders"), the root selector and the tree view of the rows
// the tab and root give. Tree rows can be dragged onto folders of their own root; news rows
// dragged from the list are copied into the channel they are dropped on. Channels and news
// dropped on the recycle bin are handed to the window to delete (RecycleNodes, RecycleNews).
#pragma once

#include "forms/channel_tree_rows.h"
#include "model/columns_settings.h"
#include "model/news_item.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QDialog;
class QTabBar;
class QTreeView;

namespace qs {

class INewsFilter;
class TChannelTreeModel;
class TConfiguration;
class TFolder;
class TNodeItem;
class TSettingsStore;
struct TTreeRow;

class TChannelTreePane : public QWidget {
  Q_OBJECT

public:
  explicit TChannelTreePane(QWidget* parent = nullptr);

  // ApplySettings takes the hidden roots and folder order; the tree is rebuilt.
  void ApplySettings(const TConfiguration& settings);
  // LoadState and SaveState keep the tab, the two root choices and the tree's columns.
  void LoadState(const TSettingsStore& store);
  void SaveState(TSettingsStore& store) const;

  // Rebuild fills the tree again, keeping the selected node when it is still shown.
  void Rebuild();
  // NodeChanged notes a node whose counts or state changed; RefreshCounts repaints the
  // noted rows (on a filtered tree, rows may appear or go: it is built again).
  void NodeChanged(const TNodeItem* node);
  void RefreshCounts();

  TTreeTab Tab() const { return fOptions.Tab; }
  void SetTab(TTreeTab tab);
  // SetRoot chooses a folder in the root selector (null: " ( all ) ").
  void SetRoot(TFolder* root);
  // RootChosen: the root selector holds a folder, not " ( all ) ".
  bool RootChosen() const { return fOptions.Root != nullptr; }

  TNodeItem* SelectedNode() const;
  // SelectedNodes are the nodes of every selected row.
  std::vector<TNodeItem*> SelectedNodes() const;
  // Criterion is the view criterion of the selected row (its enclosing smart folder).
  const INewsFilter* Criterion() const;
  // Select focuses the first row of the node; false when it has none.
  bool Select(const TNodeItem* node);
  // RowFor is the row that shows the node for going to it (and to its item): within the smart
  // folder that encloses the selected row when one does, and only a row whose view criterion
  // accepts the item; null when there is none.
  const TTreeRow* RowFor(const TNodeItem* node, const TNewsItem* item) const;
  // SelectRow focuses and selects the row and scrolls it into view.
  void SelectRow(const TTreeRow& row);
  // SelectedFolder is the folder new channels go to: the selected folder, the selected
  // node's folder, or the channels root.
  TFolder& SelectedFolder() const;

  // StepToUnreadChannel walks the rows circularly from the selected one and selects the
  // first container with unread news under its row's criterion; false after a full turn.
  bool StepToUnreadChannel(bool forward);

  // EditColumns opens the "Columns" window on the tree's header ("Channel", "Unread",
  // "Total", "Status"); after OK the tree shows the chosen columns. False when cancelled.
  bool EditColumns(QWidget* parent);
  // RunDialog runs a window of the pane modally and returns its result (exec() by default;
  // tests drive the window instead).
  std::function<int(QDialog& dialog)> RunDialog;

  QTreeView* View() const { return fView; }
  TChannelTreeModel* Model() const { return fModel; }
  QTabBar* Tabs() const { return fTabs; }
  QComboBox* RootSelector() const { return fRootSelector; }

  // DraggedNews gives the news rows being dragged from the list; SaveTree writes a root's
  // database file after nodes moved.
  std::function<std::vector<TNewsItemPtr>()> DraggedNews;
  std::function<void(TFolder& root)> SaveTree;
  // RecycleNodes deletes the channels and folders dropped on the recycle bin (as Delete does,
  // with its question); RecycleNews deletes the news rows dropped there.
  std::function<void(const std::vector<TNodeItem*>& nodes)> RecycleNodes;
  std::function<void(const std::vector<TNewsItemPtr>& items)> RecycleNews;

  // CanDropNodes and DropNodes are the rules and the move of tree rows dropped on a node; on
  // the recycle bin they go to RecycleNodes.
  static bool CanDropNodes(const std::vector<TNodeItem*>& nodes, TNodeItem& target);
  void DropNodes(std::vector<TNodeItem*> nodes, TNodeItem& target);
  // CanDropNews: the target takes every item (the recycle bin takes none that is deleted
  // already: those are its own rows).
  static bool CanDropNews(const std::vector<TNewsItemPtr>& items, const TNodeItem& target);
  // DropNews copies news items into the target channel, or hands them to RecycleNews when the
  // target is the recycle bin; false when it takes none of them.
  bool DropNews(const std::vector<TNewsItemPtr>& items, TNodeItem& target);

signals:
  void NodeSelected(qs::TNodeItem* node);
  // UnreadRequested: Space was pressed in the tree (go to the next unread item).
  void UnreadRequested();
  // UpdateRequested: a channel's row was double-clicked.
  void UpdateRequested(qs::TNodeItem* node);

private:
  friend class TChannelTreeView;
  void FillRootSelector();
  void ApplyExpansion(const QModelIndex& parent);
  // ApplySections lays the sections over the tree's header; the header (captions) shows when
  // more than one column does.
  void ApplySections(const std::vector<THeaderSection>& sections);

  TChannelTreeModel* fModel;
  QTabBar* fTabs;
  QComboBox* fRootSelector;
  QTreeView* fView;
  TTreeOptions fOptions;
  TGuid fTreeRoot;                      // the choice for the tree and list tabs
  TGuid fSmartRoot;                     // the choice for the smart folders tab
  std::vector<THeaderSection> fColumns; // the tree's sections as last applied
  bool fRebuilding = false;
};

} // namespace qs
