// model/news_container.cpp: news containers: adding, changing and removing news with their
// cached views and messages, counts, marking read, and the Favourites and Recycle Bin.
#include "model/news_container.h"

#include "foundation/base/format.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/news_filter.h"

namespace qs {

// The list reports additions and removals back here through NewsAdded and NewsRemoved, which keep
// the cached filtered views in step.
TNewsContainer::TNewsContainer() {
  fNews.SetContainer(this);
  fNews.SetObserver(this);
}

TNewsContainer::~TNewsContainer() {
  // The observer is cleared so that tearing down fNews, which happens after this body, sends no
  // notification back into this object.
  fNews.SetObserver(nullptr);
}

// --- Messages ------------------------------------------------------------------------------

void TNewsContainer::NotifyItem(TMessageId id, const TNewsItemPtr& item) {
  // The deferred call holds the item, so it stays alive until the message is handled.
  fNews.Defer([this, id, item] { Notify(id, ToParam(item.get())); });
}

void TNewsContainer::NotifyCountersChanged() {
  fNews.Defer([this] { Notify(msg::kContentChanged); });
}

TNewsItemPtr TNewsContainer::Share(const TNewsItem& item) {
  // RefreshViews and NewsChanged treat a null result as nothing to do for that item.
  return const_cast<TNewsItem&>(item).Shared();
}

// --- The list's notifications (under its lock) ---------------------------------------------

void TNewsContainer::NewsAdded(TNewsList& list, const TNewsItemPtr& item) {
  // An item inserted at index 0, as AddNews does, also goes to the front of each matching view;
  // otherwise it goes to the end. Either way the views keep the list's order. If the list held
  // nothing before, At(0) is the new item, so Insert(0) and Add give the same result.
  const bool atFront = list.At(0) == item;
  for (auto& [filter, view] : fViews) {
    if (filter->Matches(*item)) {
      if (atFront) {
        view->Insert(0, item);
      } else {
        view->Add(item);
      }
    }
  }
  SetModified(true);
  NotifyItem(msg::kNewsAdded, item);
}

void TNewsContainer::NewsRemoved(TNewsList&, const TNewsItemPtr& item) {
  for (auto& [filter, view] : fViews) {
    // Every view is asked, since whether the item still matches a filter may differ from when it
    // was added.
    view->Remove(item.get());
  }
  SetModified(true);
  NotifyItem(msg::kNewsRemoved, item);
}

// --- Item changes --------------------------------------------------------------------------

void TNewsContainer::RefreshViews(TNewsItem& item) {
  TNewsList::TGuard guard(fNews);
  const TNewsItemPtr shared = Share(item);
  if (!shared) {
    return;
  }
  for (auto& [filter, view] : fViews) {
    const bool wanted = filter->Matches(item);
    const bool present = view->Contains(&item);
    if (wanted && !present) {
      // Views keep the list's order, so the item goes where it stands in the list.
      const long position = fNews.IndexOf(&item);
      // Counts the view items standing earlier in the list. Example: the list is A(0) B(1) C(2)
      // D(3), the view holds [A, D], and C is at position 2. A is at 0, so before becomes 1; D is
      // at 3, so the loop stops. C is inserted at 1, giving [A, C, D].
      size_t before = 0;
      for (size_t i = 0; i < view->Count() && static_cast<long>(i) < position; ++i) {
        const long at = fNews.IndexOf(view->At(i).get());
        if (at >= position) {
          break;
        }
        before = i + 1;
      }
      view->Insert(before, shared);
    } else if (!wanted && present) {
      // An item that stopped matching leaves the view.
      view->Remove(&item);
    }
  }
}

void TNewsContainer::NewsChanged(TNewsItem& item) {
  TNewsList::TGuard guard(fNews);
  // Views are refreshed before the change message is queued, so a handler reading a view sees the
  // item where it now belongs.
  RefreshViews(item);
  SetModified(true);
  if (TNewsItemPtr shared = Share(item)) {
    NotifyItem(msg::kNewsChanged, shared);
  }
}

void TNewsContainer::ClearSyncMark(TNewsItem& item) {
  TNewsList::TGuard guard(fNews);
  // Clearing the sync mark can change which filters match, so the views are refreshed like any
  // other change. Unlike NewsChanged, no kNewsChanged message is sent.
  item.SetFlag(news_flag::kSyncMark, false);
  RefreshViews(item);
  SetModified(true);
}

void TNewsContainer::RemoveNews(TNewsItem& item) {
  // BeforeDeleteNews runs while the item is still in the list; removing it then triggers
  // NewsRemoved.
  BeforeDeleteNews(item);
  fNews.Remove(&item);
}

TMessageParam TNewsContainer::DownloadAttachments(TNewsItem& item, int flags) {
  INotifier* notifier = Notifier();
  if (notifier == nullptr) {
    return -1;
  }
  // The held reference keeps the item alive for the whole Send, even if it is removed from the
  // list meanwhile.
  const TNewsItemPtr keep = Share(item);
  // Only the low seven bits of flags are passed on, in lParam.
  return notifier->Send(msg::kDownloadAttachments, ToParam(&item), flags & 0x7F);
}

void TNewsContainer::BroadcastItemContentChanged(TNewsItem& item) {
  INotifier* broadcaster = Roots().Broadcaster();
  if (broadcaster == nullptr) {
    return;
  }
  const TNewsItemPtr keep = Share(item);
  broadcaster->Send(msg::kItemContentChanged, ToParam(this), ToParam(&item));
}

void TNewsContainer::AddNews(const TNewsItemPtr& item, bool unread, TDateTime received) {
  TNewsList::TGuard guard(fNews);
  item->SetFlag(news_flag::kUnread, unread);
  item->Received = received;
  // A number from TakeNumber that is not positive leaves the item's Id as it was.
  if (const int32_t number = fNews.TakeNumber(); number > 0) {
    item->Id = number;
  }
  fNews.Thread(*item);
  INewsArrivalActions* actions = Roots().ArrivalActions();
  if (actions != nullptr) {
    // Arrival actions change the item before Insert, so the views and the kNewsAdded message
    // already see flags such as kDeleted or kUnread as the actions set them.
    actions->ApplyToItem(*this, *item);
  }
  fNews.Insert(0, item);
  if (actions != nullptr) {
    // Per-item notifications are deferred through the list. The capture holds the item until they
    // run.
    fNews.Defer([this, actions, item] { actions->NotifyItem(*this, item); });
  }
}

void TNewsContainer::PostNews(const TNewsItemPtr& item, bool) {
  // Posted items arrive read and keep their own Received time. The second argument is ignored.
  AddNews(item, false, item->Received);
  Notify(msg::kContentChanged);
}

// --- Views and counts ----------------------------------------------------------------------

TNewsList& TNewsContainer::GetView(const INewsFilter* filter) {
  // A null filter means the whole list itself, not a copy.
  if (filter == nullptr) {
    return fNews;
  }
  TNewsList::TGuard guard(fNews);
  // Views are cached per filter address and built on first request from the current items in list
  // order. NewsAdded, NewsRemoved and RefreshViews then keep them current. An entry stays until
  // RemoveFromViews is called with the same pointer or the news are read again.
  std::unique_ptr<TNewsList>& view = fViews[filter];
  if (!view) {
    view = std::make_unique<TNewsList>(false);
    for (const TNewsItemPtr& item : fNews.Items()) {
      if (filter->Matches(*item)) {
        view->Add(item);
      }
    }
  }
  return *view;
}

void TNewsContainer::RemoveFromViews(const INewsFilter* filter) {
  TNewsList::TGuard guard(fNews);
  fViews.erase(filter);
}

int TNewsContainer::GetTotalCount() {
  // Each count call also refreshes the matching cached atomic value.
  const int count = fNews.CountVisible();
  fTotalCount.store(count);
  return count;
}

int TNewsContainer::GetUnreadCount() {
  const int count = fNews.CountUnread();
  fUnreadCount.store(count);
  return count;
}

bool TNewsContainer::HasFlagged() {
  const int count = fNews.CountFlagged();
  fFlaggedCount.store(count);
  return count > 0;
}

int TNewsContainer::GetFilteredTotal(const INewsFilter* filter) {
  TNewsList::TGuard guard(fNews);
  return GetView(filter).CountVisible();
}

int TNewsContainer::GetFilteredUnread(const INewsFilter* filter) {
  TNewsList::TGuard guard(fNews);
  return GetView(filter).CountUnread();
}

void TNewsContainer::CollectNews(TNewsList& list, const INewsFilter* filter) {
  // AcceptsSource lets a filter reject the whole container without testing its items.
  if (filter != nullptr && !filter->AcceptsSource(*this, false)) {
    return;
  }
  TNewsList::TGuard guard(fNews);
  for (const TNewsItemPtr& item : GetView(filter).Items()) {
    list.Add(item);
  }
}

void TNewsContainer::SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter,
                                bool read) {
  {
    TNewsList::TGuard guard(fNews);
    for (const TNewsItemPtr& item : fNews.Items()) {
      // An item is skipped when either filter rejects it or it is already in the target state, so
      // only real changes reach NewsChanged.
      if ((quickFilter != nullptr && !quickFilter->Matches(*item)) ||
          (viewFilter != nullptr && !viewFilter->Matches(*item)) || item->IsRead() == read) {
        continue;
      }
      item->SetFlag(news_flag::kUnread, !read);
      NewsChanged(*item);
    }
    // One counter message is queued for the whole batch, even when nothing changed.
    NotifyCountersChanged();
  }
}

void TNewsContainer::ClearContent() {
  fNews.Clear();
  TSite::ClearContent();
}

// --- Tree operations -----------------------------------------------------------------------

void TNewsContainer::AssignFrom(const TNodeItem& source, bool keepLocal) {
  TSite::AssignFrom(source, keepLocal);
  // The const_cast is needed because reading the source's list takes its lock.
  auto* other = dynamic_cast<TNewsContainer*>(const_cast<TNodeItem*>(&source));
  const auto options = ModelOptions();
  // Nothing is merged when the source is not a container, is this same container, or news syncing
  // is switched off. The base properties have already been assigned by then.
  if (other == nullptr || other == this || !options->SyncNews) {
    return;
  }
  // Copies are taken under the source's lock alone, so the two locks are never held
  // together in an order another thread could reverse.
  std::vector<TNewsItemPtr> copies;
  {
    TNewsList::TGuard sourceGuard(other->fNews);
    for (const TNewsItemPtr& item : other->fNews.Items()) {
      // Clones are taken so the two containers never share item objects.
      copies.push_back(item->Clone());
    }
  }
  const TNewsCompare compare{options->NewsCompareTitle, options->NewsCompareURL,
                             options->NewsCompareAuthor, options->NewsCompareDesc};
  TNewsList::TGuard guard(fNews);
  // For each copy, the first own item that IsSameNews reports under the current compare settings
  // receives its state. Views are refreshed only if CopyState reports a change. Unmatched copies
  // are appended with kSyncMark set. Each copy scans the whole list, so the work grows with both
  // list sizes.
  for (const TNewsItemPtr& copy : copies) {
    TNewsItemPtr own;
    for (const TNewsItemPtr& item : fNews.Items()) {
      if (IsSameNews(*copy, *item, compare)) {
        own = item;
        break;
      }
    }
    if (own) {
      if (CopyState(*own, *copy)) {
        RefreshViews(*own);
        SetModified(true);
      }
    } else {
      copy->SetFlag(news_flag::kSyncMark, true);
      fNews.Add(copy);
    }
  }
}

THint TNewsContainer::GetHint() const {
  auto* self = const_cast<TNewsContainer*>(this);
  // Title falls back to Name when empty. The counts are recomputed on every call, which also
  // refreshes the cached counts.
  return {Title.empty() ? Name : Title, Description, Link,
          Format("Total: %d     Unread: %d  ", self->GetTotalCount(), self->GetUnreadCount())};
}

void TNewsContainer::SetCurrentNews(int index, TNewsItem& item) {
  TNodeItem::SetCurrentNews(index, item);
  // Choosing an item as current stamps LastReadDate with the model's clock.
  LastReadDate = ModelNow();
}

// --- Stored properties ---------------------------------------------------------------------

void TNewsContainer::Reset() {
  TSite::Reset();
  // The number generator is reset to 0 along with the purge and arrival dates.
  fNews.SetNumberGenerator(0);
  PurgeDate = 0;
  LastNewArrival = 0;
}

void TNewsContainer::WriteProperties(TQSWriter& writer, bool full) const {
  TSite::WriteProperties(writer, full);
  auto& news = const_cast<TNewsList&>(fNews);
  writer.WriteIntProp("GENERATOR", news.NumberGenerator());
  writer.WriteIntProp("PURGEDATE", PurgeDate);
  writer.WriteDateProp("LNADATE", LastNewArrival);
  // News are written only for a full write of a list that owns its items and is not empty. An
  // empty list writes no "NEWS" ident at all.
  if (full && news.OwnsItems() && news.Count() > 0) {
    writer.WriteIdent("NEWS");
    news.Write(writer);
  }
}

bool TNewsContainer::ReadProperty(const std::string& name, TQSReader& reader, bool full) {
  if (name == "GENERATOR") {
    fNews.SetNumberGenerator(reader.ReadInteger());
  } else if (name == "PURGEDATE") {
    PurgeDate = reader.ReadInteger();
  } else if (name == "LNADATE") {
    LastNewArrival = reader.ReadDate();
  } else if (name == "NEWS" && full) {
    {
      TNewsList::TGuard guard(fNews);
      // Cached views are dropped before reading, since they would point at the old items. GetView
      // rebuilds each one on its next request.
      fViews.clear();
    }
    fNews.Read(reader);
  } else {
    // Unknown names fall through to TSite. So does "NEWS" when full is false.
    return TSite::ReadProperty(name, reader, full);
  }
  return true;
}

// --- TNewsHolder ---------------------------------------------------------------------------

TNewsHolder::TNewsHolder() = default;

bool TNewsHolder::CanAccept(const TDropObject& object) const {
  // A holder accepts only drops that carry news.
  return object.News != nullptr;
}

// --- TRecycler -----------------------------------------------------------------------------

TRecycler::TRecycler() {
  Name = "Recycle Bin";
  Description = "Deleted items";
  BaseImage = 43;
  CurrentImage = 43;
}

// The recycle bin has no node file, so saving and loading do nothing.
void TRecycler::SaveNodeFile(bool) {}

void TRecycler::LoadNodeFile(bool) {}

bool TRecycler::CanAccept(const TDropObject& object) const {
  // Accepts news, or any node except the six roots.
  return object.News != nullptr || (object.Node != nullptr && !Roots().IsRoot(object.Node));
}

THint TRecycler::GetHint() const {
  return {Name, Description, {}, {}};
}

void TRecycler::CollectNews(TNewsList& list, const INewsFilter* filter) {
  // Gathers from the four content roots, leaving out Views, into a temporary list. Only items
  // flagged deleted are passed on, in the order collected.
  TNewsList collected(false);
  Roots().ForEachRoot(root_set::kChannels | root_set::kMyBlogs | root_set::kFavourites |
                          root_set::kOutgoing,
                      [&](TFolder& root) {
                        root.CollectNews(collected, filter);
                        return true;
                      });
  for (const TNewsItemPtr& item : collected.Items()) {
    if (item->IsDeleted()) {
      list.Add(item);
    }
  }
}

} // namespace qs
