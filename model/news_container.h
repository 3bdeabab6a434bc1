// model/news_container.h: TNewsContainer, a channel that holds news items, and the two
// containers of this layer: TNewsHolder (copies of items, the Favourites) and TRecycler.
//
// The container owns its TNewsList and keeps, per smart-folder filter that asked, a cached
// non-owning view of the items that filter accepts. Views are kept current item by item on
// every addition, change and removal, under the news list's lock; the messages to the front
// end (1144 added, 1145 changed, 1146 removed, 1139 counters) are deferred until that lock
// is released.
#pragma once

#include "model/news_list.h"
#include "model/site.h"

#include <map>
#include <memory>

namespace qs {

// INewsArrivalActions runs the news actions of a container, its folders and the smart
// folders that accept an arriving item (installed by the news-action engine).
class INewsArrivalActions {
public:
  virtual ~INewsArrivalActions() = default;
  // ApplyToItem runs the item-changing actions before the item enters the list.
  virtual void ApplyToItem(TNewsContainer& container, TNewsItem& item) = 0;
  // NotifyItem runs the notifying actions after it entered.
  virtual void NotifyItem(TNewsContainer& container, const TNewsItemPtr& item) = 0;
  // NotifyArrival runs the per-update actions (summary, sound) of a node that got news.
  virtual void NotifyArrival(TNodeItem& node) = 0;
};

// How Merge finds the stored item that a fetched one duplicates.
enum class TMergeSearch {
  Indexed, // stored items indexed by lower-cased message ID
  Scan,    // every stored item compared in turn
};

class TNewsContainer : public TSite, private INewsListObserver {
public:
  TNewsContainer();
  ~TNewsContainer() override;

  std::string ClassIdent() const override { return "NewsContainer"; }

  TNewsList& News() { return fNews; }

  void Reset() override;
  void WriteProperties(TQSWriter& writer, bool full) const override;
  bool ReadProperty(const std::string& name, TQSReader& reader, bool full) override;
  void ClearContent() override;
  void SetAllRead(const INewsFilter* quickFilter, const INewsFilter* viewFilter,
                  bool read) override;
  void AssignFrom(const TNodeItem& source, bool keepLocal) override;
  THint GetHint() const override;
  void SetCurrentNews(int index, TNewsItem& item) override;
  void CollectNews(TNewsList& list, const INewsFilter* filter) override;
  bool HasFlagged() override;
  int GetTotalCount() override;
  int GetUnreadCount() override;
  int GetFilteredTotal(const INewsFilter* filter) override;
  int GetFilteredUnread(const INewsFilter* filter) override;

  // Item hooks, called after the item's flag changed (empty here).
  virtual void ReadChanged(TNewsItem& /*item*/) {}
  virtual void FlagChanged(TNewsItem& /*item*/) {}
  virtual void WatchChanged(TNewsItem& /*item*/) {}
  virtual void OfflineChanged(TNewsItem& /*item*/) {}
  // DownloadAttachments asks the front end to hand the item's attachments to the download
  // manager (message 1154); the answer 0 means they were queued.
  virtual TMessageParam DownloadAttachments(TNewsItem& item, int flags);
  virtual void BeforeDeleteNews(TNewsItem& /*item*/) {}
  // NewsChanged brings the item's cached views up to date, marks the container modified
  // and announces the change (1145).
  virtual void NewsChanged(TNewsItem& item);
  // RemoveNews takes the item out of the list for good.
  virtual void RemoveNews(TNewsItem& item);
  // PostNews adds an item of the user's own (read) and announces the new counts.
  virtual void PostNews(const TNewsItemPtr& item, bool reply);

  // AddNews is the one entry for new news: it sets the unread bit and the received date,
  // numbers the item, threads it, runs the arrival actions and inserts it at the front.
  void AddNews(const TNewsItemPtr& item, bool unread, TDateTime received);

  // Merge takes the fetched items into the list (see news_merge.cpp): duplicates update the
  // stored item, new ones are added (or, with collect, moved there). Returns the new count.
  int Merge(TNewsList& fetched, TNewsList* collect, const TNewsCompare& compare,
            TMergeSearch search = TMergeSearch::Indexed);

  // GetView is the cached list of the items the filter accepts (the news list itself for
  // no filter), built on first use.
  TNewsList& GetView(const INewsFilter* filter);
  // RemoveFromViews frees the cached view of one filter.
  void RemoveFromViews(const INewsFilter* filter);
  // ClearSyncMark confirms an item from another database: the mark goes and the item is
  // sorted into the views again.
  void ClearSyncMark(TNewsItem& item);
  // RefreshViews adds the item to the views whose filter now accepts it and takes it out
  // of those that no longer do.
  void RefreshViews(TNewsItem& item);
  // BroadcastItemContentChanged tells every window that the item's content changed (1147).
  void BroadcastItemContentChanged(TNewsItem& item);

  // Stored fields besides the news list.
  int32_t PurgeDate = 0;
  TDateTime LastNewArrival = 0;

  // Caches of the last counts.
  int TotalCount() const { return fTotalCount.load(); }
  int UnreadCount() const { return fUnreadCount.load(); }
  int FlaggedCount() const { return fFlaggedCount.load(); }

protected:
  // Messages about one item are sent with the item kept alive until they are handled.
  void NotifyItem(TMessageId id, const TNewsItemPtr& item);
  // NotifyCountersChanged sends 1139 (deferred while the list is locked).
  void NotifyCountersChanged();
  // The shared pointer of an item of this list (null when the item is not in it).
  TNewsItemPtr Share(const TNewsItem& item);

private:
  void NewsAdded(TNewsList& list, const TNewsItemPtr& item) override;
  void NewsRemoved(TNewsList& list, const TNewsItemPtr& item) override;

  TNewsList fNews{true};
  // fViews is guarded by fNews's lock.
  std::map<const INewsFilter*, std::unique_ptr<TNewsList>> fViews;
  std::atomic<int> fTotalCount{0};
  std::atomic<int> fUnreadCount{0};
  std::atomic<int> fFlaggedCount{0};
};

// TNewsHolder stores copies of news items (the Favourites); it never fetches and accepts
// only news items.
class TNewsHolder : public TNewsContainer {
public:
  TNewsHolder();
  std::string ClassIdent() const override { return "NewsHolder"; }
  bool CanAccept(const TDropObject& object) const override;
};

// TRecycler is the recycle bin: it shows every deleted item of the roots Channels,
// My Blogs, Favourites and Outgoing, and is never saved.
class TRecycler : public TNewsContainer {
public:
  TRecycler();
  std::string ClassIdent() const override { return "Recycler"; }
  void SaveNodeFile(bool full) override;
  void LoadNodeFile(bool full) override;
  bool CanAccept(const TDropObject& object) const override;
  THint GetHint() const override;
  void CollectNews(TNewsList& list, const INewsFilter* filter) override;
};

} // namespace qs
