// forms/mark_as_read_timer.cpp: the mark-as-read delay and marking copies read by address.
#include "forms/mark_as_read_timer.h"

#include "model/folder.h"
#include "model/news_container.h"

namespace qs {

bool TMarkAsReadTimer::Focus(const TNewsItemPtr& item, int64_t nowMs) {
  // The pending mark is cancelled first, so focusing a read item, an item without its body, or no
  // row stops it too.
  fTarget.reset();
  if (item == nullptr || item->IsRead() || !item->HasFlag(news_flag::kLoaded)) {
    return false;
  }
  fTarget = item;
  // Example: a delay of 5 s focused at 1000 ms falls due at 6010 ms.
  fDueMs = nowMs + IntervalMs();
  return true;
}

int64_t TMarkAsReadTimer::RemainingMs(int64_t nowMs) const {
  if (fTarget == nullptr) {
    return -1;
  }
  return fDueMs > nowMs ? fDueMs - nowMs : 0;
}

TNewsItemPtr TMarkAsReadTimer::TakeDue(const TNewsItem* focused, int64_t nowMs) {
  if (fTarget == nullptr || nowMs < fDueMs) {
    return nullptr;
  }
  // A due mark is cleared even when the focus has moved, so it cannot mark that item on a later
  // tick.
  TNewsItemPtr target = std::move(fTarget);
  fTarget.reset();
  return target.get() == focused ? target : nullptr;
}

int MarkReadByUrl(TFolder& root, const std::string& url) {
  if (url.empty()) {
    return 0;
  }
  int marked = 0;
  root.ForEach(
      [&](TNodeItem& node) {
        auto* container = dynamic_cast<TNewsContainer*>(&node);
        if (container == nullptr) {
          return true;
        }
        for (const TNewsItemPtr& item : container->News().Items()) {
          // Only unread items with their body loaded are changed and counted; copies already read
          // add nothing to the result.
          if (!item->IsRead() && item->HasFlag(news_flag::kLoaded) && item->Url == url) {
            item->SetRead(true);
            ++marked;
          }
        }
        return true;
      },
      true);
  return marked;
}

} // namespace qs
