// model/news_merge.cpp: how the items of one fetch enter a container.
//
// For each fetched item (last to first) the first stored item that is the same news is
// looked for; a found one is updated from the fetched one, a new one is added as unread.
// The search must not cost stored x fetched: the stored items are indexed by lower-cased
// message ID, and items without one (rare in practice) are compared in list order, so that
// the result is exactly the first stored item a plain scan would find.
#include "model/clock.h"
#include "model/news_container.h"

#include "foundation/base/format.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace qs {
namespace {

// TStoredIndex ranks the stored items by their place in the list (new items enter at the
// front with ever smaller ranks) and finds the first one that is the same as a fetched item.
class TStoredIndex {
public:
  TStoredIndex(const std::vector<TNewsItemPtr>& stored, const TNewsCompare& compare)
      : fCompare(compare), fStored(stored) {
    fById.reserve(stored.size());
    long rank = 0;
    for (const TNewsItemPtr& item : stored) {
      Enter(item.get(), rank++);
    }
  }

  // Find is the stored item that IsSameNews would find first in the list, or null.
  TNewsItem* Find(const TNewsItem& fetched) const {
    if (fetched.MessageId.empty()) {
      // Without an ID every stored item is a candidate: compare in list order, the items
      // added by this merge (at the front) first.
      for (auto added = fAdded.rbegin(); added != fAdded.rend(); ++added) {
        if (IsSameNews(fetched, **added, fCompare)) {
          return *added;
        }
      }
      for (const TNewsItemPtr& item : fStored) {
        if (IsSameNews(fetched, *item, fCompare)) {
          return item.get();
        }
      }
      return nullptr;
    }
    long bestRank = 0;
    TNewsItem* best = nullptr;
    if (const auto found = fById.find(LowerAscii(fetched.MessageId)); found != fById.end()) {
      std::tie(bestRank, best) = found->second.front();
    }
    // A stored item without an ID can still be the same by the compared fields; only one
    // that stands before the ID match matters.
    for (const auto& [rank, item] : fWithoutId) {
      if (best != nullptr && rank >= bestRank) {
        break;
      }
      if (IsSameNews(fetched, *item, fCompare)) {
        return item;
      }
    }
    return best;
  }

  // AddFront enters an item that was just inserted at the front of the list.
  void AddFront(TNewsItem* item) {
    fAdded.push_back(item);
    Enter(item, --fFrontRank);
  }

  // Changed re-enters an item whose message ID may have changed (oldId: before).
  void Changed(TNewsItem* item, const std::string& oldId) {
    const std::string oldKey = LowerAscii(oldId);
    if (oldKey == LowerAscii(item->MessageId)) {
      return;
    }
    long rank = 0;
    TRanked& entries = oldKey.empty() ? fWithoutId : fById[oldKey];
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      if (entry->second == item) {
        rank = entry->first;
        entries.erase(entry);
        break;
      }
    }
    if (!oldKey.empty() && entries.empty()) {
      fById.erase(oldKey);
    }
    Enter(item, rank);
  }

private:
  // TRanked holds items in rank order (list order).
  using TRanked = std::vector<std::pair<long, TNewsItem*>>;

  static void Insert(TRanked& entries, long rank, TNewsItem* item) {
    const auto at =
        std::lower_bound(entries.begin(), entries.end(), std::pair{rank, item},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.insert(at, {rank, item});
  }

  void Enter(TNewsItem* item, long rank) {
    if (item->MessageId.empty()) {
      Insert(fWithoutId, rank, item);
    } else {
      Insert(fById[LowerAscii(item->MessageId)], rank, item);
    }
  }

  const TNewsCompare& fCompare;
  const std::vector<TNewsItemPtr>& fStored;
  std::vector<TNewsItem*> fAdded;
  long fFrontRank = 0;
  TRanked fWithoutId;
  std::unordered_map<std::string, TRanked> fById;
};

} // namespace

int TNewsContainer::Merge(TNewsList& fetched, TNewsList* collect, const TNewsCompare& compare,
                          TMergeSearch search) {
  const std::vector<TNewsItemPtr> incoming = fetched.Items();
  int newCount = 0;
  TNewsList::TGuard guard(fNews);
  std::vector<TNewsItemPtr> stored;
  std::optional<TStoredIndex> index;
  if (search == TMergeSearch::Indexed) {
    stored = fNews.Items();
    index.emplace(stored, compare);
  }
  const auto findStored = [&](const TNewsItem& item) -> TNewsItem* {
    if (index) {
      return index->Find(item);
    }
    return fNews
        .FindFirst([&](const TNewsItem& candidate) { return IsSameNews(item, candidate, compare); })
        .get();
  };
  for (size_t i = incoming.size(); i-- > 0;) {
    const TNewsItemPtr& item = incoming[i];
    TNewsItem* found = findStored(*item);
    if (found == nullptr) {
      fetched.Remove(item.get());
      if (collect != nullptr) {
        collect->Add(item);
      } else {
        AddNews(item, true, item->Received);
        LastNewArrival = ModelNow();
        if (index) {
          index->AddFront(item.get());
        }
      }
      ++newCount;
      continue;
    }
    const std::string oldId = found->MessageId;
    if (UpdateFrom(*found, *item)) {
      fNews.Thread(*found);
    }
    if (index) {
      index->Changed(found, oldId);
    }
    if (found->IsSyncMarked()) {
      ClearSyncMark(*found);
    } else {
      NewsChanged(*found);
    }
  }
  return newCount;
}

} // namespace qs
