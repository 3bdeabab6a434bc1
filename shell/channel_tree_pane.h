// shell/channel_tree_pane.h: TChannelTreePane, the channel tree as a plain tree of the
// Channels root: every folder and channel by name with its unread count.
#pragma once

#include <QTreeWidget>

namespace qs {

class TFolder;
class TNodeItem;

class TChannelTreePane : public QTreeWidget {
  Q_OBJECT

public:
  explicit TChannelTreePane(QWidget* parent = nullptr);

  // Rebuild fills the pane from root again, keeping the selected node when it is still there.
  void Rebuild(TFolder& root);
  // RefreshCounts rewrites every row's name and unread count.
  void RefreshCounts();

  TNodeItem* SelectedNode() const;
  void Select(const TNodeItem* node);
  // SelectedFolder is the folder new channels go to: the selected folder, the selected
  // node's folder, or the root.
  TFolder& SelectedFolder() const;

signals:
  void NodeSelected(qs::TNodeItem* node);

private:
  void AddChildren(QTreeWidgetItem* parent, TFolder& folder);
  static void ShowNode(QTreeWidgetItem& row);

  TFolder* fRoot = nullptr;
};

// NodeOf is the node a row of the pane stands for.
TNodeItem* NodeOf(const QTreeWidgetItem* row);

} // namespace qs
