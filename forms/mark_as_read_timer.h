// forms/mark_as_read_timer.h: TMarkAsReadTimer, the delay after which the focused news item
// is marked read, and MarkReadByUrl, which marks read the copies of an item elsewhere.
//
// Focusing a row cancels the pending mark; focusing an unread item whose body is present
// starts it with that item as target; the mark falls due `MarkAsReadDelay` seconds x 1000 +
// 10 ms later, and only when the focused row still shows the target. The clock is passed in
// (milliseconds), so the timing is tested without waiting.
#pragma once

#include "model/news_item.h"

#include <cstdint>
#include <string>

namespace qs {

class TFolder;

class TMarkAsReadTimer {
public:
  void SetDelaySeconds(int seconds) { fDelaySeconds = seconds < 0 ? 0 : seconds; }
  // IntervalMs is the delay in milliseconds: seconds x 1000 + 10.
  int64_t IntervalMs() const { return int64_t{fDelaySeconds} * 1000 + 10; }

  // Focus is told of each change of the focused row (null: none): the pending mark is
  // cancelled, and one starts at nowMs when the item is unread and its body is present.
  // True when it started.
  bool Focus(const TNewsItemPtr& item, int64_t nowMs);
  // BodyArrived restarts the mark for the focused item whose body has arrived.
  bool BodyArrived(const TNewsItemPtr& focused, int64_t nowMs) { return Focus(focused, nowMs); }
  void Stop() { fTarget.reset(); }

  bool Running() const { return fTarget != nullptr; }
  const TNewsItemPtr& Target() const { return fTarget; }
  // RemainingMs is how long until the mark falls due (0 when due; -1 when none is pending).
  int64_t RemainingMs(int64_t nowMs) const;
  // TakeDue stops the timer and returns the item to mark read when it is due and still
  // focused; null otherwise (a pending mark that is not yet due stays pending).
  TNewsItemPtr TakeDue(const TNewsItem* focused, int64_t nowMs);

private:
  int fDelaySeconds = 5;
  TNewsItemPtr fTarget;
  int64_t fDueMs = 0;
};

// MarkReadByUrl marks read every unread item with its body present and exactly this URL in
// the containers below root; returns how many it marked. An empty URL marks nothing.
int MarkReadByUrl(TFolder& root, const std::string& url);

} // namespace qs
