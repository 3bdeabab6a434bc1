// shell/channel_tree_model.h: TChannelTreeModel, the channel tree's item model: the rows of
// forms/channel_tree_rows.h in the columns "Channel", "Unread", "Total" and "Status", every
// cell read from the node when it is drawn, in the tree's font (or one covering the script of
// a channel's character set). A change of a node repaints only the rows of
// that node and of the folders above it.
#pragma once

#include "forms/channel_tree_rows.h"
#include "shell/script_fonts.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>

#include <unordered_map>
#include <unordered_set>

namespace qs {

class TChannelTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  enum TColumn { kChannelColumn, kUnreadColumn, kTotalColumn, kStatusColumn, kColumnCount };
  // kRightToLeftRole is true for the "Channel" cell of a channel whose name reads right to
  // left (NameRtl).
  static constexpr int kRightToLeftRole = Qt::UserRole + 2;

  explicit TChannelTreeModel(QObject* parent = nullptr);

  void Rebuild(TModelRoots& roots, const TTreeOptions& options, const TNodeItem* keep);
  const TChannelTreeRows& Rows() const { return fRows; }
  TTreeRow* RowOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const TTreeRow* row, int column = 0) const;

  // The "Channel" cell appends " (N)" unread while the "Unread" column is hidden.
  void SetUnreadColumnHidden(bool hidden) { fAppendUnread = hidden; }
  // SetLook gives the tree's font (a channel's row takes a font that covers the script of its
  // character set) and the colour of channels holding flagged news.
  void SetLook(const QFont& font, const QColor& flagged);

  // MarkChanged notes that the node's counts or state changed; RefreshChanged repaints the
  // rows of the noted nodes and their ancestors (and returns how many).
  void MarkChanged(const TNodeItem* node);
  size_t RefreshChanged();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // IconOf is the picture of a node: folder, smart folder, channel or recycle bin.
  QIcon IconOf(const TNodeItem& node) const;

private:
  // TCounts are a row's counts as last read from its node: counting walks the news, so a
  // row is counted once and again only after its node was noted as changed.
  struct TCounts {
    int Unread = 0;
    int Total = 0;
    bool Flagged = false;
  };
  const TCounts& CountsOf(const TTreeRow& row) const;

  TChannelTreeRows fRows;
  mutable std::unordered_map<const TTreeRow*, TCounts> fCounts;
  std::unordered_set<const TNodeItem*> fChanged;
  bool fAppendUnread = true;
  TScriptFonts fFonts;
  QColor fFlaggedColour{0x80, 0x00, 0x00};
  QIcon fFolder, fSmartFolder, fChannel, fRecycler;
};

} // namespace qs
