// shell/news_list_pane.cpp: the rows of the news list.
#include "shell/news_list_pane.h"

#include "foundation/text/list_format.h"
#include "model/news_list.h"
#include "model/node_item.h"

#include <QHeaderView>

#include <algorithm>
#include <unordered_set>

namespace qs {
namespace {

TDateTime ShownDate(const TNewsItem& item) {
  return item.Created != 0 ? item.Created : item.Received;
}

} // namespace

TNewsListPane::TNewsListPane(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("NewsList");
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setHeaderLabels({tr("Headline"), tr("Date"), tr("Author")});
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit ItemSelected(); });
}

void TNewsListPane::Show(TNodeItem* node) {
  const TNewsItemPtr selected = SelectedItem();
  fNode = node;
  std::vector<TNewsItemPtr> items;
  if (node != nullptr) {
    TNewsList news(false);
    node->CollectNews(news, nullptr);
    // A folder of views holds an item that several of its smart folders hold once.
    std::unordered_set<const TNewsItem*> seen;
    for (TNewsItemPtr& item : news.Items()) {
      if (item->IsVisible() && seen.insert(item.get()).second) {
        items.push_back(std::move(item));
      }
    }
    std::stable_sort(items.begin(), items.end(), [](const TNewsItemPtr& a, const TNewsItemPtr& b) {
      return ShownDate(*a) > ShownDate(*b);
    });
  }
  const QSignalBlocker quiet(this);
  clear();
  fItems = std::move(items);
  QTreeWidgetItem* current = nullptr;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TNewsItem& item = *fItems[i];
    auto* row = new QTreeWidgetItem(this);
    row->setText(0, QString::fromStdString(item.DisplayTitle()));
    row->setText(1, QString::fromStdString(FormatListDate(ShownDate(item))));
    row->setText(2, QString::fromStdString(item.Author));
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(i)));
    if (!item.IsRead()) {
      QFont font = row->font(0);
      font.setBold(true);
      for (int column = 0; column < 3; ++column) {
        row->setFont(column, font);
      }
    }
    if (fItems[i] == selected) {
      current = row;
    }
  }
  if (current != nullptr) {
    setCurrentItem(current);
  }
}

const TNewsItemPtr& TNewsListPane::SelectedItem() const {
  static const TNewsItemPtr kNone;
  const QTreeWidgetItem* row = currentItem();
  if (row == nullptr) {
    return kNone;
  }
  const auto index = row->data(0, Qt::UserRole).toULongLong();
  return index < fItems.size() ? fItems[index] : kNone;
}

} // namespace qs
