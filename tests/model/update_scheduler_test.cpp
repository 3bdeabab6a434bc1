// Tests of update scheduling: the check tick with its start-up rules, the limit on
// simultaneous updates, start-up spreading, offline mode, and update threads that end,
// fail or are stopped, delivered through the headless message loop as a window would.
#include "model/clock.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "model/node_update_thread.h"
#include "model/update_scheduler.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace qs {
namespace {

using namespace std::chrono_literals;

// The same fixed noon as the other tests; kMinute is one minute in day units, 1/1440 of a day.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});
const TDateTime kMinute = 1.0 / 1440.0;

// TGate holds every test update until it is opened, and counts how many run at once.
struct TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Open = false;
  // Running counts updates now inside Execute, MostRunning keeps the peak, and Finished keeps a
  // running total.
  int Running = 0;
  int MostRunning = 0;
  int Finished = 0;
  std::set<std::thread::id> Threads; // the threads the updates ran on
  std::set<int> Priorities;          // and their scheduling priorities

  // Once opened the gate stays open until Reset, so updates that start later pass straight
  // through.
  void Release() {
    std::lock_guard guard(Lock);
    Open = true;
    Changed.notify_all();
  }
  // Threads and Priorities are left alone, so they gather entries across resets.
  void Reset() {
    std::lock_guard guard(Lock);
    Open = false;
    Running = MostRunning = Finished = 0;
  }
};

// Each update records its thread and priority, blocks until the gate opens or a stop is asked for,
// then sets the node's status and, if made to fail, throws.
class TGateThread : public TNodeUpdateThread {
public:
  TGateThread(TNodeItem& node, TGate& gate, bool fail)
      : TNodeUpdateThread(node), fGate(gate), fFail(fail) {}
  // EndThread runs in this class's own destructor, while fGate and fFail are still alive for
  // Execute.
  ~TGateThread() override { EndThread(); }

protected:
  // The notify happens under the gate's lock, so a waiting Execute rechecks StopRequested and
  // cannot miss the wake between its check and its sleep.
  void Interrupt() override {
    std::lock_guard guard(fGate.Lock);
    fGate.Changed.notify_all();
  }

  void Execute() override {
    std::unique_lock guard(fGate.Lock);
    fGate.Threads.insert(std::this_thread::get_id());
    // getpriority with the calling thread's kernel id reads that thread's own nice value on Linux.
    fGate.Priorities.insert(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    ++fGate.Running;
    fGate.MostRunning = std::max(fGate.MostRunning, fGate.Running);
    fGate.Changed.notify_all();
    fGate.Changed.wait(guard, [&] { return fGate.Open || StopRequested(); });
    --fGate.Running;
    ++fGate.Finished;
    fGate.Changed.notify_all();
    // The gate's lock is released before the node is touched.
    guard.unlock();
    Node().SetStatusText(StopRequested() ? "Stopped" : "OK");
    if (fFail) {
      // The throw comes after the bookkeeping, so a failing update still counts as finished.
      throw std::runtime_error("broken");
    }
  }

private:
  TGate& fGate;
  bool fFail;
};

class TTestChannel : public TNodeItem {
public:
  // Each test channel keeps its own schedule: checking is on and the interval is one hour, so
  // channels last checked two hours ago are due and those checked ten minutes ago are not.
  TTestChannel(TGate& gate, bool fail = false) : fGate(gate), fFail(fail) {
    NoUpdate = false;
    InheritSchedule = false;
    Schedule.Check = true;
    Schedule.CheckInterval = 1.0 / 24;
  }
  std::unique_ptr<INodeUpdateThread> CreateUpdateThread() override {
    return std::make_unique<TGateThread>(*this, fGate, fFail);
  }

private:
  TGate& fGate;
  bool fFail;
};

class UpdateSchedulerTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    SetModelClock(&fClock);
  }
  void TearDown() override {
    fGate.Release();
    // Opening the gate lets any update still waiting end, and the loop is pumped until the
    // scheduler is idle, so no update thread outlives the fixture's gate.
    fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s);
    SetModelClock(nullptr);
  }

  // AddChannels adds channels last checked `age` ago.
  std::vector<TTestChannel*> AddChannels(int count, TDateTime age, bool fail = false) {
    std::vector<TTestChannel*> channels;
    for (int i = 0; i < count; ++i) {
      auto* channel =
          Roots().Channels().Children().Add(std::make_unique<TTestChannel>(fGate, fail));
      channel->Name = "channel " + std::to_string(i);
      // kNow - age, measured from the fixed clock.
      channel->Schedule.LastChecked = kNow - age;
      channels.push_back(channel);
    }
    return channels;
  }

  // Waits up to ten seconds until exactly count updates are inside Execute; returns false on
  // timeout.
  bool WaitRunning(int count) {
    std::unique_lock guard(fGate.Lock);
    return fGate.Changed.wait_for(guard, 10s, [&] { return fGate.Running == count; });
  }

  TFixedClock fClock{kNow};
  TGate fGate;
  int fFinishedMessages = 0;
  TUpdateScheduler* fScheduler = nullptr;
  // Finished messages are counted always, but passed on to the scheduler only while fScheduler is
  // set, so a test can leave the scheduler out of message handling.
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) -> TMessageParam {
    if (id == msg::kUpdateFinished) {
      ++fFinishedMessages;
    }
    if (fScheduler != nullptr) {
      fScheduler->HandleMessage(id, w, l);
    }
    return 0;
  }};
  // Declared after fLoop, so the loop it points to is constructed first and destroyed last.
  TUpdateScheduler fSchedulerObject{&fLoop};
};

TEST_F(UpdateSchedulerTest, AtMostConnectionsNumberUpdatesRunAndEachEndStartsTheNext) {
  struct TCase {
    int Connections;
    int Expected;
  };
  // Two connections allow two updates at once; zero and a negative number both allow one.
  for (const TCase c : {TCase{2, 2}, TCase{0, 1}, TCase{-3, 1}}) {
    SCOPED_TRACE(c.Connections);
    // SetUp runs again for each case, rebuilding the roots so earlier channels are gone.
    SetUp();
    fGate.Reset();
    fFinishedMessages = 0;
    fScheduler = &fSchedulerObject;
    fSchedulerObject.SetOptions({.ConnectionsNumber = c.Connections});
    AddChannels(5, 2.0 / 24);
    fSchedulerObject.CheckTick();
    ASSERT_TRUE(WaitRunning(c.Expected));
    EXPECT_EQ(Roots().RunningQueue().Count(), static_cast<size_t>(c.Expected));
    // Of five due channels, those over the limit wait: 3, 4 and 4 for the three cases.
    EXPECT_EQ(Roots().WaitingQueue().Count(), static_cast<size_t>(5 - c.Expected));
    fGate.Release();
    ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
    EXPECT_EQ(fGate.MostRunning, c.Expected);
    EXPECT_EQ(fGate.Finished, 5);
    EXPECT_EQ(fFinishedMessages, 5);
    for (const auto& node : Roots().Channels().Children()) {
      EXPECT_EQ(node->UpdateState(), TUpdateState::Idle);
      EXPECT_EQ(node->StatusText(), "OK");
      // LastChecked becomes the time of the check, which the fixed clock holds at kNow.
      EXPECT_DOUBLE_EQ(node->Schedule.LastChecked, kNow);
    }
    fScheduler = nullptr;
  }
}

TEST_F(UpdateSchedulerTest, TickQueuesDueChannelsAndCheckAtStartOnlyAtTheFirstTick) {
  fScheduler = &fSchedulerObject;
  fSchedulerObject.SetOptions({.ConnectionsNumber = 5});
  TTestChannel* due = AddChannels(1, 2.0 / 24)[0];
  TTestChannel* notDue = AddChannels(1, 10 * kMinute)[0];
  // Only ten minutes old, but CheckAtStart makes it run at the first tick.
  TTestChannel* atStart = AddChannels(1, 10 * kMinute)[0];
  atStart->Schedule.CheckAtStart = true;
  TTestChannel* unchecked = AddChannels(1, 2.0 / 24)[0];
  unchecked->Schedule.Check = false;

  fGate.Release();
  fSchedulerObject.CheckTick();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  // "due" and "atStart" ran; "notDue" is ten minutes into a one-hour interval and "unchecked" has
  // checking off.
  EXPECT_EQ(fGate.Finished, 2);
  EXPECT_DOUBLE_EQ(due->Schedule.LastChecked, kNow);
  EXPECT_DOUBLE_EQ(atStart->Schedule.LastChecked, kNow);
  EXPECT_DOUBLE_EQ(notDue->Schedule.LastChecked, kNow - 10 * kMinute);
  EXPECT_DOUBLE_EQ(unchecked->Schedule.LastChecked, kNow - 2.0 / 24);

  // Later ticks take a channel only when its interval has passed.
  fClock.Advance(30 * kMinute);
  fSchedulerObject.CheckTick();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  EXPECT_EQ(fGate.Finished, 2);
  // Another 25 minutes brings "notDue" to 65 minutes.
  fClock.Advance(25 * kMinute);
  fSchedulerObject.CheckTick();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  EXPECT_EQ(fGate.Finished, 3); // notDue came due; the others were checked 55 minutes ago
}

TEST_F(UpdateSchedulerTest, OfflineModeAndDisabledCheckingQueueNothing) {
  fScheduler = &fSchedulerObject;
  AddChannels(3, 2.0 / 24);
  fSchedulerObject.SetOptions({.DisableAutomaticChecking = true});
  fSchedulerObject.CheckTick();
  EXPECT_TRUE(TUpdateScheduler::Idle());

  fSchedulerObject.SetOptions({.ConnectionsNumber = 5, .OfflineMode = true});
  // Offline mode turns the check timer off.
  EXPECT_FALSE(fSchedulerObject.TimerEnabled());
  fSchedulerObject.CheckTick();
  EXPECT_TRUE(TUpdateScheduler::Idle());

  // Going online runs a tick at once.
  fSchedulerObject.SetOfflineMode(false);
  EXPECT_TRUE(fSchedulerObject.TimerEnabled());
  // The gate is still closed, so all three due channels stay in Execute and can be counted.
  EXPECT_TRUE(WaitRunning(3));
}

TEST_F(UpdateSchedulerTest, NoConnectionQueuesNothingAndAFailedDialUpStopsTheWalk) {
  int dialled = 0;
  // A scheduler of its own whose connection is always offline and whose dial-up always fails,
  // counting each attempt.
  TUpdateScheduler scheduler(&fLoop, {.IsOnline = [] { return false; },
                                      .ConnectDialUp =
                                          [&] {
                                            return ++dialled, false;
                                          }});
  AddChannels(3, 2.0 / 24);
  scheduler.CheckTick();
  // Without dial-up enabled, no dial is tried and nothing is queued.
  EXPECT_EQ(dialled, 0);
  EXPECT_TRUE(TUpdateScheduler::Idle());
  scheduler.SetOptions({.IsDialUp = true, .AutoConnect = true});
  scheduler.CheckTick();
  // Three channels are due, yet only one dial is tried: its failure ends the walk rather than a
  // retry per channel.
  EXPECT_EQ(dialled, 1);
  EXPECT_TRUE(TUpdateScheduler::Idle());
}

TEST_F(UpdateSchedulerTest, SpreadStartupChecksPostponesDueChannelsByOneToSixMinutes) {
  fScheduler = &fSchedulerObject;
  fSchedulerObject.SetOptions({.ConnectionsNumber = 50});
  std::vector<TTestChannel*> channels = AddChannels(20, 3.0 / 24);
  TTestChannel* shortInterval = AddChannels(1, 3.0 / 24)[0];
  shortInterval->Schedule.CheckInterval = 2 * kMinute;
  double r = 0;
  // A fixed sequence 0.37, 0.74, 0.11 and so on stands in for the random source, so the spread is
  // repeatable.
  fSchedulerObject.SpreadStartupChecks([&] { return r = std::fmod(r + 0.37, 1.0); });
  channels.push_back(shortInterval);

  fGate.Release();
  // Sets the clock to a given minute after kNow, runs one tick, drains the loop, and returns the
  // running total of finished updates.
  const auto updatedBy = [&](TDateTime minutes) {
    fClock.Set(kNow + minutes * kMinute);
    fSchedulerObject.CheckTick();
    fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s);
    return fGate.Finished;
  };
  EXPECT_EQ(updatedBy(0), 0);
  EXPECT_EQ(updatedBy(0.99), 0);
  // Nothing runs before the first minute, even the channel whose interval is two minutes, and all
  // 21 have run by just past the sixth.
  EXPECT_EQ(updatedBy(6.01), 21);
  for (TTestChannel* channel : channels) {
    // Each ran at the tick 6.01 minutes after kNow, so none was checked in the first minute.
    EXPECT_GT(channel->Schedule.LastChecked, kNow + kMinute);
  }
}

TEST_F(UpdateSchedulerTest, UpdatesOneAfterAnotherShareAThreadAtOneLoweredPriority) {
  // One update at a time: each ends before the next starts, so the next takes its thread,
  // which must not sink a step lower with every update it runs.
  fScheduler = &fSchedulerObject;
  fSchedulerObject.SetOptions({.ConnectionsNumber = 1});
  fGate.Release();
  AddChannels(6, 2.0 / 24);
  fSchedulerObject.CheckTick();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  EXPECT_EQ(fGate.Finished, 6);
  // Fewer than six distinct threads means at least one thread ran more than one update.
  EXPECT_LT(fGate.Threads.size(), 6u);
  const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  // Every update ran at one priority: two nice steps below this thread, capped at 19, the largest
  // nice value on Linux.
  EXPECT_EQ(fGate.Priorities, (std::set<int>{std::min(own + 2, 19)}));
}

TEST_F(UpdateSchedulerTest, StoppedAndFailingUpdatesEndWithTheirMessage) {
  fScheduler = &fSchedulerObject;
  fSchedulerObject.SetOptions({.ConnectionsNumber = 5});
  TTestChannel* stopped = AddChannels(1, 2.0 / 24)[0];
  TTestChannel* failing = AddChannels(1, 2.0 / 24, true)[0];
  fSchedulerObject.CheckTick();
  // Both updates are blocked at the closed gate before one is stopped.
  ASSERT_TRUE(WaitRunning(2));
  stopped->StopUpdate(false);
  ASSERT_TRUE(fLoop.RunUntil([&] { return !stopped->IsUpdating(); }, 10s));
  EXPECT_EQ(stopped->StatusText(), "Stopped");
  // Stopping one update leaves the other still waiting at the gate.
  EXPECT_TRUE(failing->IsUpdating());
  fGate.Release();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  EXPECT_EQ(failing->UpdateState(), TUpdateState::Idle);
  // The stopped update and the one that threw each sent one finished message.
  EXPECT_EQ(fFinishedMessages, 2);
}

TEST_F(UpdateSchedulerTest, ANodeFreedDuringItsUpdateWaitsForTheThreadWithoutItsMessage) {
  fSchedulerObject.SetOptions({.ConnectionsNumber = 5});
  // The channel is outside the roots and started directly, with fScheduler left null.
  auto channel = std::make_unique<TTestChannel>(fGate);
  channel->StartUpdate(&fLoop);
  ASSERT_TRUE(WaitRunning(1));
  // Destroying the node returns only once its update thread has finished, since Finished is
  // already 1.
  channel.reset();
  EXPECT_EQ(fGate.Finished, 1);
  fLoop.ProcessMessages(0ms);
  // Pumping the loop afterwards delivers no finished message for the destroyed node.
  EXPECT_EQ(fFinishedMessages, 0);
  EXPECT_TRUE(TUpdateScheduler::Idle());
}

} // namespace
} // namespace qs
