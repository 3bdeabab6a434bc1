// model/update_scheduler.h: TUpdateScheduler, what the main window does to keep channels
// current: the 20-second check tick that queues due channels, StartWaiting within the limit
// of simultaneous updates, the spreading of start-up checks, and the window's handling of
// the update-finished (1136), queue-node (1184) and start-waiting (1185) messages.
//
// Everything here runs on the main thread (the thread that owns the window or the command
// line's loop); update threads reach it only through their messages. The scheduler takes
// its time from ModelNow(), so tests drive it with a fixed clock, and it reads no settings
// store: the front end hands it TSchedulerOptions.
//
//   TUpdateScheduler scheduler(window);      // window: the notifier update threads report to
//   scheduler.SetOptions(FromSettings());
//   every 20 s:  scheduler.CheckTick();
//   on 1136:     scheduler.HandleMessage(msg::kUpdateFinished, wParam, lParam);
#pragma once

#include "foundation/base/notifier.h"

#include <chrono>
#include <functional>
#include <random>

namespace qs {

class TNodeItem;

// TSchedulerOptions are the settings the scheduler follows.
struct TSchedulerOptions {
  // General\ConnectionsNumber: most updates at once; below 1 counts as 1.
  int ConnectionsNumber = 5;
  // General\DisableAutomaticChecking: the tick queues nothing; only commands update.
  bool DisableAutomaticChecking = false;
  // General\DontCheckAtStartup: due channels are spread over the first minutes instead.
  bool DontCheckAtStartup = true;
  // General\OfflineMode (Work Offline): the check timer is off.
  bool OfflineMode = false;
  // Networking\IsDialUp, AutoConnect, AutoDisconnect.
  bool IsDialUp = false;
  bool AutoConnect = false;
  bool AutoDisconnect = false;
};

// TSchedulerHooks are the platform's answers (all optional).
struct TSchedulerHooks {
  // IsOnline: the machine reports an Internet connection (none: always online).
  std::function<bool()> IsOnline;
  // ConnectDialUp dials the configured connection; false when dialling failed.
  std::function<bool()> ConnectDialUp;
  // HangUpDialUp hangs up when nothing transfers any more.
  std::function<void()> HangUpDialUp;
};

class TUpdateScheduler {
public:
  static constexpr std::chrono::seconds kCheckInterval{20};

  // window is the notifier handed to each update thread (its messages come back here).
  explicit TUpdateScheduler(INotifier* window, TSchedulerHooks hooks = {});

  void SetOptions(const TSchedulerOptions& options) { fOptions = options; }
  const TSchedulerOptions& Options() const { return fOptions; }

  // TimerEnabled: the check timer runs (off while working offline or during a tick).
  bool TimerEnabled() const { return !fOptions.OfflineMode && !fInTick; }
  // SetOfflineMode switches Work Offline; switching it off runs one tick at once.
  void SetOfflineMode(bool offline);

  // CheckTick is one tick of the check timer: every due channel of the Channels tree (at
  // the first tick also those whose schedule checks at start) is queued, then StartWaiting
  // runs. shown is the node the window shows; true when it was queued (its news view
  // wants a refresh).
  bool CheckTick(const TNodeItem* shown = nullptr);
  // FirstTickDone: the first tick since start-up is over.
  bool FirstTickDone() const { return fFirstTickDone; }

  // StartWaiting starts waiting nodes while fewer than ConnectionsNumber updates run.
  void StartWaiting();

  // SpreadStartupChecks moves the last-checked date of every due channel so that it comes
  // due between one and six minutes from now, in random order (once, at start-up, when
  // DontCheckAtStartup is on). random gives numbers in [0, 1).
  void SpreadStartupChecks(const std::function<double()>& random);
  void SpreadStartupChecks();

  // HandleMessage is the window's reaction to 1136 (UpdateDone of the node when it is still
  // in the running queue, then StartWaiting), 1184
  // (QueueUpdate of the node) and 1185 (StartWaiting); false for any other message.
  bool HandleMessage(TMessageId id, TMessageParam wParam, TMessageParam lParam);

  // Idle: neither queue holds a node.
  static bool Idle();
  // StopAll stops every running update (shutting down; their end messages still come).
  static void StopAll();

private:
  INotifier* fWindow;
  TSchedulerHooks fHooks;
  TSchedulerOptions fOptions;
  bool fFirstTickDone = false;
  bool fInTick = false;
  std::mt19937_64 fRandom{std::random_device{}()};
};

} // namespace qs
