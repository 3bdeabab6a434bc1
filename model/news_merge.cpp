// model/news_merge.cpp: how the items of one fetch enter a container.
//
// For each fetched item (last to first) the first stored item that is the same news is
// looked for; a found one is updated from the fetched one, a new one is added as unread.
// The search must not cost stored x fetched: the stored items are indexed by lower-cased
// message ID, and items without one (rare in practice) are compared in list order, so that
// the result is exactly the first stored item a plain scan would find.
#include "model/clock.h"
#include "model/news_container.h"

#include <map>
#include <unordered_map>

namespace qs {
namespace {

// TStoredIndex ranks the stored items by their place in the list (new items enter at the
// front with ever smaller ranks) and finds the first one that is the same as a fetched item.
class TStoredIndex {
public:
  TStoredIndex(const std::vector<TNewsItemPtr>& stored, const TNewsCompare& compare)
      : fCompare(compare) {
    long rank = 0;
    for (const TNewsItemPtr& item : stored) {
      Enter(item.get(), rank++);
    }
  }

  // Find is the stored item that IsSameNews would find first in the list, or null.
  TNewsItem* Find(const TNewsItem& fetched) const {
    if (fetched.MessageId.empty()) {
      // Without an ID every stored item is a candidate: compare in list order.
      for (const auto& [rank, item] : fByRank) {
        if (IsSameNews(fetched, *item, fCompare)) {
          return item;
        }
      }
      return nullptr;
    }
    long bestRank = 0;
    TNewsItem* best = nullptr;
    if (const auto found = fById.find(LowerAscii(fetched.MessageId)); found != fById.end()) {
      std::tie(bestRank, best) = *found->second.begin();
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
  void AddFront(TNewsItem* item) { Enter(item, --fFrontRank); }

  // Changed re-enters an item whose message ID may have changed (oldId: before).
  void Changed(TNewsItem* item, const std::string& oldId) {
    if (LowerAscii(oldId) == LowerAscii(item->MessageId)) {
      return;
    }
    const long rank = fRankOf.at(item);
    Leave(rank, oldId);
    Enter(item, rank);
  }

private:
  void Enter(TNewsItem* item, long rank) {
    fRankOf[item] = rank;
    fByRank.emplace(rank, item);
    if (item->MessageId.empty()) {
      fWithoutId.emplace(rank, item);
    } else {
      fById[LowerAscii(item->MessageId)].emplace(rank, item);
    }
  }

  void Leave(long rank, const std::string& id) {
    fByRank.erase(rank);
    if (id.empty()) {
      fWithoutId.erase(rank);
      return;
    }
    const auto found = fById.find(LowerAscii(id));
    if (found != fById.end()) {
      found->second.erase(rank);
      if (found->second.empty()) {
        fById.erase(found);
      }
    }
  }

  const TNewsCompare& fCompare;
  long fFrontRank = 0;
  std::unordered_map<TNewsItem*, long> fRankOf;
  std::map<long, TNewsItem*> fByRank;
  std::map<long, TNewsItem*> fWithoutId;
  std::unordered_map<std::string, std::map<long, TNewsItem*>> fById;
};

} // namespace

int TNewsContainer::Merge(TNewsList& fetched, TNewsList* collect, const TNewsCompare& compare,
                          TMergeSearch search) {
  const std::vector<TNewsItemPtr> incoming = fetched.Items();
  int newCount = 0;
  TNewsList::TGuard guard(fNews);
  const std::vector<TNewsItemPtr> stored = fNews.Items();
  TStoredIndex index(search == TMergeSearch::Indexed ? stored : std::vector<TNewsItemPtr>{},
                     compare);
  const auto findStored = [&](const TNewsItem& item) -> TNewsItem* {
    if (search == TMergeSearch::Indexed) {
      return index.Find(item);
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
        if (search == TMergeSearch::Indexed) {
          index.AddFront(item.get());
        }
      }
      ++newCount;
      continue;
    }
    const std::string oldId = found->MessageId;
    if (UpdateFrom(*found, *item)) {
      fNews.Thread(*found);
    }
    if (search == TMergeSearch::Indexed) {
      index.Changed(found, oldId);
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
