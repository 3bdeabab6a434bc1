// shell/channel_tree_pane.cpp: the tab strip, the root selector, the tree view and dragging.
#include "shell/channel_tree_pane.h"

#include "forms/columns_settings_list.h"
#include "forms/unread_walk.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/site.h"
#include "model/smart_folder.h"
#include "settings/configuration.h"
#include "settings/settings_store.h"
#include "shell/channel_tree_model.h"
#include "shell/colour_values.h"
#include "shell/columns_dialog.h"
#include "shell/header_sections.h"
#include "shell/news_list_model.h"
#include "shell/script_fonts.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextOption>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qs {
namespace {

// Compares by identity with the one recycle bin node held by Roots().
bool IsRecycler(const TNodeItem& node) {
  return &node == &Roots().Recycler();
}

// TChannelRowDelegate draws the name of a channel whose name reads right to left in that
// reading order, where the other names stand (beside the row's picture).
class TChannelRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Every cell that does not read right to left takes the default painting.
    if (!index.data(TChannelTreeModel::kRightToLeftRole).toBool()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    // The text rectangle is taken while the option still holds its text, so the name sits where
    // the other names stand, beside the picture.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
    const QString text = cell.text;
    // The text is cleared before the style draws the cell, so the style paints background,
    // selection and picture but no text, and the name is drawn by hand below.
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // AlignAbsolute keeps AlignLeft meaning the left edge even with a right-to-left direction, so
    // the name starts where left-to-right names start.
    QTextOption layout(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout.setTextDirection(Qt::RightToLeft);
    layout.setWrapMode(QTextOption::NoWrap);
    // The text gets 2 pixels of room on each side and is elided to that width, so a long name
    // never runs past the cell.
    const QRect inner = area.adjusted(2, 0, -2, 0);
    painter->drawText(QRectF(inner),
                      QFontMetrics(cell.font).elidedText(text, Qt::ElideRight, inner.width()),
                      layout);
    painter->restore();
  }
};

} // namespace

// TChannelTreeView takes drops of its own rows and of news rows.
class TChannelTreeView : public QTreeView {
public:
  explicit TChannelTreeView(TChannelTreePane& pane) : fPane(pane) {}

protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Space with no modifier goes to the pane as an unread request and never reaches QTreeView.
    // Space with a modifier keeps the view's own handling.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
      emit fPane.UnreadRequested();
      return;
    }
    QTreeView::keyPressEvent(event);
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (Dragged(event) != TDragged::None) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    // The base handler runs first so the view scrolls and moves its drop indicator. The accept or
    // ignore below then overrides its verdict.
    QTreeView::dragMoveEvent(event);
    TNodeItem* target = TargetOf(event);
    const bool ok = target != nullptr && Accepts(Dragged(event), *target);
    if (ok) {
      // Rows of this tree are moved; news rows are copied.
      event->setDropAction(Dragged(event) == TDragged::Nodes ? Qt::MoveAction : Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dropEvent(QDropEvent* event) override {
    TNodeItem* target = TargetOf(event);
    const TDragged dragged = Dragged(event);
    event->setDropAction(Qt::IgnoreAction); // the view must not remove dragged rows itself
    event->accept();
    if (target == nullptr || !Accepts(dragged, *target)) {
      return;
    }
    if (dragged == TDragged::Nodes) {
      // The rows go away with the rebuild: after the drag has ended.
      std::vector<TNodeItem*> nodes = fPane.SelectedNodes();
      // Both the node list and the target pointer are captured by value. The pane is the context
      // object, so the call is dropped if the pane is gone before it runs.
      QTimer::singleShot(0, &fPane,
                         [pane = &fPane, nodes, target] { pane->DropNodes(nodes, *target); });
    } else if (fPane.DraggedNews && IsRecycler(*target)) {
      // Deleting takes the rows out of the list the drag started from: after the drag.
      QTimer::singleShot(0, &fPane, [pane = &fPane, items = fPane.DraggedNews(), target] {
        pane->DropNews(items, *target);
      });
    } else if (fPane.DraggedNews) {
      // Copying into a channel leaves the source list untouched, so it runs at once, inside the
      // drop.
      fPane.DropNews(fPane.DraggedNews(), *target);
    }
  }

private:
  enum class TDragged { None, Nodes, News };

  TDragged Dragged(const QDropEvent* event) const {
    // Any drag started by this view counts as rows of this tree, whatever its MIME data holds.
    if (event->source() == this) {
      return TDragged::Nodes;
    }
    // News needs both the MIME type and a DraggedNews callback, because the items are read through
    // that callback and not from the MIME data.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kNewsMimeType)) && fPane.DraggedNews) {
      return TDragged::News;
    }
    return TDragged::None;
  }
  TNodeItem* TargetOf(const QDropEvent* event) const {
    // A point over empty space maps to no row, so there is no target and the drop is refused.
    const TTreeRow* row = fPane.Model()->RowOf(indexAt(event->position().toPoint()));
    return row != nullptr ? row->Node : nullptr;
  }
  bool Accepts(TDragged dragged, TNodeItem& target) const {
    if (dragged == TDragged::Nodes) {
      const std::vector<TNodeItem*> nodes = fPane.SelectedNodes();
      // Dropping onto the current node is refused before the general rules are checked.
      return &target != fPane.SelectedNode() && TChannelTreePane::CanDropNodes(nodes, target);
    }
    if (dragged == TDragged::News) {
      return TChannelTreePane::CanDropNews(fPane.DraggedNews(), target);
    }
    return false;
  }

  TChannelTreePane& fPane;
};

TChannelTreePane::TChannelTreePane(QWidget* parent)
    : QWidget(parent), fModel(new TChannelTreeModel(this)), fTabs(new QTabBar),
      fRootSelector(new QComboBox), fView(new TChannelTreeView(*this)) {
  setObjectName("ChannelTree");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  fTabs->setObjectName("ChannelTreeTabs");
  fTabs->addTab(tr("Channel Tree"));
  fTabs->addTab(tr("Channel List"));
  fTabs->addTab(tr("Smart Folders"));
  fTabs->setExpanding(false);
  fRootSelector->setObjectName("FolderCBX");
  layout->addWidget(fTabs);
  layout->addWidget(fRootSelector);
  layout->addWidget(fView);

  fView->setObjectName("ChannelTreeView");
  fView->setModel(fModel);
  fView->setItemDelegate(new TChannelRowDelegate(fView));
  fView->setUniformRowHeights(true);
  fView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fView->setDragEnabled(true);
  fView->setAcceptDrops(true);
  fView->setDropIndicatorShown(true);
  fView->setDragDropMode(QAbstractItemView::DragDrop);
  fView->header()->setStretchLastSection(false);
  fView->header()->setSectionResizeMode(TChannelTreeModel::kChannelColumn, QHeaderView::Stretch);
  // Only the Channel column is shown at first, so the header, with one visible section, is hidden
  // too.
  for (const int column : {TChannelTreeModel::kUnreadColumn, TChannelTreeModel::kTotalColumn,
                           TChannelTreeModel::kStatusColumn}) {
    fView->header()->setSectionHidden(column, true);
  }
  fView->setHeaderHidden(true);
  // fColumns keeps this default layout. Stored header state is read against it.
  fColumns = CaptureHeaderSections(*fView->header(), {});
  // RunDialog is replaceable. By default it runs the dialog modally and returns its result code.
  RunDialog = [](QDialog& dialog) {
    return dialog.exec();
  };

  connect(fView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // A rebuild resets the model and reselects, which moves the current index. fRebuilding keeps
    // those moves from being reported, and Rebuild reports any real change itself.
    if (!fRebuilding) {
      emit NodeSelected(SelectedNode());
    }
  });
  connect(fView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (const TTreeRow* row = fModel->RowOf(index)) {
      // Expansion is kept on the node rather than the row, so it survives the rebuild that
      // recreates all rows; ApplyExpansion reads it back.
      row->Node->Expanded = true;
    }
  });
  connect(fView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (const TTreeRow* row = fModel->RowOf(index)) {
      row->Node->Expanded = false;
    }
  });
  connect(fView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    const TTreeRow* row = fModel->RowOf(index);
    // A double click asks for an update only on a site. Other nodes keep the view's default double
    // click.
    if (row != nullptr && dynamic_cast<TSite*>(row->Node) != nullptr) {
      emit UpdateRequested(row->Node);
    }
  });
  connect(fTabs, &QTabBar::currentChanged, this,
          [this](int tab) { SetTab(static_cast<TTreeTab>(tab)); });
  connect(fRootSelector, &QComboBox::activated, this, [this](int entry) {
    // Each entry's data holds a TFolder pointer as quintptr. The all-roots entry holds 0, which
    // becomes a null root.
    auto* folder = reinterpret_cast<TFolder*>(fRootSelector->itemData(entry).value<quintptr>());
    SetRoot(folder);
  });
}

void TChannelTreePane::ApplySettings(const TConfiguration& settings) {
  fOptions.HideOutgoing = settings.HideOutgoing();
  fOptions.HideBlogs = settings.HideBlogs();
  fOptions.HideSearches = settings.HideSearches();
  fOptions.HideFavourites = settings.HideFavourites();
  fOptions.HideRecycler = settings.HideRecycler();
  fOptions.DoNotSortFolders = settings.DoNotSortFolders();
  fView->setAlternatingRowColors(settings.StripedSites());
  fModel->SetLook(PaneFont(settings.ChannelsFont(), static_cast<int>(settings.ChannelsFontSize())),
                  ColourOf(static_cast<int32_t>(settings.ChannelsFlaggedFontColor()), palette()));
  // The options have changed, so the rows are built again.
  Rebuild();
}

void TChannelTreePane::LoadState(const TSettingsStore& store) {
  // A missing or unreadable stored GUID gives the null GUID, which Rebuild turns into no root,
  // that is, all roots.
  fTreeRoot = TGuid::FromString(store.ReadString("MainForm", "FolderCBX", "")).value_or(TGuid());
  fSmartRoot =
      TGuid::FromString(store.ReadString("MainForm", "SmartFolderCBX", "")).value_or(TGuid());
  // The stored tab is clamped to the three tabs, 0 to 2, so a bad value cannot produce an
  // undefined TTreeTab.
  const int tab = std::clamp(store.ReadInteger("View", "SitesViewIdx", 0), 0, 2);
  fOptions.Tab = static_cast<TTreeTab>(tab);
  // The state starts from the default sections. They are applied only when a stored state was
  // actually read.
  THeaderState columns{fColumns, 0};
  if (ReadHeaderState(store, kSiteHeaderKey, columns)) {
    ApplySections(columns.Sections);
  }
  // Blocking the strip's signals keeps this setCurrentIndex from reaching SetTab, which would
  // rebuild and emit NodeSelected. A single Rebuild follows.
  const QSignalBlocker quiet(fTabs);
  fTabs->setCurrentIndex(tab);
  Rebuild();
}

void TChannelTreePane::SaveState(TSettingsStore& store) const {
  store.WriteInteger("View", "SitesViewIdx", static_cast<int>(fOptions.Tab));
  store.WriteString("MainForm", "FolderCBX", fTreeRoot.ToString());
  store.WriteString("MainForm", "SmartFolderCBX", fSmartRoot.ToString());
  // The live header is captured against fColumns so sections the header lacks keep their known
  // settings.
  WriteHeaderState(store, kSiteHeaderKey, {CaptureHeaderSections(*fView->header(), fColumns), 0});
}

bool TChannelTreePane::EditColumns(QWidget* parent) {
  TfrmColumns dialog(CaptureHeaderSections(*fView->header(), fColumns),
                     HeaderCaptions(*fView->header()), parent);
  // A cancelled dialog leaves the columns as they were and returns false.
  if (RunDialog(dialog) != QDialog::Accepted) {
    return false;
  }
  ApplySections(dialog.Sections());
  return true;
}

void TChannelTreePane::ApplySections(const std::vector<THeaderSection>& sections) {
  QHeaderView& header = *fView->header();
  ApplyHeaderSections(header, sections);
  // fColumns is captured again, so later saves and edits start from the new layout.
  fColumns = CaptureHeaderSections(header, sections);
  // While the Unread column is hidden, the Channel cell carries the unread count instead.
  fModel->SetUnreadColumnHidden(header.isSectionHidden(TChannelTreeModel::kUnreadColumn));
  // The header shows only while two or more sections are visible. Example: 4 sections with 3
  // hidden leaves 1 visible, so the header is hidden.
  fView->setHeaderHidden(header.count() - header.hiddenSectionCount() <= 1);
  fView->viewport()->update();
}

void TChannelTreePane::SetTab(TTreeTab tab) {
  fOptions.Tab = tab;
  // The check avoids setting the strip to the tab it already shows. When it does change, the
  // blocker keeps the strip's signal from re-entering SetTab.
  if (fTabs->currentIndex() != static_cast<int>(tab)) {
    const QSignalBlocker quiet(fTabs);
    fTabs->setCurrentIndex(static_cast<int>(tab));
  }
  Rebuild();
  emit NodeSelected(SelectedNode());
}

void TChannelTreePane::SetRoot(TFolder* root) {
  (fOptions.Tab == TTreeTab::SmartFolders ? fSmartRoot : fTreeRoot) =
      root != nullptr ? root->Guid : TGuid();
  Rebuild();
  // NodeSelected is emitted whether or not the selection changed. Rebuild by itself emits only
  // when the old node could not be selected again.
  emit NodeSelected(SelectedNode());
}

void TChannelTreePane::FillRootSelector() {
  // The selector's signals are blocked while it is cleared and refilled.
  const QSignalBlocker quiet(fRootSelector);
  fRootSelector->clear();
  // Entry 0 stays current when the chosen root is not among the choices.
  int current = 0;
  for (const TRootChoice& choice : RootChoices(Roots(), fOptions)) {
    if (choice.Folder == nullptr) {
      fRootSelector->addItem(QString::fromUtf8(kAllRootsText), QVariant::fromValue(quintptr{0}));
      continue;
    }
    fRootSelector->addItem(fModel->IconOf(*choice.Folder),
                           QString(choice.Depth * 3, ' ') +
                               QString::fromStdString(choice.Folder->Name),
                           QVariant::fromValue(reinterpret_cast<quintptr>(choice.Folder)));
    // fOptions.Root was resolved by Rebuild before this runs, so the chosen root's entry becomes
    // current.
    if (choice.Folder == fOptions.Root) {
      current = fRootSelector->count() - 1;
    }
  }
  fRootSelector->setCurrentIndex(current);
}

void TChannelTreePane::Rebuild() {
  const TGuid& chosen = fOptions.Tab == TTreeTab::SmartFolders ? fSmartRoot : fTreeRoot;
  // The smart folders tab looks its GUID up only among the views, and the other tabs look only
  // outside them. A GUID that is not found, or that names something other than a folder, gives a
  // null root, that is, all roots.
  fOptions.Root = chosen.IsNull() ? nullptr
                                  : dynamic_cast<TFolder*>(Roots().FindNode(
                                        chosen, fOptions.Tab == TTreeTab::SmartFolders
                                                    ? root_set::kViews
                                                    : root_set::kAll & ~root_set::kViews));
  // The node is read before the model reset makes the current index invalid.
  TNodeItem* selected = SelectedNode();
  fRebuilding = true;
  fModel->Rebuild(Roots(), fOptions, selected);
  // The reset does not carry the unread column setting over to the new rows, so it is applied
  // again from the header.
  fModel->SetUnreadColumnHidden(fView->header()->isSectionHidden(TChannelTreeModel::kUnreadColumn));
  // The Channel List tab is flat, so it shows no expand marks.
  fView->setRootIsDecorated(fOptions.Tab != TTreeTab::ChannelList);
  // A reset leaves every branch collapsed. The nodes' stored expansion opens them again.
  ApplyExpansion({});
  FillRootSelector();
  // Select runs while fRebuilding is still set, so the reselection itself emits nothing.
  const bool reselected = Select(selected);
  fRebuilding = false;
  // When the old node has no row any more, listeners hear of the new current node, which may be
  // null. When nothing was selected before, nothing is emitted.
  if (!reselected && selected != nullptr) {
    emit NodeSelected(SelectedNode());
  }
}

void TChannelTreePane::ApplyExpansion(const QModelIndex& parent) {
  const int rows = fModel->rowCount(parent);
  for (int i = 0; i < rows; ++i) {
    const QModelIndex index = fModel->index(i, 0, parent);
    const TTreeRow* row = fModel->RowOf(index);
    // Leaves have nothing to expand or walk into.
    if (row->Children.empty()) {
      continue;
    }
    // Root nodes at the top level are always opened, whatever their stored state.
    const bool topRoot = row->Parent == nullptr && Roots().IsRoot(row->Node);
    if (row->Expanded || topRoot) {
      fView->expand(index);
    }
    // The walk goes into collapsed branches too, so their opened descendants are already open when
    // the branch is opened.
    ApplyExpansion(index);
  }
}

void TChannelTreePane::NodeChanged(const TNodeItem* node) {
  // The change is only noted here. The repaint waits for RefreshCounts, so many changes cost a
  // single pass.
  fModel->MarkChanged(node);
}

void TChannelTreePane::RefreshCounts() {
  if (fModel->Rows().Filtered()) {
    // With filtered rows, the rows themselves depend on the news, so only a full rebuild brings
    // them up to date.
    Rebuild(); // rows below smart folders come and go with their news
    return;
  }
  fModel->RefreshChanged();
}

TNodeItem* TChannelTreePane::SelectedNode() const {
  const TTreeRow* row = fModel->RowOf(fView->currentIndex());
  return row != nullptr ? row->Node : nullptr;
}

const INewsFilter* TChannelTreePane::Criterion() const {
  const TTreeRow* row = fModel->RowOf(fView->currentIndex());
  // The criterion applies only to rows beneath a smart folder. The smart folder's own row, where
  // Smart equals Node, gives null.
  return row != nullptr && row->Smart != row->Node ? row->Criterion() : nullptr;
}

bool TChannelTreePane::Select(const TNodeItem* node) {
  // A node without rows returns false and leaves the selection alone. Otherwise the first of its
  // rows is chosen.
  const std::vector<TTreeRow*>& rows = fModel->Rows().RowsOf(node);
  if (rows.empty()) {
    return false;
  }
  const QModelIndex index = fModel->IndexOf(rows.front());
  fView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  fView->scrollTo(index);
  return true;
}

const TTreeRow* TChannelTreePane::RowFor(const TNodeItem* node, const TNewsItem* item) const {
  const TTreeRow* focused = fModel->RowOf(fView->currentIndex());
  // When the focused row lies under a smart folder, only rows under that same folder are
  // considered. Otherwise every row of the node is.
  const TSmartFolder* enclosing = focused != nullptr ? focused->Smart : nullptr;
  for (const TTreeRow* row : fModel->Rows().RowsOf(node)) {
    if (enclosing != nullptr && row->Smart != enclosing) {
      continue;
    }
    const INewsFilter* criterion = row->Smart != row->Node ? row->Criterion() : nullptr;
    // Without an item or a filter, the first candidate row wins; otherwise it must be a row whose
    // filter matches the item. Example: with rows under two smart folders, and nothing focused
    // under either, the first folder whose criterion matches the item gives the row.
    if (item == nullptr || criterion == nullptr || criterion->Matches(*item)) {
      return row;
    }
  }
  return nullptr;
}

void TChannelTreePane::SelectRow(const TTreeRow& row) {
  const QModelIndex index = fModel->IndexOf(&row);
  fView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  fView->scrollTo(index);
}

std::vector<TNodeItem*> TChannelTreePane::SelectedNodes() const {
  std::vector<TNodeItem*> nodes;
  for (const QModelIndex& index : fView->selectionModel()->selectedRows()) {
    if (const TTreeRow* row = fModel->RowOf(index)) {
      nodes.push_back(row->Node);
    }
  }
  return nodes;
}

TFolder& TChannelTreePane::SelectedFolder() const {
  TNodeItem* node = SelectedNode();
  // Only a plain folder inside the Channels tree qualifies. A smart folder, or a folder under
  // another root, falls through to the cases below.
  if (auto* folder = dynamic_cast<TFolder*>(node); folder != nullptr &&
                                                   dynamic_cast<TSmartFolder*>(folder) == nullptr &&
                                                   folder->TopFolder() == &Roots().Channels()) {
    return *folder;
  }
  // Otherwise a node in the Channels tree gives its parent folder.
  if (node != nullptr && node->Parent() != nullptr && node->TopFolder() == &Roots().Channels()) {
    return *node->Parent();
  }
  // Anything else falls back to the top Channels folder.
  return Roots().Channels();
}

bool TChannelTreePane::StepToUnreadChannel(bool forward) {
  const std::vector<TTreeRow*> rows = fModel->Rows().Flat();
  std::optional<size_t> start;
  if (const TTreeRow* current = fModel->RowOf(fView->currentIndex())) {
    const auto at = std::find(rows.begin(), rows.end(), current);
    if (at != rows.end()) {
      start = static_cast<size_t>(at - rows.begin());
    }
  }
  const auto found = WalkCircular(rows.size(), start, forward, [&](size_t i) {
    TTreeRow& row = *rows[i];
    // Only news containers count, and only with unread news under the row's own criterion, so a
    // channel shown under a smart folder counts just its matching news.
    return dynamic_cast<TNewsContainer*>(row.Node) != nullptr &&
           row.Node->GetFilteredUnread(row.Criterion()) > 0;
  });
  if (!found) {
    return false;
  }
  const QModelIndex index = fModel->IndexOf(rows[*found]);
  fView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
  fView->scrollTo(index);
  return true;
}

bool TChannelTreePane::CanDropNodes(const std::vector<TNodeItem*>& nodes, TNodeItem& target) {
  if (nodes.empty()) {
    return false;
  }
  // The recycle bin takes any selection in which each node is accepted by it. The position rules
  // below do not apply to it.
  if (IsRecycler(target)) {
    return std::all_of(nodes.begin(), nodes.end(), [&](TNodeItem* node) {
      return node != &target && target.CanAccept({node, nullptr});
    });
  }
  for (TNodeItem* node : nodes) {
    const auto* folder = dynamic_cast<const TFolder*>(node);
    // A node is refused when it is the target itself or a root, when it cannot be dragged, when
    // the target will not accept it, when it is a folder above the target, or when it belongs to
    // another top folder. One refused node refuses the whole drop.
    if (node == &target || Roots().IsRoot(node) || !node->CanDrag() ||
        !target.CanAccept({node, nullptr}) ||
        (folder != nullptr && folder->IsAncestorOf(&target, true)) ||
        node->TopFolder() != target.TopFolder()) {
      return false;
    }
  }
  return true;
}

void TChannelTreePane::DropNodes(std::vector<TNodeItem*> nodes, TNodeItem& target) {
  // The rules are checked again because the deferred drop runs after the tree may have changed.
  if (!CanDropNodes(nodes, target)) {
    return;
  }
  if (IsRecycler(target)) {
    if (RecycleNodes) {
      RecycleNodes(nodes);
    }
    return;
  }
  // Nodes inside another dragged node move with it.
  std::erase_if(nodes, [&](const TNodeItem* node) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const TNodeItem* other) {
      const auto* folder = dynamic_cast<const TFolder*>(other);
      return other != node && folder != nullptr && folder->IsAncestorOf(node, true);
    });
  });
  auto* targetFolder = dynamic_cast<TFolder*>(&target);
  for (TNodeItem* node : nodes) {
    TNodeList* from = node->Owner();
    // Extract hands the node's ownership over from its old list, so the node is never owned by two
    // lists.
    std::unique_ptr<TNodeItem> owned = from->Extract(node);
    if (targetFolder != nullptr) {
      // Dropped on a folder, the node becomes its last child.
      targetFolder->Children().Add(std::move(owned));
    } else {
      // Inserted just before the target: the target and what follows it go after the node.
      TNodeList* list = target.Owner();
      // The target's place is read after the node's own extraction, so it stays right when both
      // share a list. Example: the list [A, T, B] with N dropped on T gives rest = [T, B], leaves
      // [A], and ends as [A, N, T, B].
      const auto at = static_cast<size_t>(list->IndexOf(&target));
      std::vector<std::unique_ptr<TNodeItem>> rest;
      while (list->Count() > at) {
        rest.push_back(list->Extract(list->At(at)));
      }
      list->Add(std::move(owned));
      for (auto& next : rest) {
        list->Add(std::move(next));
      }
    }
  }
  // The rows are rebuilt for the new structure, and then the first moved node is selected.
  Rebuild();
  Select(nodes.front());
  if (SaveTree) {
    // Only the tree of the target's top folder is saved; the rules above require every moved node
    // to share that top folder.
    SaveTree(*dynamic_cast<TFolder*>(const_cast<TNodeItem*>(target.TopFolder())));
  }
}

bool TChannelTreePane::CanDropNews(const std::vector<TNewsItemPtr>& items,
                                   const TNodeItem& target) {
  return !items.empty() && std::all_of(items.begin(), items.end(), [&](const TNewsItemPtr& item) {
    // An empty list or a null item refuses the whole drop. News already deleted cannot go to the
    // recycle bin.
    return item != nullptr && target.CanAccept({nullptr, item.get()}) &&
           !(IsRecycler(target) && item->IsDeleted());
  });
}

bool TChannelTreePane::DropNews(const std::vector<TNewsItemPtr>& items, TNodeItem& target) {
  auto* container = dynamic_cast<TNewsContainer*>(&target);
  // Only a news container can take news, and the same rules as the drag check apply.
  if (container == nullptr || !CanDropNews(items, target)) {
    return false;
  }
  if (IsRecycler(target)) {
    // Deleted as Edit > Delete deletes them; the recycle bin keeps no copies.
    if (RecycleNews) {
      RecycleNews(items);
    }
    return true;
  }
  for (const TNewsItemPtr& item : items) {
    TNewsItemPtr copy = item->Clone();
    // Each copy gets a new GUID and has its deleted and sync flags cleared, so it stands apart
    // from the original. Its read state passes to AddNews as the unread flag.
    copy->Guid = TGuid::NewGuid();
    copy->SetFlag(news_flag::kDeleted | news_flag::kSyncMark, false);
    const TDateTime received = item->Received;
    container->AddNews(copy, !item->IsRead(), received);
    copy->Received = received; // the copy keeps the item's received date
  }
  // The target is marked modified and told its content changed, so saving and the views pick up
  // the copies.
  target.SetModified(true);
  target.Notify(msg::kContentChanged);
  return true;
}

} // namespace qs
