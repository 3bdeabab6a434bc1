// shell/news_list_pane.h: TNewsListPane, the news of the selected node as a plain list:
// headline, date and author, newest first, unread news in bold.
#pragma once

#include "model/news_item.h"

#include <QTreeWidget>

#include <vector>

namespace qs {

class TNodeItem;

class TNewsListPane : public QTreeWidget {
  Q_OBJECT

public:
  explicit TNewsListPane(QWidget* parent = nullptr);

  // Show lists the node's visible news (none: an empty list); the selected item stays
  // selected when it is still there.
  void Show(TNodeItem* node);
  TNodeItem* ShownNode() const { return fNode; }
  const TNewsItemPtr& SelectedItem() const;

signals:
  void ItemSelected();

private:
  TNodeItem* fNode = nullptr;
  // The items of the rows, kept alive while they are shown.
  std::vector<TNewsItemPtr> fItems;
};

} // namespace qs
