// model/cleanup.h: TCleanupFinder, the logic of the cleanup wizard: finding channels that
// duplicate another one's address and channels nobody updated or viewed for a long time,
// the checked result rows, and removing the checked channels.
//
// The searches read a snapshot of the channels (Snapshot, taken on the thread that owns the
// tree), so that they can run on a worker thread while the user goes on changing the tree;
// they count their progress and end early when asked to stop. The wizard window only shows
// the rows and passes the user's choices back.
#pragma once

#include "foundation/base/date_time.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace qs {

class TFolder;
class TNodeItem;

// TCleanupRow is one row of the results: a channel, its folder path, its date (0: never).
// In the duplicate search a top row is the channel that is kept and its children are the
// channels with the same address, proposed for removal.
struct TCleanupRow {
  TNodeItem* Node = nullptr;
  std::string Name;
  std::string FolderPath;
  TDateTime Date = 0;
  bool Checked = false;
  std::vector<TCleanupRow> Children;
};

// TCleanupChannel is what the searches read of one channel below the searched root. Node is
// only carried into the rows (nodes stay allocated until the program ends, also once
// deleted); the searches never reach through it.
struct TCleanupChannel {
  TNodeItem* Node = nullptr;
  std::string Name;
  std::string Title; // the channel's title, or its name when it has none
  std::string FolderPath;
  std::string Url;
  bool FeedChannel = false; // compared by the duplicate search
  bool HoldsNews = false;   // looked at by the dead-channel search
  TDateTime LastNewArrival = 0;
  TDateTime LastReadDate = 0;
};

// What the dead-channel search compares.
enum class TDeadChannelDate { LastUpdated, LastViewed };

struct TDeadChannelSearch {
  TDeadChannelDate By = TDeadChannelDate::LastUpdated;
  int Days = 30; // 1 to 3650 in the wizard
  bool IncludeNeverUpdated = false;
};

// TCleanupProgress is how far a running search has come (Done of Total channels), read by
// another thread; a search ends early, with no rows, once Stop is requested.
struct TCleanupProgress {
  std::atomic<size_t> Done{0};
  std::atomic<size_t> Total{0};
  std::stop_token Stop;
};

class TCleanupFinder {
public:
  // IsFeedChannel decides which channels the duplicate search compares (feed channels).
  using TChannelTest = std::function<bool(const TNodeItem&)>;

  // Snapshot copies every channel below root, depth-first in tree order, with what the
  // searches need. It reads the tree: call it on the thread that owns the tree.
  static std::vector<TCleanupChannel> Snapshot(TFolder& root, const TChannelTest& isFeedChannel);

  // FindDuplicates groups the feed channels whose addresses are byte-for-byte equal: each
  // group's first channel is a top row (unchecked), the others its checked children, in the
  // order of the snapshot. Channels without a duplicate give no row.
  static std::vector<TCleanupRow> FindDuplicates(const std::vector<TCleanupChannel>& channels,
                                                 TCleanupProgress* progress = nullptr);

  // FindDeadChannels lists, checked, every channel holding news whose chosen date lies more
  // than search.Days days before today (midnight of now); a date of 0 qualifies only with
  // IncludeNeverUpdated, and then always.
  static std::vector<TCleanupRow> FindDeadChannels(const std::vector<TCleanupChannel>& channels,
                                                   const TDeadChannelSearch& search, TDateTime now,
                                                   TCleanupProgress* progress = nullptr);

  // The result list's commands.
  static void CheckAll(std::vector<TCleanupRow>& rows, bool checked);
  static void InvertChecks(std::vector<TCleanupRow>& rows);
  // AnyChecked enables "Next >".
  static bool AnyChecked(const std::vector<TCleanupRow>& rows);
  // CheckedNodes lists the nodes of the checked rows, top rows before their children.
  static std::vector<TNodeItem*> CheckedNodes(const std::vector<TCleanupRow>& rows);
  // RemoveChecked stops and deletes the nodes of the checked rows that still lie below root
  // (a channel the user deleted or that went with its folder meanwhile is passed over): they
  // leave the update queue and move to the model's deleted nodes, whose node files go when
  // the program ends. Returns the nodes removed; the caller saves root's tree file.
  static std::vector<TNodeItem*> RemoveChecked(TFolder& root, const std::vector<TCleanupRow>& rows);
};

// CleanupDateText is the date column: "Never" for 0, else the date as YYYY-MM-DD.
std::string CleanupDateText(TDateTime date);

// IsFeedChannelNode is the default test of the duplicate search: the node's class is the
// feed channel's.
bool IsFeedChannelNode(const TNodeItem& node);

} // namespace qs
