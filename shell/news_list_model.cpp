// shell/news_list_model.cpp: the news list's cells, fonts and pictures.
#include "shell/news_list_model.h"
#include "shell/colour_values.h"
#include "shell/news_row_delegate.h"

#include "forms/news_row_look.h"
#include "foundation/text/author.h"
#include "foundation/text/list_format.h"
#include "foundation/text/text_util.h"
#include "model/news_container.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace qs {
namespace {

// Draws a 16×16 antialiased picture of an 8×8 circle centred in a transparent square, either
// filled or outlined in the colour.
QIcon Dot(const QColor& colour, bool filled) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.5));
  painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
  painter.drawEllipse(QRectF(4, 4, 8, 8));
  return QIcon(pixmap);
}

// Note is the picture of an attachment to download: a page with a folded corner, marked
// with a circle for a podcast.
QIcon Note(const QColor& colour, bool podcast) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker());
  painter.setBrush(colour);
  // The corner cut between (9,2) and (12,5) draws the page's fold. The outline is a darker shade
  // of the fill.
  painter.drawPolygon(
      QPolygon({QPoint(4, 2), QPoint(9, 2), QPoint(12, 5), QPoint(12, 14), QPoint(4, 14)}));
  // The white circle sits inside the page, from x 5.5 to 10.5 and y 7 to 12.
  if (podcast) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(5.5, 7, 5, 5));
  }
  return QIcon(pixmap);
}

// Draws an 8×10 block with a darker outline. It has no antialiasing, so its edges stay sharp.
QIcon Square(const QColor& colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(colour.darker());
  painter.setBrush(colour);
  painter.drawRect(QRect(4, 3, 8, 10));
  return QIcon(pixmap);
}

} // namespace

// All the pictures are drawn once, here. Watched and comments share a colour and differ only as
// filled or outlined; attachment and enclosure share a colour but differ in shape.
TNewsListModel::TNewsListModel(QObject* parent)
    : QAbstractItemModel(parent), fUnread(Dot(QColor(0x20, 0x80, 0x20), true)),
      fRead(Dot(QColor(0xa0, 0xa0, 0xa0), false)), fFlagged(Square(QColor(0xd0, 0x30, 0x30))),
      fWatched(Dot(QColor(0x30, 0x60, 0xd0), true)),
      fComments(Dot(QColor(0x30, 0x60, 0xd0), false)), fOffline(Square(QColor(0x40, 0x90, 0xd0))),
      fAttachment(Square(QColor(0xc0, 0x90, 0x20))),
      fEnclosure(Note(QColor(0xc0, 0x90, 0x20), false)),
      fPodcast(Note(QColor(0x90, 0x50, 0xc0), true)) {}

// The whole row tree is replaced, so a reset is used. Sorting inside the reset means views first
// see the rows already in order.
void TNewsListModel::Fill(const std::vector<TNewsItemPtr>& items, const TNewsRowOptions& options) {
  beginResetModel();
  fRows.Fill(items, options);
  fRows.Sort(fSortSection, fDescending);
  endResetModel();
}

void TNewsListModel::Clear() {
  beginResetModel();
  fRows.Clear();
  endResetModel();
}

void TNewsListModel::Add(const TNewsItemPtr& item) {
  // An item that already has a row is ignored, so an arrival reported twice adds only one row.
  if (fRows.Find(item.get()) != nullptr) {
    return;
  }
  // Where the row lands depends on grouping; the layout change tells the views.
  emit layoutAboutToBeChanged();
  // Persistent indexes (selection, current row) are remembered by row pointer and column. After
  // the change each one is rebuilt from its row's new Position.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::pair<TNewsRow*, int>> rows;
  for (const QModelIndex& index : before) {
    rows.emplace_back(RowOf(index), index.column());
  }
  fRows.Add(item);
  QModelIndexList after;
  for (const auto& [row, column] : rows) {
    after << IndexOf(row, column);
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TNewsListModel::Remove(const TNewsItem* item) {
  TNewsRow* row = fRows.Find(item);
  if (row == nullptr) {
    return;
  }
  emit layoutAboutToBeChanged();
  const QModelIndexList before = persistentIndexList();
  std::vector<std::pair<TNewsRow*, int>> rows;
  for (const QModelIndex& index : before) {
    TNewsRow* kept = RowOf(index);
    // The removed row's indexes are mapped to an invalid index, so no persistent index keeps a
    // pointer to a row that is gone.
    rows.emplace_back(kept == row ? nullptr : kept, index.column());
  }
  fRows.Remove(item);
  QModelIndexList after;
  for (const auto& [kept, column] : rows) {
    after << (kept != nullptr ? IndexOf(kept, column) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TNewsListModel::Resort() {
  // The vertical sort hint tells views that only the order of rows changes, not their number or
  // columns.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<std::pair<TNewsRow*, int>> rows;
  rows.reserve(static_cast<size_t>(before.size()));
  for (const QModelIndex& index : before) {
    rows.emplace_back(RowOf(index), index.column());
  }
  fRows.Sort(fSortSection, fDescending);
  QModelIndexList after;
  after.reserve(before.size());
  for (const auto& [row, column] : rows) {
    after << IndexOf(row, column);
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The range covers the top-level rows 0 to top-1 across every section. An empty list emits
// nothing, since index(-1, …) has no valid meaning.
void TNewsListModel::Repaint() {
  const int top = rowCount();
  if (top > 0) {
    emit dataChanged(index(0, 0), index(top - 1, kNewsSectionCount - 1));
  }
}

// Only records the order. The rows are reordered at the next Fill or Resort.
void TNewsListModel::SetSort(TNewsSection section, bool descending) {
  fSortSection = section;
  fDescending = descending;
}

// Called by the view when the header's sort indicator is used. A column outside the sections is
// ignored, and any order other than descending counts as ascending.
void TNewsListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kNewsSectionCount) {
    return;
  }
  SetSort(static_cast<TNewsSection>(column), order == Qt::DescendingOrder);
  Resort();
}

TNewsRow* TNewsListModel::RowOf(const QModelIndex& index) const {
  // Every valid index carries its TNewsRow in the internal pointer, as set by index() and IndexOf.
  // An invalid index stands for the invisible root and yields null.
  return index.isValid() ? static_cast<TNewsRow*>(index.internalPointer()) : nullptr;
}

QModelIndex TNewsListModel::IndexOf(const TNewsRow* row, int column) const {
  if (row == nullptr) {
    return {};
  }
  // Row numbers come from row->Position, while index() numbers rows by their place in their
  // parent's children. The two must agree, or views would see two rows with one number.
  return createIndex(row->Position, column, const_cast<TNewsRow*>(row));
}

QModelIndex TNewsListModel::index(int row, int column, const QModelIndex& parent) const {
  // A null parent row asks for the top-level rows. Any row or column outside range gives an
  // invalid index.
  const std::vector<TNewsRow*>& rows = fRows.Children(RowOf(parent));
  if (row < 0 || static_cast<size_t>(row) >= rows.size() || column < 0 ||
      column >= kNewsSectionCount) {
    return {};
  }
  return createIndex(row, column, rows[static_cast<size_t>(row)]);
}

QModelIndex TNewsListModel::parent(const QModelIndex& child) const {
  const TNewsRow* row = RowOf(child);
  // A top-level row has a null Parent, so IndexOf returns the invalid root index for it.
  return row != nullptr ? IndexOf(row->Parent) : QModelIndex();
}

int TNewsListModel::rowCount(const QModelIndex& parent) const {
  // Following the item-model convention, only column 0 holds children.
  if (parent.column() > 0) {
    return 0;
  }
  return static_cast<int>(fRows.Children(RowOf(parent)).size());
}

int TNewsListModel::columnCount(const QModelIndex& /*parent*/) const {
  return kNewsSectionCount;
}

QVariant TNewsListModel::Text(const TNewsRow& row, TNewsSection section) const {
  const TNewsItem& item = *row.Item;
  switch (section) {
  case TNewsSection::Headline:
    // Control characters in the title become spaces, so a headline always draws on one line.
    return QString::fromStdString(ReplaceControlChars(item.DisplayTitle(), U' '));
  case TNewsSection::Author:
    return QString::fromStdString(DisplayAuthor(item.Author));
  case TNewsSection::Received:
    return QString::fromStdString(FormatListDate(item.Received));
  case TNewsSection::Created:
    return QString::fromStdString(FormatListDate(item.Created));
  case TNewsSection::Modified:
    return QString::fromStdString(FormatListDate(item.Modified));
  case TNewsSection::LastPresent:
    return QString::fromStdString(FormatListDate(item.LastSeen));
  case TNewsSection::Category:
    return QString::fromStdString(item.CategoriesText());
  case TNewsSection::Channel: {
    const TNewsContainer* container = item.Container();
    return container != nullptr ? QString::fromStdString(container->Name) : QString();
  }
  default:
    return {};
  }
}

QVariant TNewsListModel::Picture(const TNewsRow& row, TNewsSection section) const {
  const TNewsItem& item = *row.Item;
  switch (section) {
  case TNewsSection::Flag:
    return item.IsFlagged() ? fFlagged : QIcon();
  case TNewsSection::Watch:
    if (item.IsWatched()) {
      return fWatched;
    }
    // A watched item shows the filled dot even when it also has a comment feed. An unwatched item
    // with a comment feed URL shows the outlined dot.
    return item.CommentFeedUrl.empty() ? QVariant() : QVariant(fComments);
  case TNewsSection::Content:
    return item.IsOffline() ? fOffline : QIcon();
  case TNewsSection::Attachments: {
    const int picture = AttachmentPicture(item, {});
    if (picture == kNoAttachmentPicture) {
      return {};
    }
    if (picture == kPlainAttachmentPicture) {
      return fAttachment;
    }
    // Picture codes below 3 draw the plain enclosure page; higher codes draw the podcast page.
    return picture < 3 ? fEnclosure : fPodcast;
  }
  case TNewsSection::ReadToggler:
    // The read toggler shows the filled green dot for a row that counts as unread, and the grey
    // outline otherwise.
    return TNewsRows::CountsUnread(row) ? fUnread : fRead;
  default:
    return {};
  }
}

QVariant TNewsListModel::data(const QModelIndex& index, int role) const {
  const TNewsRow* row = RowOf(index);
  // A row without an item answers no role at all.
  if (row == nullptr || row->Item == nullptr) {
    return {};
  }
  const auto section = static_cast<TNewsSection>(index.column());
  switch (role) {
  case Qt::DisplayRole:
    return Text(*row, section);
  case Qt::DecorationRole:
    return Picture(*row, section);
  case Qt::ToolTipRole:
    return section == TNewsSection::Headline ? Text(*row, section) : QVariant();
  case Qt::FontRole: {
    const TNewsItem& item = *row->Item;
    const TNewsContainer* container = item.Container();
    QFont font =
        fFonts.For(container != nullptr ? CharsetScript(container->Charset) : TScript::Any);
    // A deleted item returns early with only strike-out, so it is never bold or italic, whatever
    // its read state.
    if (item.IsDeleted()) {
      font.setStrikeOut(true);
      return font;
    }
    font.setBold(TNewsRows::CountsUnread(*row));
    // Erased items are struck out, and sync-marked items are set in italic.
    font.setStrikeOut(item.HasFlag(news_flag::kErased));
    font.setItalic(item.IsSyncMarked());
    return font;
  }
  case Qt::TextAlignmentRole:
    // Picture sections are centred. AlignAbsolute keeps right-to-left texts on the right even when
    // the layout direction is itself right to left.
    if (IsPictureSection(section)) {
      return QVariant(Qt::AlignCenter);
    }
    if (IsRightToLeftSection(section) && IsRightToLeftNews(*row->Item)) {
      return QVariant(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  case TNewsRowDelegate::kRightToLeftRole:
    // The delegate reads this role to lay the text out right to left, under the same test that
    // aligns the cell right.
    return IsRightToLeftSection(section) && IsRightToLeftNews(*row->Item);
  case Qt::ForegroundRole:
  case Qt::BackgroundRole:
    return LabelColour(*row->Item, role);
  case TNewsRowDelegate::kDescriptionRole:
    return QString::fromStdString(row->Item->DescriptionPreview());
  default:
    return {};
  }
}

QVariant TNewsListModel::LabelColour(const TNewsItem& item, int role) const {
  // A colour is given only when groups are set and the item names a group. A group of the other
  // kind adds nothing, so a foreground label never tints the background.
  if (fGroups == nullptr || item.ColorGroup.empty()) {
    return {};
  }
  const TColorGroup* group = FindColorGroup(*fGroups, item.ColorGroup);
  const TColorGroupKind kind =
      role == Qt::ForegroundRole ? TColorGroupKind::Foreground : TColorGroupKind::Background;
  if (group == nullptr || group->Kind != kind) {
    return {}; // a label naming no group is drawn plainly
  }
  // The group's colour value is resolved against the application palette each time the cell is
  // drawn.
  return QBrush(ColourOf(group->Color, QGuiApplication::palette()));
}

QVariant TNewsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kNewsSectionCount) {
    return {};
  }
  const auto which = static_cast<TNewsSection>(section);
  if (role == Qt::DisplayRole) {
    // Picture sections show no caption in the header, but their name still appears as a tooltip.
    return IsPictureSection(which) ? QString() : tr(NewsSectionCaption(which));
  }
  if (role == Qt::ToolTipRole) {
    return tr(NewsSectionCaption(which));
  }
  return {};
}

Qt::ItemFlags TNewsListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  // Rows can be selected and dragged, but never edited.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TNewsListModel::mimeTypes() const {
  return {QString::fromLatin1(kNewsMimeType)};
}

QMimeData* TNewsListModel::mimeData(const QModelIndexList& indexes) const {
  // Only the program itself reads the payload: the addresses of the dragged rows' items,
  // which live as long as the list shows them.
  QByteArray payload;
  for (const QModelIndex& index : indexes) {
    // Dragged indexes cover every column of a row. Taking column 0 only gives one address per row,
    // so 3 rows give 3 × sizeof(quintptr) bytes.
    if (index.column() == 0 && RowOf(index) != nullptr) {
      const auto address = reinterpret_cast<quintptr>(RowOf(index)->Item.get());
      payload.append(reinterpret_cast<const char*>(&address), sizeof(address));
    }
  }
  // As with any item model, the caller (the drag machinery) takes ownership of the returned
  // QMimeData.
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kNewsMimeType), payload);
  return mime;
}

} // namespace qs
