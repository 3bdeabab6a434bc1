// model/cleanup.cpp: the duplicate and dead-channel searches of the cleanup wizard.
#include "model/cleanup.h"

#include "foundation/base/format.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"

#include <cmath>
#include <unordered_map>

namespace qs {
namespace {

// Visits rows depth-first, each row before its children, so a top row always comes before the rows
// below it; CheckedNodes gets its top-rows-first order from this.
template <class TVisit> void ForEachRow(std::vector<TCleanupRow>& rows, const TVisit& visit) {
  for (TCleanupRow& row : rows) {
    visit(row);
    ForEachRow(row.Children, visit);
  }
}

// The read-only twin of the walk above, same order, used by AnyChecked and CheckedNodes.
template <class TVisit> void ForEachRow(const std::vector<TCleanupRow>& rows, const TVisit& visit) {
  for (const TCleanupRow& row : rows) {
    visit(row);
    ForEachRow(row.Children, visit);
  }
}

// Stopped counts one more channel and tells whether the search was asked to stop.
bool Stopped(TCleanupProgress* progress, size_t done) {
  // Without a progress record the search reports nothing and can never be stopped.
  if (progress == nullptr) {
    return false;
  }
  // Done is only a count shown by another thread and publishes no other data, so a relaxed store
  // is enough.
  progress->Done.store(done, std::memory_order_relaxed);
  return progress->Stop.stop_requested();
}

// Resets Done and sets Total before the loop, so a watcher sees 0 of Total from the start rather
// than the figures of an earlier search.
void Begin(TCleanupProgress* progress, size_t total) {
  if (progress != nullptr) {
    progress->Done.store(0, std::memory_order_relaxed);
    progress->Total.store(total, std::memory_order_relaxed);
  }
}

} // namespace

bool IsFeedChannelNode(const TNodeItem& node) {
  return node.ClassIdent() == "NewsFeedSite";
}

std::vector<TCleanupChannel> TCleanupFinder::Snapshot(TFolder& root,
                                                      const TChannelTest& isFeedChannel) {
  std::vector<TCleanupChannel> channels;
  root.ForEach(
      [&](TNodeItem& node) {
        // Only sites become channels; the walk passes over other nodes. A site that is not a news
        // container gets HoldsNews false and a LastNewArrival of 0.
        const auto* site = dynamic_cast<const TSite*>(&node);
        if (site == nullptr) {
          return true;
        }
        const auto* container = dynamic_cast<const TNewsContainer*>(&node);
        // The fields follow TCleanupChannel's order: node, name, title (the name when there is no
        // title), path, address, the feed test, holds-news, then the two dates.
        channels.push_back({&node, site->Name, site->Title.empty() ? site->Name : site->Title,
                            site->Path(), site->Url, isFeedChannel(node), container != nullptr,
                            container != nullptr ? container->LastNewArrival : 0,
                            site->LastReadDate});
        return true;
      },
      true);
  return channels;
}

std::vector<TCleanupRow>
TCleanupFinder::FindDuplicates(const std::vector<TCleanupChannel>& channels,
                               TCleanupProgress* progress) {
  // Each address's group in the order its first channel was met; a group becomes a top row
  // (the channel kept) with the later channels of that address as its checked children.
  std::vector<TCleanupRow> groups;
  std::unordered_map<std::string, size_t> groupOf;
  Begin(progress, channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    // Stopped gets i, the number of channels finished before this one. A stop returns no rows at
    // all, never a partial list.
    if (Stopped(progress, i)) {
      return {};
    }
    const TCleanupChannel& channel = channels[i];
    if (!channel.FeedChannel) {
      continue;
    }
    // The address is inserted with the index its group is about to get, but only when the address
    // is new. Example: addresses A, B, A give groupOf {A:0, B:1}, and the third channel becomes a
    // child of groups[0].
    const auto [found, added] = groupOf.try_emplace(channel.Url, groups.size());
    // Checked is !added: the first channel of an address is kept (unchecked), every later one is
    // proposed for removal.
    TCleanupRow row{channel.Node,           channel.Title, channel.FolderPath,
                    channel.LastNewArrival, !added,        {}};
    if (added) {
      groups.push_back(std::move(row));
    } else {
      groups[found->second].Children.push_back(std::move(row));
    }
  }
  // The final call sets Done to Total; its stop answer is ignored because the work is already
  // done.
  Stopped(progress, channels.size());
  std::vector<TCleanupRow> rows;
  for (TCleanupRow& group : groups) {
    // Groups without children are dropped; in the A, B, A example only A's group remains.
    if (!group.Children.empty()) {
      rows.push_back(std::move(group));
    }
  }
  return rows;
}

std::vector<TCleanupRow>
TCleanupFinder::FindDeadChannels(const std::vector<TCleanupChannel>& channels,
                                 const TDeadChannelSearch& search, TDateTime now,
                                 TCleanupProgress* progress) {
  // Example: now 45000.75 and Days 30 give limit 44970; a date of 44969.9 qualifies (limit >
  // date), while 44970.2 does not.
  const TDateTime limit = std::floor(now) - search.Days;
  std::vector<TCleanupRow> rows;
  Begin(progress, channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    if (Stopped(progress, i)) {
      return {};
    }
    const TCleanupChannel& channel = channels[i];
    if (!channel.HoldsNews) {
      continue;
    }
    const TDateTime date =
        search.By == TDeadChannelDate::LastUpdated ? channel.LastNewArrival : channel.LastReadDate;
    // A date of 0 means never; then only IncludeNeverUpdated decides, and the limit plays no part.
    if (date == 0 ? search.IncludeNeverUpdated : limit > date) {
      // Dead-channel rows show the name rather than the title, and they start checked.
      rows.push_back({channel.Node, channel.Name, channel.FolderPath, date, true, {}});
    }
  }
  Stopped(progress, channels.size());
  return rows;
}

void TCleanupFinder::CheckAll(std::vector<TCleanupRow>& rows, bool checked) {
  ForEachRow(rows, [checked](TCleanupRow& row) { row.Checked = checked; });
}

void TCleanupFinder::InvertChecks(std::vector<TCleanupRow>& rows) {
  // Top rows flip as well, so after inverting a duplicate result the kept channel is checked and
  // its duplicates are not.
  ForEachRow(rows, [](TCleanupRow& row) { row.Checked = !row.Checked; });
}

bool TCleanupFinder::AnyChecked(const std::vector<TCleanupRow>& rows) {
  bool any = false;
  ForEachRow(rows, [&any](const TCleanupRow& row) { any = any || row.Checked; });
  return any;
}

std::vector<TNodeItem*> TCleanupFinder::CheckedNodes(const std::vector<TCleanupRow>& rows) {
  std::vector<TNodeItem*> nodes;
  ForEachRow(rows, [&nodes](const TCleanupRow& row) {
    // Rows without a node give nothing to remove.
    if (row.Checked && row.Node != nullptr) {
      nodes.push_back(row.Node);
    }
  });
  return nodes;
}

std::vector<TNodeItem*> TCleanupFinder::RemoveChecked(TFolder& root,
                                                      const std::vector<TCleanupRow>& rows) {
  std::vector<TNodeItem*> removed;
  for (TNodeItem* node : CheckedNodes(rows)) {
    if (!root.IsAncestorOf(node, true)) {
      continue; // deleted meanwhile, or gone with a folder removed before it
    }
    // Update work is stopped and dequeued before the node moves to the deleted nodes.
    node->StopUpdate(false);
    node->UnqueueUpdate();
    Roots().MoveToDeleted(*node);
    removed.push_back(node);
  }
  return removed;
}

std::string CleanupDateText(TDateTime date) {
  // A date of 0 means the channel was never updated or viewed.
  if (date == 0) {
    return "Never";
  }
  return FormatDay(date);
}

} // namespace qs
