// model/update_scheduler.cpp: the check tick, StartWaiting, start-up spreading and the
// window's update messages.
#include "model/update_scheduler.h"

#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"

#include <algorithm>

namespace qs {
namespace {

constexpr TDateTime kMinute = 1.0 / 1440.0;

// ForEachUpdatable visits every node of the Channels tree that fetches by itself (folders
// and nodes marked NoUpdate are passed over) until visit returns false.
void ForEachUpdatable(const std::function<bool(TNodeItem&)>& visit) {
  Roots().Channels().ForEach(
      [&](TNodeItem& node) {
        if (node.NoUpdate || dynamic_cast<TFolder*>(&node) != nullptr) {
          return true;
        }
        return visit(node);
      },
      true);
}

} // namespace

TUpdateScheduler::TUpdateScheduler(INotifier* window, TSchedulerHooks hooks)
    : fWindow(window), fHooks(std::move(hooks)) {}

void TUpdateScheduler::SetOfflineMode(bool offline) {
  const bool wasOffline = fOptions.OfflineMode;
  fOptions.OfflineMode = offline;
  if (wasOffline && !offline) {
    CheckTick();
  }
}

bool TUpdateScheduler::CheckTick(const TNodeItem* shown) {
  if (fOptions.OfflineMode || fInTick) {
    return false;
  }
  fInTick = true;
  bool shownQueued = false;
  if (!fOptions.DisableAutomaticChecking) {
    const TDateTime now = ModelNow();
    bool online = !fHooks.IsOnline || fHooks.IsOnline();
    ForEachUpdatable([&](TNodeItem& node) {
      if (!node.IsUpdateDue(now)) {
        const bool atStart = !fFirstTickDone && node.EffectiveSchedule().CheckAtStart &&
                             !node.IsWaiting() && !node.IsUpdating();
        if (!atStart) {
          return true;
        }
      }
      if (!online && fOptions.IsDialUp && fOptions.AutoConnect && fHooks.ConnectDialUp) {
        if (!fHooks.ConnectDialUp()) {
          return false; // dialling failed: later ticks try again
        }
        online = !fHooks.IsOnline || fHooks.IsOnline();
      }
      if (online) {
        node.QueueUpdate();
        shownQueued = shownQueued || &node == shown;
      }
      return true;
    });
  }
  fFirstTickDone = true;
  StartWaiting();
  if (fOptions.AutoDisconnect && fHooks.HangUpDialUp) {
    fHooks.HangUpDialUp();
  }
  fInTick = false;
  return shownQueued;
}

void TUpdateScheduler::StartWaiting() {
  TModelRoots& roots = Roots();
  const size_t limit = static_cast<size_t>(std::max(1, fOptions.ConnectionsNumber));
  while (!roots.ShuttingDown() && roots.RunningQueue().Count() < limit) {
    TNodeItem* next = roots.WaitingQueue().First();
    if (next == nullptr) {
      return;
    }
    next->StartUpdate(fWindow);
    // A node that could not start (it updates already) must not block the queue.
    roots.WaitingQueue().Remove(next);
  }
}

void TUpdateScheduler::SpreadStartupChecks(const std::function<double()>& random) {
  const TDateTime now = ModelNow();
  ForEachUpdatable([&](TNodeItem& node) {
    if (!node.IsUpdateDue(now)) {
      return true;
    }
    const TDateTime interval = node.EffectiveSchedule().CheckInterval;
    const double r = random();
    const TDateTime spread = interval < 5 * kMinute ? r * interval : r * 5 * kMinute;
    node.Schedule.LastChecked = now - interval + kMinute + spread;
    return true;
  });
}

void TUpdateScheduler::SpreadStartupChecks() {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  SpreadStartupChecks([&] { return uniform(fRandom); });
}

bool TUpdateScheduler::HandleMessage(TMessageId id, TMessageParam wParam, TMessageParam) {
  switch (id) {
  case msg::kUpdateFinished:
    // A node that left the running queue meanwhile (stopped with wait, gone) is not
    // touched: the message may name a node that no longer exists.
    if (TNodeItem* node = FromParam<TNodeItem>(wParam);
        node != nullptr && Roots().RunningQueue().Contains(node)) {
      node->UpdateDone();
    }
    StartWaiting();
    return true;
  case msg::kQueueNode:
    if (TNodeItem* node = FromParam<TNodeItem>(wParam)) {
      node->QueueUpdate();
    }
    return true;
  case msg::kStartWaiting:
    StartWaiting();
    return true;
  default:
    return false;
  }
}

bool TUpdateScheduler::Idle() {
  return Roots().WaitingQueue().Count() == 0 && Roots().RunningQueue().Count() == 0;
}

void TUpdateScheduler::StopAll() {
  for (TNodeItem* node : Roots().RunningQueue().Nodes()) {
    node->StopUpdate(false);
  }
}

} // namespace qs
