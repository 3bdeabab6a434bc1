// shell/channel_tree_pane.cpp: the rows of the channel tree.
#include "shell/channel_tree_pane.h"

#include "model/folder.h"

namespace qs {
namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

void ForEachRow(QTreeWidgetItem* row, const std::function<void(QTreeWidgetItem&)>& visit) {
  for (int i = 0; i < row->childCount(); ++i) {
    visit(*row->child(i));
    ForEachRow(row->child(i), visit);
  }
}

} // namespace

TNodeItem* NodeOf(const QTreeWidgetItem* row) {
  return row == nullptr ? nullptr
                        : reinterpret_cast<TNodeItem*>(row->data(0, kNodeRole).value<quintptr>());
}

TChannelTreePane::TChannelTreePane(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ChannelTree");
  setHeaderHidden(true);
  setColumnCount(1);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { emit NodeSelected(NodeOf(current)); });
}

void TChannelTreePane::Rebuild(TFolder& root) {
  const TNodeItem* selected = SelectedNode();
  fRoot = &root;
  const QSignalBlocker quiet(this);
  clear();
  AddChildren(invisibleRootItem(), root);
  expandAll();
  Select(selected);
}

void TChannelTreePane::AddChildren(QTreeWidgetItem* parent, TFolder& folder) {
  folder.ForEach(
      [&](TNodeItem& node) {
        auto* row = new QTreeWidgetItem(parent);
        row->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
        ShowNode(*row);
        if (auto* subfolder = dynamic_cast<TFolder*>(&node)) {
          AddChildren(row, *subfolder);
        }
        return true;
      },
      false);
}

void TChannelTreePane::ShowNode(QTreeWidgetItem& row) {
  TNodeItem& node = *NodeOf(&row);
  const int unread = node.GetUnreadCount();
  QString text = QString::fromStdString(node.Name);
  if (unread > 0) {
    text += QStringLiteral(" (%1)").arg(unread);
  }
  if (row.text(0) != text) {
    row.setText(0, text);
    QFont font = row.font(0);
    font.setBold(unread > 0);
    row.setFont(0, font);
  }
  row.setToolTip(0, QString::fromStdString(node.GetStateText()));
}

void TChannelTreePane::RefreshCounts() {
  ForEachRow(invisibleRootItem(), [](QTreeWidgetItem& row) { ShowNode(row); });
}

TNodeItem* TChannelTreePane::SelectedNode() const {
  return NodeOf(currentItem());
}

void TChannelTreePane::Select(const TNodeItem* node) {
  if (node == nullptr) {
    return;
  }
  ForEachRow(invisibleRootItem(), [&](QTreeWidgetItem& row) {
    if (NodeOf(&row) == node) {
      setCurrentItem(&row);
    }
  });
}

TFolder& TChannelTreePane::SelectedFolder() const {
  TNodeItem* node = SelectedNode();
  if (auto* folder = dynamic_cast<TFolder*>(node)) {
    return *folder;
  }
  if (node != nullptr && node->Parent() != nullptr) {
    return *node->Parent();
  }
  return *fRoot;
}

} // namespace qs
