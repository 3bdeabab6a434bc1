// model/recycler.cpp: deleting news items to the recycle bin and restoring them.
#include "model/recycler.h"

#include "model/news_container.h"

#include <set>

namespace qs {
namespace {

// ChangeDeleted sets or clears Deleted on each item (clearing Unread on the way in) and lets
// each container update its views, then announces the new counts once per container.
int ChangeDeleted(const std::vector<TNewsItemPtr>& items, bool deleted) {
  int changed = 0;
  std::set<TNewsContainer*> touched;
  for (const TNewsItemPtr& item : items) {
    TNewsContainer* container = item->Container();
    if (container == nullptr || item->IsDeleted() == deleted) {
      continue;
    }
    {
      TNewsList::TGuard guard(container->News());
      if (deleted) {
        item->SetFlag(news_flag::kUnread, false);
      }
      item->SetFlag(news_flag::kDeleted, deleted);
      container->NewsChanged(*item);
    }
    touched.insert(container);
    ++changed;
  }
  for (TNewsContainer* container : touched) {
    container->Notify(msg::kContentChanged);
  }
  return changed;
}

} // namespace

int MoveToRecycleBin(const std::vector<TNewsItemPtr>& items) {
  return ChangeDeleted(items, true);
}

int RestoreFromRecycleBin(const std::vector<TNewsItemPtr>& items) {
  return ChangeDeleted(items, false);
}

} // namespace qs
