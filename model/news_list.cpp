// model/news_list.cpp: the news list's locking, deferred notifications, threading and the
// duplicate test with the item updates that merging uses.
#include "model/news_list.h"

#include "foundation/base/crc32.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

namespace qs {

TNewsList::TNewsList(bool ownsItems) : fOwnsItems(ownsItems) {}

// Unlinking happens only in an owning list, because a non-owning list never set these links and
// must not break the owning list's threading.
TNewsList::~TNewsList() {
  // Items that outlive the list (held by a notification or a view) must not point back.
  if (fOwnsItems) {
    for (const TNewsItemPtr& item : fItems) {
      item->fOwner = nullptr;
      item->fParent = nullptr;
    }
  }
}

// The mutex is recursive, so a method holding the lock can call another locking method; fDepth
// counts that nesting so Unlock can tell the outermost release.
void TNewsList::Lock() {
  fLock.lock();
  ++fDepth;
}

// The deferred work is moved out while the lock is still held, so a concurrent Defer cannot slip
// into the vector being run. The work runs only after unlocking, so it may lock the list again
// without deadlock.
void TNewsList::Unlock() {
  std::vector<std::function<void()>> deferred;
  if (--fDepth == 0) {
    deferred.swap(fDeferred);
  }
  fLock.unlock();
  for (auto& work : deferred) {
    work();
  }
}

// Defer's own guard raises the depth by one, so a depth above 1 means the caller already held the
// lock and the work must wait; at depth 1 the guard is released first and the work runs at once on
// this thread.
void TNewsList::Defer(std::function<void()> work) {
  {
    TGuard guard(*this);
    if (fDepth > 1) {
      fDeferred.push_back(std::move(work));
      return;
    }
  }
  work();
}

size_t TNewsList::Count() {
  TGuard guard(*this);
  return fItems.size();
}

TNewsItemPtr TNewsList::At(size_t index) {
  TGuard guard(*this);
  return index < fItems.size() ? fItems[index] : nullptr;
}

std::vector<TNewsItemPtr> TNewsList::Items() {
  TGuard guard(*this);
  return {fItems.begin(), fItems.end()};
}

// This is a linear scan; Remove calls it while already holding the lock, which the recursive lock
// allows.
long TNewsList::IndexOf(const TNewsItem* item) {
  TGuard guard(*this);
  for (size_t i = 0; i < fItems.size(); ++i) {
    if (fItems[i].get() == item) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

TNewsItemPtr TNewsList::FindByGuid(const TGuid& guid) {
  return FindFirst([&guid](const TNewsItem& item) { return item.Guid == guid; });
}

TNewsItemPtr TNewsList::FindById(int32_t id) {
  return FindFirst([id](const TNewsItem& item) { return item.Id == id; });
}

TNewsItemPtr TNewsList::FindFirst(const std::function<bool(const TNewsItem&)>& match) {
  TGuard guard(*this);
  for (const TNewsItemPtr& item : fItems) {
    if (match(*item)) {
      return item;
    }
  }
  return nullptr;
}

void TNewsList::TakeIn(const TNewsItemPtr& item) {
  if (fOwnsItems) {
    item->fOwner = this;
  }
  if (fObserver != nullptr) {
    fObserver->NewsAdded(*this, item);
  }
}

void TNewsList::Add(TNewsItemPtr item) {
  TGuard guard(*this);
  fItems.push_back(item);
  TakeIn(item);
}

void TNewsList::Insert(size_t index, TNewsItemPtr item) {
  TGuard guard(*this);
  // The index is clamped to the size, so an index past the end appends: with 3 items, Insert(10,
  // x) puts x at position 3.
  const auto at = fItems.begin() + static_cast<long>(std::min(index, fItems.size()));
  fItems.insert(at, item);
  TakeIn(item);
}

// The caller must hold the lock and pass a valid index. The local shared pointer keeps the item
// alive through NewsRemoved even if the list held the last reference. Reply links are cleared
// before the observer hears of the removal, while fOwner is cleared only after, so the observer
// still sees the item as owned.
void TNewsList::Release(size_t index) {
  TNewsItemPtr item = fItems[index];
  fItems.erase(fItems.begin() + static_cast<long>(index));
  if (fOwnsItems) {
    // No item may keep reaching the removed one through its reply link.
    for (const TNewsItemPtr& other : fItems) {
      if (other->fParent == item.get()) {
        other->fParent = nullptr;
      }
    }
    item->fParent = nullptr;
  }
  if (fObserver != nullptr) {
    fObserver->NewsRemoved(*this, item);
  }
  if (fOwnsItems) {
    item->fOwner = nullptr;
  }
}

void TNewsList::Delete(size_t index) {
  TGuard guard(*this);
  if (index < fItems.size()) {
    Release(index);
  }
}

bool TNewsList::Remove(const TNewsItem* item) {
  TGuard guard(*this);
  const long index = IndexOf(item);
  if (index < 0) {
    return false;
  }
  Release(static_cast<size_t>(index));
  return true;
}

void TNewsList::Clear() {
  TGuard guard(*this);
  // Removing from the back keeps each index valid and avoids shifting the remaining items.
  while (!fItems.empty()) {
    Release(fItems.size() - 1);
  }
}

int TNewsList::CountVisible() {
  TGuard guard(*this);
  return static_cast<int>(
      std::count_if(fItems.begin(), fItems.end(), [](const auto& i) { return i->IsVisible(); }));
}

int TNewsList::CountUnread() {
  TGuard guard(*this);
  return static_cast<int>(std::count_if(
      fItems.begin(), fItems.end(), [](const auto& i) { return i->IsVisible() && !i->IsRead(); }));
}

int TNewsList::CountFlagged() {
  TGuard guard(*this);
  return static_cast<int>(std::count_if(fItems.begin(), fItems.end(), [](const auto& i) {
    return i->IsVisible() && i->IsFlagged();
  }));
}

int TNewsList::RemoveSyncMarked() {
  TGuard guard(*this);
  int removed = 0;
  // The walk runs backwards so erasing item i does not move the items not yet visited; `i-- > 0`
  // also handles an empty list without underflow.
  for (size_t i = fItems.size(); i-- > 0;) {
    if (fItems[i]->IsSyncMarked()) {
      Release(i);
      ++removed;
    }
  }
  return removed;
}

int32_t TNewsList::NumberGenerator() {
  TGuard guard(*this);
  return fNumberGenerator;
}

void TNewsList::SetNumberGenerator(int32_t value) {
  TGuard guard(*this);
  fNumberGenerator = value;
}

int32_t TNewsList::TakeNumber() {
  TGuard guard(*this);
  // The current value is returned and then incremented: with a generator of 5 this returns 5 and
  // leaves 6. Zero or a negative value means numbering is off.
  return fNumberGenerator > 0 ? fNumberGenerator++ : 0;
}

// The walk starts at the proposed parent and climbs its ancestors; meeting the child means the
// link would close a loop. A null parent always passes, so unlinking is never refused, and parent
// == &child is caught on the first step.
bool TNewsList::WouldCycle(const TNewsItem& child, const TNewsItem* parent) const {
  // Parent chains are acyclic (every link is checked here), so the walk ends.
  for (const TNewsItem* p = parent; p != nullptr; p = p->fParent) {
    if (p == &child) {
      return true;
    }
  }
  return false;
}

bool TNewsList::SetParent(TNewsItem& child, TNewsItem* parent) {
  TGuard guard(*this);
  if (WouldCycle(child, parent)) {
    return false;
  }
  child.fParent = parent;
  return true;
}

// An item with neither a message ID nor References can take part in no link, so it is skipped
// before the scan.
void TNewsList::Thread(TNewsItem& item) {
  TGuard guard(*this);
  const bool hasId = !item.MessageId.empty();
  const bool hasRefs = !item.References.empty();
  if (!hasId && !hasRefs) {
    return;
  }
  for (const TNewsItemPtr& other : fItems) {
    TNewsItem& q = *other;
    if (&q == &item) {
      continue;
    }
    // q answers the item: the item becomes q's parent when it is q's nearest known ancestor.
    if (hasId && !q.References.empty()) {
      // Example: the item's ID is "<a>" and q.References is "<r> <a>"; "<a>" is the last
      // reference, so d is 1 and q becomes the item's child at once. Larger distances relink only
      // under the condition below.
      const int d = RefDistance(q, item.MessageId);
      if (d == 1 ||
          (d > 1 && (q.fParent == nullptr || d < RefDistance(*q.fParent, item.MessageId)))) {
        SetParent(q, &item);
        // After q is made the item's child, the reverse test is skipped for that q.
        continue;
      }
    }
    // The item answers q: q becomes the item's parent when it is the nearest known ancestor.
    if (hasRefs && !q.MessageId.empty()) {
      const int e = RefDistance(item, q.MessageId);
      if (e == 1 ||
          (e > 1 && (item.fParent == nullptr || e < RefDistance(*item.fParent, q.MessageId)))) {
        SetParent(item, &q);
      }
    }
  }
}

// Id 0 is not indexed because it marks an item without a number; with duplicate Ids, emplace keeps
// the first item in list order.
void TNewsList::ResolveParents() {
  TGuard guard(*this);
  std::unordered_map<int32_t, TNewsItem*> byId;
  for (const TNewsItemPtr& item : fItems) {
    if (item->Id != 0) {
      byId.emplace(item->Id, item.get());
    }
  }
  // All links are cleared before any is set, so WouldCycle judges each new link only against links
  // made in this pass.
  for (const TNewsItemPtr& item : fItems) {
    item->fParent = nullptr;
  }
  for (const TNewsItemPtr& item : fItems) {
    const int32_t parentId = item->fParentId;
    // fParentId is zeroed as it is consumed, so a second call finds nothing to resolve.
    item->fParentId = 0;
    if (parentId == 0) {
      continue;
    }
    const auto found = byId.find(parentId);
    if (found != byId.end()) {
      SetParent(*item, found->second);
    }
  }
}

namespace {

// Only ASCII letters are folded; other bytes must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<char>(x - 'A' + 'a');
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<char>(y - 'A' + 'a');
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// StoredCrc reads the decimal CRC text a synchronisation-marked item holds; anything that
// is not a number counts as 0. Negative texts are the same 32 bits written signed.
uint32_t StoredCrc(const std::string& text) {
  if (text.empty()) {
    return 0;
  }
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Accepting INT32_MIN to UINT32_MAX lets a signed text map onto the same 32 bits: "-1" and
  // "4294967295" both yield 0xFFFFFFFF. Trailing characters, as in "12x", make the text invalid.
  if (end == text.c_str() || *end != '\0' || value < INT32_MIN || value > UINT32_MAX) {
    return 0;
  }
  return static_cast<uint32_t>(value);
}

// For a synchronisation-marked item, Title holds the decimal CRC text rather than the title, so
// its stored value is compared with the CRC computed from an ordinary item's title.
uint32_t TitleCrc(const TNewsItem& item) {
  return item.IsSyncMarked() ? StoredCrc(item.Title) : Crc32(item.Title);
}

uint32_t DescriptionCrc(const TNewsItem& item) {
  return item.IsSyncMarked() ? StoredCrc(item.Description) : Crc32(item.Description);
}

} // namespace

// Tokens are read from the end of References, separated by spaces, tabs or line breaks. Example:
// "<a> <b>  <c>" with id "<b>" visits "<c>" as 1, then "<b>" as 2, and returns 2.
int RefDistance(const TNewsItem& x, const std::string& id) {
  if (id.empty()) {
    return 0;
  }
  const std::string_view refs = x.References;
  int distance = 0;
  size_t end = refs.size();
  while (end > 0) {
    while (end > 0 && IsSpace(refs[end - 1])) {
      --end;
    }
    size_t begin = end;
    while (begin > 0 && !IsSpace(refs[begin - 1])) {
      --begin;
    }
    // An empty token can only appear when nothing but whitespace is left, so the walk stops there.
    if (begin == end) {
      break;
    }
    ++distance;
    if (EqualIgnoringCase(refs.substr(begin, end - begin), id)) {
      return distance;
    }
    end = begin;
  }
  return 0;
}

bool IsSameNews(const TNewsItem& a, const TNewsItem& b, const TNewsCompare& compare) {
  // When only one item has a message ID, the test falls through to the rules below instead of
  // failing.
  if (!a.MessageId.empty() && !b.MessageId.empty()) {
    return EqualIgnoringCase(a.MessageId, b.MessageId);
  }
  if (a.IsSyncMarked() || b.IsSyncMarked()) {
    return a.Url == b.Url && TitleCrc(a) == TitleCrc(b) && DescriptionCrc(a) == DescriptionCrc(b);
  }
  if (!compare.Title && !compare.Url && !compare.Author && !compare.Description) {
    return false;
  }
  return (!compare.Title || a.Title == b.Title) && (!compare.Url || a.Url == b.Url) &&
         (!compare.Author || a.Author == b.Author) &&
         (!compare.Description || a.Description == b.Description);
}

namespace {

// CarryAttachmentGuids gives each fetched attachment the GUID of the stored attachment it
// stands for, so that downloads stay attached: the stored attachment with the same URL, or
// else the one with the same size when that size is above 0 and unique on both sides. Each
// stored GUID is given out once.
void CarryAttachmentGuids(const std::vector<TNewsAttachment>& stored,
                          std::vector<TNewsAttachment>& fetched) {
  // used makes each stored GUID go out at most once; matched keeps URL matches out of the size
  // pass.
  std::vector<bool> used(stored.size(), false);
  std::vector<bool> matched(fetched.size(), false);
  for (size_t f = 0; f < fetched.size(); ++f) {
    for (size_t s = 0; s < stored.size(); ++s) {
      if (!used[s] && stored[s].Url == fetched[f].Url) {
        fetched[f].Guid = stored[s].Guid;
        used[s] = matched[f] = true;
        break;
      }
    }
  }
  const auto sizeCount = [](const std::vector<TNewsAttachment>& list, int64_t size) {
    return std::count_if(list.begin(), list.end(),
                         [size](const TNewsAttachment& a) { return a.Size == size; });
  };
  for (size_t f = 0; f < fetched.size(); ++f) {
    const int64_t size = fetched[f].Size;
    // The size must be unique on both sides: with two fetched attachments of 100 bytes, neither
    // gets a GUID by size. sizeCount counts every fetched attachment, including those already
    // matched by URL.
    if (matched[f] || size <= 0 || sizeCount(fetched, size) != 1 || sizeCount(stored, size) != 1) {
      continue;
    }
    for (size_t s = 0; s < stored.size(); ++s) {
      if (!used[s] && stored[s].Size == size) {
        fetched[f].Guid = stored[s].Guid;
        used[s] = matched[f] = true;
        break;
      }
    }
  }
}

} // namespace

bool UpdateFrom(TNewsItem& stored, const TNewsItem& fetched) {
  // changed is computed before the fields are overwritten, because afterwards they would always
  // compare equal.
  const bool changed = stored.Title != fetched.Title || stored.Url != fetched.Url ||
                       stored.Description != fetched.Description;
  // Received is filled only when the stored item has none, so the first arrival time is kept;
  // Created and Modified are kept when the fetch reports 0.
  if (stored.Received == 0) {
    stored.Received = fetched.Received;
  }
  if (fetched.Created != 0) {
    stored.Created = fetched.Created;
  }
  if (fetched.Modified != 0) {
    stored.Modified = fetched.Modified;
  }
  stored.LastSeen = fetched.LastSeen;
  stored.MessageId = fetched.MessageId;
  stored.References = fetched.References;
  stored.Title = fetched.Title;
  stored.Url = fetched.Url;
  stored.BaseUrl = fetched.BaseUrl;
  stored.Author = fetched.Author;
  stored.To = fetched.To;
  stored.Department = fetched.Department;
  stored.Comments = fetched.Comments;
  stored.Section = fetched.Section;
  stored.ImageUrl = fetched.ImageUrl;
  stored.Description = fetched.Description;
  stored.Copyright = fetched.Copyright;
  // The attachments are copied so the fetched item stays unchanged while GUIDs are carried over.
  std::vector<TNewsAttachment> attachments = fetched.Attachments;
  CarryAttachmentGuids(stored.Attachments, attachments);
  stored.Attachments = std::move(attachments);
  stored.Categories = fetched.Categories;
  // Flags are combined with OR, so a fetch can add a flag but never clear one the stored item has.
  stored.SetFlags(static_cast<uint16_t>(stored.Flags() | fetched.Flags()));
  return changed;
}

bool CopyState(TNewsItem& target, const TNewsItem& source) {
  if (!source.IsSyncMarked()) {
    return false;
  }
  // Between two marked items the state is copied wholesale, flags included.
  if (target.IsSyncMarked()) {
    target.LastSeen = source.LastSeen;
    target.LastRead = source.LastRead;
    target.SetFlags(source.Flags());
    return true;
  }
  target.LastRead = source.LastRead;
  // The item stays unread only when both sides are unread: reading it in either database counts as
  // read. Flagged and deleted are only ever added by the mask below, never removed.
  const bool unread = !target.IsRead() && !source.IsRead();
  target.SetFlag(news_flag::kUnread, unread);
  target.SetFlag(
      static_cast<uint16_t>(source.Flags() & (news_flag::kFlagged | news_flag::kDeleted)), true);
  return true;
}

} // namespace qs
