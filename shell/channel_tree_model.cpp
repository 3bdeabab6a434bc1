// shell/channel_tree_model.cpp: the channel tree's cells, fonts, icons and changed rows.
#include "shell/channel_tree_model.h"

#include "forms/news_row_look.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/site.h"
#include "model/smart_folder.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

namespace qs {

TChannelTreeModel::TChannelTreeModel(QObject* parent)
    : QAbstractItemModel(parent), fFolder(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      fSmartFolder(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView)),
      fChannel(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
      fRecycler(QApplication::style()->standardIcon(QStyle::SP_TrashIcon)) {}

void TChannelTreeModel::Rebuild(TModelRoots& roots, const TTreeOptions& options,
                                const TNodeItem* keep) {
  // Every QModelIndex carries a raw TTreeRow pointer into fRows, so the rebuild must sit inside a
  // reset. The cached counts and the noted changes are keyed by row and node pointers, so both are
  // dropped with the old rows.
  beginResetModel();
  fRows.Build(roots, options, keep);
  fChanged.clear();
  fCounts.clear();
  endResetModel();
}

void TChannelTreeModel::SetLook(const QFont& font, const QColor& flagged) {
  fFonts.SetBase(font);
  fFlaggedColour = flagged;
  // Font and colour touch every cell. This signals the top-level rows across all columns. With no
  // rows nothing is emitted, because index(-1, …) would be invalid.
  const int rows = rowCount();
  if (rows > 0) {
    emit dataChanged(index(0, 0), index(rows - 1, kColumnCount - 1));
  }
}

TTreeRow* TChannelTreeModel::RowOf(const QModelIndex& index) const {
  // The internal pointer is the TTreeRow that index() or IndexOf stored in createIndex.
  return index.isValid() ? static_cast<TTreeRow*>(index.internalPointer()) : nullptr;
}

QModelIndex TChannelTreeModel::IndexOf(const TTreeRow* row, int column) const {
  // Position is the row's place among its parent's children, so this yields the same index that
  // index() would create for it.
  return row != nullptr ? createIndex(row->Position, column, const_cast<TTreeRow*>(row))
                        : QModelIndex();
}

void TChannelTreeModel::MarkChanged(const TNodeItem* node) {
  // The walk goes from the node up to the top. An insert fails when the node is already noted, and
  // since every walk runs up to the top, its ancestors are then noted too. Example: noting channel
  // C under folder F under root R notes C, F and R; noting C's sibling D then notes D and stops at
  // F.
  for (; node != nullptr; node = node->Parent()) {
    if (!fChanged.insert(node).second) {
      break; // its ancestors are noted already
    }
  }
}

size_t TChannelTreeModel::RefreshChanged() {
  size_t rows = 0;
  for (const TNodeItem* node : fChanged) {
    // A node can show in several rows. Each of those rows drops its cached counts, so data()
    // counts them again, and each is repainted across every column.
    for (const TTreeRow* row : fRows.RowsOf(node)) {
      fCounts.erase(row);
      emit dataChanged(IndexOf(row, 0), IndexOf(row, kColumnCount - 1));
      ++rows;
    }
  }
  // The set is emptied after the pass, so a node is repainted again only once it is noted anew.
  fChanged.clear();
  return rows;
}

QModelIndex TChannelTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // An invalid parent maps to a null row, which Children takes as the top level.
  const auto& rows = fRows.Children(RowOf(parent));
  // A row or column out of range gives an invalid index instead of reading past the vector.
  if (row < 0 || static_cast<size_t>(row) >= rows.size() || column < 0 || column >= kColumnCount) {
    return {};
  }
  return createIndex(row, column, rows[static_cast<size_t>(row)].get());
}

QModelIndex TChannelTreeModel::parent(const QModelIndex& child) const {
  const TTreeRow* row = RowOf(child);
  return row != nullptr ? IndexOf(row->Parent) : QModelIndex();
}

int TChannelTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 items have children, as tree views expect.
  if (parent.column() > 0) {
    return 0;
  }
  return static_cast<int>(fRows.Children(RowOf(parent)).size());
}

int TChannelTreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return kColumnCount;
}

const TChannelTreeModel::TCounts& TChannelTreeModel::CountsOf(const TTreeRow& row) const {
  // A cached entry is returned without walking the news. fCounts is mutable so the const data()
  // can fill it on first use.
  const auto found = fCounts.find(&row);
  if (found != fCounts.end()) {
    return found->second;
  }
  TNodeItem& node = *row.Node;
  // The counts go through the row's own criterion, so one node can show different counts in
  // different rows.
  const INewsFilter* criterion = row.Criterion();
  return fCounts[&row] = {node.GetFilteredUnread(criterion), node.GetFilteredTotal(criterion),
                          node.HasFlagged()};
}

QIcon TChannelTreeModel::IconOf(const TNodeItem& node) const {
  // Identity with the recycle bin is tested before any type check, so the bin gets its own picture
  // whatever its type.
  if (&node == &Roots().Recycler()) {
    return fRecycler;
  }
  // The smart folder test comes before the folder test, so a smart folder that is also a TFolder
  // still gets the smart folder picture.
  if (dynamic_cast<const TSmartFolder*>(&node) != nullptr) {
    return fSmartFolder;
  }
  if (dynamic_cast<const TFolder*>(&node) != nullptr) {
    return fFolder;
  }
  return fChannel;
}

QVariant TChannelTreeModel::data(const QModelIndex& index, int role) const {
  const TTreeRow* row = RowOf(index);
  if (row == nullptr) {
    return {};
  }
  TNodeItem& node = *row->Node;
  const int column = index.column();
  switch (role) {
  case Qt::DisplayRole:
    switch (column) {
    case kChannelColumn: {
      QString text = QString::fromStdString(node.Name);
      // Unread is counted here only when it will be appended. Example: a channel named World with
      // 5 unread reads "World (5)"; with 0 unread it stays "World".
      const int unread = fAppendUnread ? CountsOf(*row).Unread : 0;
      if (unread > 0) {
        text += QStringLiteral(" (%1)").arg(unread);
      }
      return text;
    }
    case kUnreadColumn:
      return CountsOf(*row).Unread;
    case kTotalColumn:
      return CountsOf(*row).Total;
    case kStatusColumn:
      return QString::fromStdString(node.GetStatusText());
    default:
      return {};
    }
  case Qt::DecorationRole:
    return column == kChannelColumn ? QVariant(IconOf(node)) : QVariant();
  case Qt::FontRole: {
    const auto* site = dynamic_cast<const TSite*>(&node);
    // Only a site picks a font by the script of its character set. Every other node uses the Any
    // script.
    QFont font = fFonts.For(site != nullptr ? CharsetScript(site->Charset) : TScript::Any);
    if (column == kChannelColumn || column == kUnreadColumn) {
      // Bold marks unread, only in the name and unread columns, and only while unread is above 0.
      font.setBold(CountsOf(*row).Unread > 0);
    }
    return font;
  }
  case Qt::ForegroundRole:
    if (column == kChannelColumn && CountsOf(*row).Flagged) {
      return fFlaggedColour;
    }
    return {};
  case kRightToLeftRole:
    // The row delegate reads this to draw the name right to left. Only sites qualify, even when
    // another kind of node has NameRtl set.
    return column == kChannelColumn && node.NameRtl && dynamic_cast<const TSite*>(&node) != nullptr;
  case Qt::ToolTipRole:
    return QString::fromStdString(node.GetStateText());
  case Qt::TextAlignmentRole:
    return column == kUnreadColumn || column == kTotalColumn
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant();
  default:
    return {};
  }
}

QVariant TChannelTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  switch (section) {
  case kChannelColumn:
    return tr("Channel");
  case kUnreadColumn:
    return tr("Unread");
  case kTotalColumn:
    return tr("Total");
  case kStatusColumn:
    return tr("Status");
  default:
    return {};
  }
}

Qt::ItemFlags TChannelTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    // The invalid index stands for the space outside the rows. It is drop-enabled so the view
    // still gets drag events there; the pane's view decides what a drop does.
    return Qt::ItemIsDropEnabled;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

} // namespace qs
