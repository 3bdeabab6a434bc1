// model/retention.cpp: the list passes that delete old and exceeding news, purge deleted
// news and mark old news read.
#include "model/retention.h"

#include "model/clock.h"
#include "model/folder.h"
#include "model/model_options.h"
#include "model/news_container.h"

#include <atomic>
#include <unordered_set>

namespace qs {
namespace {

// Atomic, so any thread can suspend retention or ask about it without taking a list's lock.
std::atomic<bool> gRetentionSuspended{false};

// PurgeDate 1 picks Received, 2 Created and 3 LastSeen; any other value, or no container, falls
// back to Modified.
TDateTime PurgeDateOf(const TNewsItem& item, const TNewsContainer* container) {
  switch (container != nullptr ? container->PurgeDate : 0) {
  case 1:
    return item.Received;
  case 2:
    return item.Created;
  case 3:
    return item.LastSeen;
  default:
    return item.Modified;
  }
}

// Touched marks the container modified once a pass changed items of its list.
void Touched(TNewsList& list, int changed) {
  if (changed > 0 && list.Container() != nullptr) {
    list.Container()->SetModified(true);
  }
}

} // namespace

// Parents are gathered before the marking loop, so a thread head that still has replies in this
// list is never marked. Example with days 30: an item 31.5 days old is marked, one exactly 30 days
// old is not (the test is <=).
int DeleteOlderThan(TNewsList& list, int days, bool readOnly) {
  TNewsList::TGuard guard(list);
  const TDateTime now = ModelNow();
  const std::vector<TNewsItemPtr> items = list.Items();
  std::unordered_set<const TNewsItem*> heads;
  for (const TNewsItemPtr& item : items) {
    if (item->Parent() != nullptr) {
      heads.insert(item->Parent());
    }
  }
  // Setting Deleted changes none of the tests below (dates, replies, flags, unread), so a
  // second pass would mark nothing more: one pass suffices.
  int marked = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TNewsItem& item = **it;
    if (now - PurgeDateOf(item, list.Container()) <= days || heads.count(&item) != 0 ||
        item.IsFlagged() || (readOnly && !item.IsRead()) || !item.IsVisible()) {
      continue;
    }
    item.SetFlag(news_flag::kDeleted, true);
    ++marked;
  }
  Touched(list, marked);
  return marked;
}

// Eligible items are taken in list order: the first count visible ones are kept, and invisible
// ones met before that are passed over without counting. Example, count 2 over visible A,
// invisible B, visible C, visible D: A and C are kept, B is skipped and D is marked.
int KeepNewest(TNewsList& list, int count, bool readOnly) {
  if (count <= 0) {
    return 0;
  }
  TNewsList::TGuard guard(list);
  int kept = 0;
  int marked = 0;
  for (const TNewsItemPtr& item : list.Items()) {
    if (item->IsFlagged() || (readOnly && !item->IsRead())) {
      continue;
    }
    if (kept < count) {
      kept += item->IsVisible() ? 1 : 0;
      continue;
    }
    // Only items not yet deleted add to the count, so a second run over the same list returns 0.
    if (!item->IsDeleted()) {
      item->SetFlag(news_flag::kDeleted, true);
      ++marked;
    }
  }
  Touched(list, marked);
  return marked;
}

int PurgeDeleted(TNewsList& list, int days) {
  TNewsList::TGuard guard(list);
  const TDateTime now = ModelNow();
  int purged = 0;
  // Walking from the end keeps the indices not yet visited valid after Delete(i); with Count() 0
  // the test i-- > 0 fails at once and nothing wraps round.
  for (size_t i = list.Count(); i-- > 0;) {
    const TNewsItemPtr item = list.At(i);
    // The age counts from LastSeen whatever the container's PurgeDate, and must be strictly more
    // than days.
    if (item->IsDeleted() && now - item->LastSeen > days) {
      list.Delete(i);
      ++purged;
    }
  }
  return purged;
}

int AutoReadOlderThan(TNewsList& list, int days) {
  TNewsList::TGuard guard(list);
  const TDateTime now = ModelNow();
  TNewsContainer* container = list.Container();
  int marked = 0;
  const std::vector<TNewsItemPtr> items = list.Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TNewsItem& item = **it;
    // An item received exactly days ago stays unread; only a strictly greater age marks it.
    if (item.IsRead() || now - item.Received <= days) {
      continue;
    }
    item.SetFlag(news_flag::kUnread, false);
    // Views on the read state ("Unread") must not keep listing the item.
    if (container != nullptr) {
      container->RefreshViews(item);
    }
    ++marked;
  }
  Touched(list, marked);
  return marked;
}

int ApplyRetention(TNewsContainer& container) {
  if (RetentionSuspended()) {
    return 0;
  }
  TNewsList& news = container.News();
  int changed = 0;
  {
    // The guard spans all the passes, so they run on one state of the list.
    TNewsList::TGuard guard(news);
    if (container.DeleteNews) {
      // DeleteBy 0 deletes by age and 1 by number; any other value deletes nothing here.
      if (container.DeleteBy == 0) {
        changed += DeleteOlderThan(news, container.StoreDays, container.DeleteReadOnly);
      } else if (container.DeleteBy == 1) {
        changed += KeepNewest(news, container.StoreNumber, container.DeleteReadOnly);
      }
    }
    // The purge runs even when DeleteNews is off, so items deleted by hand still leave after the
    // set number of days.
    changed += PurgeDeleted(news, ModelOptions()->DeletedNewsStoreDays);
    if (container.AutoRead) {
      changed += AutoReadOlderThan(news, container.AutoReadDays);
    }
  }
  // The announcement goes out once, after the lock is released.
  if (changed > 0) {
    container.Notify(msg::kContentChanged);
  }
  return changed;
}

void SuspendRetention(bool suspended) {
  gRetentionSuspended.store(suspended);
}

bool RetentionSuspended() {
  return gRetentionSuspended.load();
}

int ApplyRetentionBelow(TFolder& root, const std::function<bool(int done, int total)>& progress) {
  // Containers are collected first, so progress knows the total before any retention runs.
  std::vector<TNewsContainer*> containers;
  root.ForEach(
      [&](TNodeItem& node) {
        if (auto* container = dynamic_cast<TNewsContainer*>(&node)) {
          containers.push_back(container);
        }
        return true;
      },
      true);
  int changed = 0;
  const int total = static_cast<int>(containers.size());
  for (int i = 0; i < total; ++i) {
    changed += ApplyRetention(*containers[static_cast<size_t>(i)]);
    // A false return stops the run only after this container was processed; its changes are
    // already in the returned count.
    if (progress && !progress(i + 1, total)) {
      break;
    }
  }
  return changed;
}

} // namespace qs
