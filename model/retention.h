// model/retention.h: the retention passes over a news list and the order in which a
// container runs them.
//
// Items are never removed the moment a rule deletes them: DeleteOlderThan and KeepNewest only
// set the Deleted flag, so a source that still delivers an item cannot bring it back as new;
// PurgeDeleted removes deleted items for good once their source has not delivered them for a
// number of days. Every pass takes the list's lock for its whole run; "now" is ModelNow() and
// ages are fractional days. Each pass returns how many items it changed.
#pragma once

#include <functional>

namespace qs {

class TFolder;
class TNewsContainer;
class TNewsList;

// DeleteOlderThan marks deleted every visible item older than days by the container's
// PurgeDate (Modified without a container) that is neither flagged, nor a thread head with
// replies, nor (with readOnly) unread. An item without that date counts as very old.
int DeleteOlderThan(TNewsList& list, int days, bool readOnly);

// KeepNewest keeps the count newest eligible visible items (eligible: not flagged and, with
// readOnly, read) and marks every later eligible item deleted; count 0 or less keeps all.
int KeepNewest(TNewsList& list, int count, bool readOnly);

// PurgeDeleted removes every deleted item not seen by its source for more than days.
int PurgeDeleted(TNewsList& list, int days);

// AutoReadOlderThan marks read every unread item received more than days ago, keeping the
// container's views current.
int AutoReadOlderThan(TNewsList& list, int days);

// ApplyRetention runs the container's rules: age or number (DeleteNews), the purge of deleted
// items after the DeletedNewsStoreDays setting, then AutoRead. It does nothing while
// retention is suspended. When something changed the counters are announced (1139).
int ApplyRetention(TNewsContainer& container);

// SuspendRetention holds every ApplyRetention back (while older database files are being
// converted) or lets them run again.
void SuspendRetention(bool suspended);
bool RetentionSuspended();

// ApplyRetentionBelow runs ApplyRetention on every news container below a root ("Purge
// Old/Exceeding News" on the Channels root). progress gets (done, total) after each
// container and stops the run by returning false. Returns the number of changed items.
int ApplyRetentionBelow(TFolder& root, const std::function<bool(int done, int total)>& progress);

} // namespace qs
