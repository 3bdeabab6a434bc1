// shell/news_row_delegate.cpp: the news list's rows with their description sub-lines.
#include "shell/news_row_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace qs {

namespace {
// The number of description lines each row makes room for; sizeHint adds this many lines of the
// description font, and paint clips the wrapped text to what fits.
constexpr int kDescriptionLines = 2;
} // namespace

TNewsRowDelegate::TNewsRowDelegate(int headlineColumn, QObject* parent)
    : QStyledItemDelegate(parent), fHeadlineColumn(headlineColumn) {}

void TNewsRowDelegate::SetDescriptions(bool on, const QFont& font, const QColor& colour) {
  fDescriptions = on;
  fFont = font;
  fColour = colour;
}

void TNewsRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A true kRightToLeftRole flips the cell's direction, so the style lays the cell out right to
  // left and paint below aligns the description to the right.
  if (index.data(kRightToLeftRole).toBool()) {
    option->direction = Qt::RightToLeft;
  }
}

void TNewsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (!fDescriptions) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // Every cell keeps its text on the first line; the headline's description fills the rest.
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  // Keeping the horizontal alignment but pinning the text and icon to the top leaves the cell's
  // text on the first line of the taller row.
  cell.displayAlignment = (cell.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
  cell.decorationAlignment = (cell.decorationAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
  QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
  if (index.column() != fHeadlineColumn) {
    return;
  }
  const QString text = index.data(kDescriptionRole).toString();
  if (text.isEmpty()) {
    return;
  }
  // The description starts 2 px below the cell font's line, inset 4 px on each side: with a 16 px
  // font it begins 18 px down.
  const int top = QFontMetrics(cell.font).height() + 2;
  const QRect area = cell.rect.adjusted(4, top, -4, 0);
  painter->save();
  painter->setFont(fFont);
  // Selected rows use the palette's highlighted text colour instead of fColour.
  painter->setPen(cell.state & QStyle::State_Selected
                      ? cell.palette.color(QPalette::HighlightedText)
                      : fColour);
  // Clipping keeps wrapped lines beyond the row's height out of the next row.
  painter->setClipRect(area);
  QTextOption layout(Qt::AlignLeft | Qt::AlignTop);
  if (cell.direction == Qt::RightToLeft) {
    layout.setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    layout.setTextDirection(Qt::RightToLeft);
  }
  layout.setWrapMode(QTextOption::WordWrap);
  painter->drawText(QRectF(area), text, layout);
  painter->restore();
}

QSize TNewsRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (fDescriptions) {
    // Example: a 20 px base row with a 14 px description font grows to 20 + 14 × 2 + 2 = 50 px.
    size.setHeight(size.height() + QFontMetrics(fFont).height() * kDescriptionLines + 2);
  }
  return size;
}

} // namespace qs
