// shell/news_row_delegate.h: TNewsRowDelegate draws the news list's rows; with descriptions
// on, every row is three lines high and the headline cell shows two lines of the item's
// description below the headline, in the description font and colour. Cells the model marks
// right to left are laid out in right-to-left reading order (the description follows its
// headline).
#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace qs {

class TNewsRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  // kDescriptionRole is the model's role for a row's description text; headlineColumn is the
  // column that shows it.
  static constexpr int kDescriptionRole = Qt::UserRole + 1;
  // kRightToLeftRole is true for a cell whose text reads right to left.
  static constexpr int kRightToLeftRole = Qt::UserRole + 2;

  TNewsRowDelegate(int headlineColumn, QObject* parent = nullptr);

  void SetDescriptions(bool on, const QFont& font, const QColor& colour);
  bool Descriptions() const { return fDescriptions; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  int fHeadlineColumn;
  bool fDescriptions = false;
  QFont fFont;
  QColor fColour;
};

} // namespace qs
