// model/news_list.h: TNewsList, the locked, ordered list of a container's news items.
//
// Items are held newest first (new news is inserted at the front). Every change and every
// walk takes the list's recursive lock. Items are shared: a list keeps each of its items
// alive, and so does a notification that names one, so nothing can free an item that a walk
// or a handler still reaches. Notifications are never delivered under the lock: work that
// must reach the front end is handed to Defer and runs when the outermost Unlock has
// released the lock, in the order it was deferred.
//
// An owning list (a container's news) sets each item's Owner and Parent links and reports
// additions and removals to its observer (the container); a non-owning list (a cached view,
// a collected list) only holds references.
#pragma once

#include "model/news_item.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qs {

// INewsListObserver hears of the items an owning list gains and loses. Both calls come
// under the list's lock; what must reach the front end goes through TNewsList::Defer.
class INewsListObserver {
public:
  virtual ~INewsListObserver() = default;
  virtual void NewsAdded(TNewsList& list, const TNewsItemPtr& item) = 0;
  virtual void NewsRemoved(TNewsList& list, const TNewsItemPtr& item) = 0;
};

// TNewsCompare is the part of the settings the duplicate test uses for items without
// message IDs.
struct TNewsCompare {
  bool Title = true;
  bool Url = true;
  bool Author = false;
  bool Description = false;
};

class TQSReader;
class TQSWriter;

class TNewsList {
public:
  explicit TNewsList(bool ownsItems = true);
  ~TNewsList();
  TNewsList(const TNewsList&) = delete;
  TNewsList& operator=(const TNewsList&) = delete;

  bool OwnsItems() const { return fOwnsItems; }
  void SetObserver(INewsListObserver* observer) { fObserver = observer; }
  // Container is the channel the list belongs to (null for views and scratch lists).
  TNewsContainer* Container() const { return fContainer; }
  void SetContainer(TNewsContainer* container) { fContainer = container; }

  // Lock and Unlock take and release the list's lock; the outermost Unlock runs what was
  // deferred meanwhile, after releasing it.
  void Lock();
  void Unlock();
  // TGuard holds the lock for a scope.
  class TGuard {
  public:
    explicit TGuard(TNewsList& list) : fList(list) { fList.Lock(); }
    ~TGuard() { fList.Unlock(); }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

  private:
    TNewsList& fList;
  };

  // Defer queues work for the outermost Unlock; called without the lock it runs at once.
  void Defer(std::function<void()> work);

  // Count, At and Items read under the lock; Items is a snapshot that keeps the items alive.
  size_t Count();
  TNewsItemPtr At(size_t index);
  std::vector<TNewsItemPtr> Items();
  // IndexOf is the position of the item, or -1.
  long IndexOf(const TNewsItem* item);
  bool Contains(const TNewsItem* item) { return IndexOf(item) >= 0; }
  // FindByGuid and FindById return the first item with that identity, or null.
  TNewsItemPtr FindByGuid(const TGuid& guid);
  TNewsItemPtr FindById(int32_t id);
  // FindFirst returns the first item (in list order) that match accepts, or null.
  TNewsItemPtr FindFirst(const std::function<bool(const TNewsItem&)>& match);

  // Add appends; Insert puts the item at index (0 is the front). Both report the addition.
  void Add(TNewsItemPtr item);
  void Insert(size_t index, TNewsItemPtr item);
  // Delete and Remove take an item out and report the removal; in an owning list every
  // reply link that pointed at it is cleared first. Remove is false when the item is absent.
  void Delete(size_t index);
  bool Remove(const TNewsItem* item);
  // Clear deletes every item, from the last to the first.
  void Clear();

  // Counts of visible items (neither deleted nor synchronisation-marked).
  int CountVisible();
  int CountUnread();
  int CountFlagged();

  // RemoveSyncMarked removes every item that still carries the synchronisation mark and
  // returns how many it removed.
  int RemoveSyncMarked();

  // NumberGenerator: when above 0, AddNews gives each new item this Id and increments it.
  int32_t NumberGenerator();
  void SetNumberGenerator(int32_t value);
  // TakeNumber returns the next number and advances the generator, or 0 when it is off.
  int32_t TakeNumber();

  // Thread links the item into the reply structure of this list by message IDs and
  // References: items it answers become its parent, items answering it become its children.
  // A link that would make an item its own ancestor is refused.
  void Thread(TNewsItem& item);

  // ResolveParents replaces the Parent Ids read from a file by the items of the list with
  // those Ids (no parent when none has it, or when the link would close a cycle).
  void ResolveParents();

  // Write writes the List of item objects that follows "NEWS" (under the lock).
  void Write(TQSWriter& writer);
  // Read replaces the items by those of a stored List, without notifications: an item that
  // cannot be read ends the list quietly, keeping the items before it; then the stored
  // parent Ids are resolved.
  void Read(TQSReader& reader);

  // SetParent links child to parent (or unlinks with null) under the lock; false, and no
  // change, when the link would make child its own ancestor.
  bool SetParent(TNewsItem& child, TNewsItem* parent);

private:
  void TakeIn(const TNewsItemPtr& item);
  void Release(size_t index);
  bool WouldCycle(const TNewsItem& child, const TNewsItem* parent) const;
  void RunDeferred();

  const bool fOwnsItems;
  INewsListObserver* fObserver = nullptr;
  TNewsContainer* fContainer = nullptr;
  std::recursive_mutex fLock;
  // fDepth and fDeferred belong to the thread that holds fLock.
  int fDepth = 0;
  std::vector<std::function<void()>> fDeferred;
  std::deque<TNewsItemPtr> fItems;
  int32_t fNumberGenerator = 0;
};

// IsSameNews is the duplicate test between a fetched and a stored item: equal message IDs
// (ignoring letter case) when both have one; else, when either is synchronisation-marked,
// the URLs and the CRC-32 values of title and description; else the compared fields the
// settings select (none selected: never the same).
bool IsSameNews(const TNewsItem& a, const TNewsItem& b, const TNewsCompare& compare);

// UpdateFrom takes a fetched item's texts, dates, attachments, categories and flags into
// the stored item; true when the visible text (Title, Url or Description) changed. The
// caller holds the stored item's list lock.
bool UpdateFrom(TNewsItem& stored, const TNewsItem& fetched);

// CopyState takes over the user's state (read, flagged, deleted, dates) from an item of
// another database that carries the synchronisation mark; true when it did.
bool CopyState(TNewsItem& target, const TNewsItem& source);

// RefDistance is the position of id among x's References counted from the end (1: the
// direct parent), ignoring letter case; 0 when id is empty or absent.
int RefDistance(const TNewsItem& x, const std::string& id);

} // namespace qs
