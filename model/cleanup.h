// model/cleanup.h: TCleanupFinder, the logic of the cleanup wizard: finding channels that
// duplicate another one's address and channels nobody updated or viewed for a long time,
// the checked result rows, and removing the checked channels.
//
// The wizard window only shows the rows and passes the user's choices back.
#pragma once

#include "foundation/base/date_time.h"

#include <functional>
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

// What the dead-channel search compares.
enum class TDeadChannelDate { LastUpdated, LastViewed };

struct TDeadChannelSearch {
  TDeadChannelDate By = TDeadChannelDate::LastUpdated;
  int Days = 30; // 1 to 3650 in the wizard
  bool IncludeNeverUpdated = false;
};

class TCleanupFinder {
public:
  // IsFeedChannel decides which channels the duplicate search compares (feed channels).
  using TChannelTest = std::function<bool(const TNodeItem&)>;

  // FindDuplicates groups the feed channels below root (depth-first, in tree order) whose
  // addresses are byte-for-byte equal: each group's first channel is a top row (unchecked),
  // the others its checked children. Channels without a duplicate give no row.
  static std::vector<TCleanupRow> FindDuplicates(TFolder& root, const TChannelTest& isFeedChannel);

  // FindDeadChannels lists, checked, every news container below root whose chosen date lies
  // more than search.Days days before today (midnight of now); a date of 0 qualifies only
  // with IncludeNeverUpdated, and then always.
  static std::vector<TCleanupRow> FindDeadChannels(TFolder& root, const TDeadChannelSearch& search,
                                                   TDateTime now);

  // The result list's commands.
  static void CheckAll(std::vector<TCleanupRow>& rows, bool checked);
  static void InvertChecks(std::vector<TCleanupRow>& rows);
  // AnyChecked enables "Next >".
  static bool AnyChecked(const std::vector<TCleanupRow>& rows);
  // CheckedNodes lists the nodes of the checked rows, top rows before their children.
  static std::vector<TNodeItem*> CheckedNodes(const std::vector<TCleanupRow>& rows);
  // RemoveChecked stops and deletes the nodes of the checked rows (they move to the model's
  // deleted nodes); returns how many were removed.
  static int RemoveChecked(const std::vector<TCleanupRow>& rows);
};

// CleanupDateText is the date column: "Never" for 0, else the date as YYYY-MM-DD.
std::string CleanupDateText(TDateTime date);

// IsFeedChannelNode is the default test of the duplicate search: the node's class is the
// feed channel's.
bool IsFeedChannelNode(const TNodeItem& node);

} // namespace qs
