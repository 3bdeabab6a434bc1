// Tests of the application session on a temporary data folder, with the model's clock held
// still: the check timer's tick, the settings it follows, arrival actions run by a real
// update against a loopback server, retention after loading, the day change of day views,
// and the lock that keeps a second writer out of the data folder.
#include "session/application_session.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "model/clock.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "session/data_folder_lock.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace qs {
namespace {

using namespace std::chrono_literals;

// Each successful update of a channel from this feed leaves two items, which is why the counts
// below expect 2.
constexpr const char* kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Loopback</title><link>http://example.org/</link>
<item><title>First</title><link>http://example.org/1</link><guid>one</guid></item>
<item><title>Second</title><link>http://example.org/2</link><guid>two</guid></item>
</channel></rss>)";

class ApplicationSessionTest : public ::testing::Test {
protected:
  // The fixed clock is set before any session exists, and the session is destroyed before the
  // clock is unset.
  void SetUp() override {
    SetModelClock(&fClock);
    fServer.Serve("/feed.xml", 200, kFeed, "application/rss+xml");
  }
  void TearDown() override {
    fSession.reset();
    SetModelClock(nullptr);
  }

  // Open starts a session on the test's data folder with the settings given.
  TApplicationSession& Open(TConfiguration settings = {}) {
    // Every session in a test opens the same "data" folder and sends its messages through the
    // test's loop.
    TApplicationSessionOptions options;
    options.DataFolder = fFolder.Path() / "data";
    options.Settings = std::move(settings);
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fLoop);
    return *fSession;
  }

  // AddFeed subscribes the Channels root to the loopback feed, last checked an hour ago.
  TNewsFeedSite& AddFeed(const std::string& name) {
    // The channel uses its own schedule, checking once an hour (1/24 of a day). Its last check was
    // 2/24 of a day before now, so it is already due.
    auto site = std::make_unique<TNewsFeedSite>();
    site->Guid = TGuid::NewGuid();
    site->Name = name;
    site->Url = fServer.Url("/feed.xml");
    site->InheritSchedule = false;
    site->Schedule.Check = true;
    site->Schedule.CheckInterval = 1.0 / 24;
    site->Schedule.LastChecked = fClock.Now() - 2.0 / 24;
    return *Roots().Channels().Children().Add(std::move(site));
  }

  // RunUpdates delivers the session's messages until no update runs.
  void RunUpdates() {
    // Delivers messages until the session reports its updates done, then handles what is already
    // queued without waiting.
    fLoop.RunUntil([&] { return fSession->ShutdownDone(); });
    fLoop.ProcessMessages(0ms);
  }

  test::TempDir fFolder;
  test::TLoopbackHttpServer fServer;
  // The clock stands at midday (+0.5 of a day) until a test advances it.
  TFixedClock fClock{EncodeDate(2026, 3, 10) + 0.5};
  // Messages go to the session only while one exists; after a reset they return 0 and are dropped.
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) {
    return fSession != nullptr ? fSession->Handle(id, w, l) : 0;
  }};
  std::unique_ptr<TApplicationSession> fSession;
};

// The due channel was last checked two hours ago. Recent was checked a minute ago (1/24/60 of a
// day), At start likewise but marked to check at start, and Blacked out has its own blackout set.
TEST_F(ApplicationSessionTest, TickUpdatesDueChannelsAndLeavesTheOthers) {
  TApplicationSession& session = Open();
  TNewsFeedSite& due = AddFeed("Due");
  TNewsFeedSite& recent = AddFeed("Recent");
  recent.Schedule.LastChecked = fClock.Now() - 1.0 / 24 / 60;
  TNewsFeedSite& atStart = AddFeed("At start");
  atStart.Schedule.LastChecked = fClock.Now() - 1.0 / 24 / 60;
  atStart.Schedule.CheckAtStart = true;
  TNewsFeedSite& blackedOut = AddFeed("Blacked out");
  blackedOut.InheritBlackout = false;
  blackedOut.Schedule.Blackout = true;

  session.Tick();
  RunUpdates();
  EXPECT_EQ(due.News().Count(), 2);
  EXPECT_EQ(blackedOut.News().Count(), 0);
  EXPECT_EQ(blackedOut.StatusText(), "Skipped");
  EXPECT_EQ(atStart.News().Count(), 2) << "checked at the first tick although not due";
  EXPECT_EQ(recent.News().Count(), 0);

  // Only the first tick checks what is not due.
  atStart.News().Clear();
  // The second tick skips At start: one minute since its check is not due, and the check at start
  // applies only to the first tick.
  session.Tick();
  RunUpdates();
  EXPECT_EQ(atStart.News().Count(), 0);
}

// The slow handler holds its answer up to 500 × 10 ms until answered is set. With one connection,
// one channel runs while the other waits.
TEST_F(ApplicationSessionTest, SleepStopsUpdatesAndWakingSpreadsTheDueChannels) {
  TApplicationSession& session = Open();
  // The first feed answers slowly, so it still runs when the computer goes to sleep.
  std::atomic<bool> answered{false};
  fServer.Handle("/slow.xml", [&](const httplib::Request&, httplib::Response& response) {
    for (int i = 0; i < 500 && !answered; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    response.set_content(kFeed, "application/rss+xml");
  });
  TNewsFeedSite& running = AddFeed("Running");
  running.Url = fServer.Url("/slow.xml");
  TNewsFeedSite& waiting = AddFeed("Waiting");
  TConfiguration settings = session.Settings();
  settings.SetConnectionsNumber(1);
  session.ApplySettings(settings);
  session.Tick();
  ASSERT_TRUE(running.IsUpdating() || waiting.IsUpdating());

  session.Suspend();
  RunUpdates();
  // Set only after the suspend is handled, so the update is still running when the session goes to
  // sleep.
  answered = true;
  EXPECT_EQ(running.News().Count() + waiting.News().Count(), 0);
  EXPECT_FALSE(running.IsWaiting() || waiting.IsWaiting());

  // Asleep for three hours, the ticks queue nothing.
  fClock.Advance(3.0 / 24);
  session.Tick();
  EXPECT_FALSE(session.Activity().Busy());

  // Awake, what came due meanwhile waits one to six minutes.
  session.Resume();
  EXPECT_TRUE(session.DueChannels().empty());
  // 6.5 minutes is past the longest six-minute delay, so both channels are due by then.
  fClock.Advance(6.5 / 24 / 60);
  EXPECT_EQ(session.DueChannels().size(), 2u);
  session.Tick();
  RunUpdates();
  EXPECT_EQ(waiting.News().Count(), 2);
}

// With automatic checking off, a due channel is neither listed nor updated by a tick, but an
// explicit Update still fetches it.
TEST_F(ApplicationSessionTest, AutomaticCheckingOffQueuesNothing) {
  TConfiguration settings;
  settings.SetDisableAutomaticChecking(true);
  TApplicationSession& session = Open(settings);
  TNewsFeedSite& due = AddFeed("Due");
  EXPECT_TRUE(session.DueChannels().empty());
  session.Tick();
  RunUpdates();
  EXPECT_EQ(due.News().Count(), 0);
  // A command still updates.
  session.Update({&due});
  RunUpdates();
  EXPECT_EQ(due.News().Count(), 2);
}

// FindNode is the node of that name below root.
TNodeItem* FindNode(TFolder& root, const std::string& name) {
  // Returns nullptr when no node of that name is met; the callback returns false once a match is
  // held.
  TNodeItem* found = nullptr;
  root.ForEach(
      [&](TNodeItem& node) {
        found = node.Name == name ? &node : found;
        return found == nullptr;
      },
      true);
  return found;
}

// Items fetched at the fixed time count as Today. After a whole day (1.0), a tick alone moves them
// to Yesterday, with no new update.
TEST_F(ApplicationSessionTest, ADayChangeRefreshesTheDayViews) {
  TConfiguration settings;
  settings.SetDisableAutomaticChecking(true);
  TApplicationSession& session = Open(settings);
  TNewsFeedSite& site = AddFeed("Daily");
  session.Update({&site});
  RunUpdates();
  TNodeItem* today = FindNode(Roots().Views(), "Today");
  TNodeItem* yesterday = FindNode(Roots().Views(), "Yesterday");
  ASSERT_NE(today, nullptr);
  ASSERT_NE(yesterday, nullptr);
  EXPECT_EQ(today->GetFilteredTotal(nullptr), 2);
  EXPECT_EQ(yesterday->GetFilteredTotal(nullptr), 0);

  fClock.Advance(1.0);
  session.Tick();
  EXPECT_EQ(today->GetFilteredTotal(nullptr), 0);
  EXPECT_EQ(yesterday->GetFilteredTotal(nullptr), 2);
}

TEST_F(ApplicationSessionTest, UpdatingAViewUpdatesTheChannelsItCovers) {
  TApplicationSession& session = Open();
  TNewsFeedSite& site = AddFeed("Covered");
  TNodeItem* unread = FindNode(Roots().Views(), "Unread");
  ASSERT_NE(unread, nullptr);
  // Updating a view returns the channels it covers, here only the one feed, and updates them.
  EXPECT_EQ(session.Update({unread}), std::vector<TNodeItem*>{&site});
  RunUpdates();
  EXPECT_EQ(site.News().Count(), 2);
  EXPECT_EQ(unread->GetFilteredUnread(nullptr), 2);
}

// Checks at start are not due at once; after 6.5 minutes the due channel is listed.
TEST_F(ApplicationSessionTest, StartUpChecksAreSpreadOverTheFirstMinutes) {
  TApplicationSession& session = Open();
  TNewsFeedSite& due = AddFeed("Due");
  session.StartChecking();
  EXPECT_TRUE(session.DueChannels().empty());
  fClock.Advance(6.5 / 24 / 60);
  EXPECT_EQ(session.DueChannels().size(), 1u);
  EXPECT_EQ(session.DueChannels().front(), &due);
}

// With SetRead and SetFlag set, the arrived items are marked read and flagged.
TEST_F(ApplicationSessionTest, ArrivalActionsOfTheChannelRunOnARealUpdate) {
  TApplicationSession& session = Open();
  TNewsFeedSite& site = AddFeed("Acting");
  site.Actions.SetRead = true;
  site.Actions.SetFlag = true;
  session.Update({&site});
  RunUpdates();
  ASSERT_EQ(site.News().Count(), 2);
  EXPECT_EQ(site.GetUnreadCount(), 0);
  EXPECT_TRUE(site.HasFlagged());
}

// The old document type declares entities such as &eacute;. With resolving on, the titles decode
// and nothing needs repair. With it off, &amp; still decodes, but &eacute;, &egrave; and &iuml;
// count as three repairs, and the channel title keeps two of them as text.
TEST_F(ApplicationSessionTest, FeedsOfTheOldDocumentTypeGetTheirEntitiesFromTheLocalList) {
  fServer.Serve("/old.xml", 200, R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE rss PUBLIC "-//Netscape Communications//DTD RSS 0.91//EN"
  "http://my.netscape.com/publish/formats/rss-0.91.dtd">
<rss version="0.91"><channel><title>Caf&eacute; &amp; Cr&egrave;me</title>
<link>http://example.org/</link><description>d</description>
<item><title>Na&iuml;ve</title><link>http://example.org/1</link></item>
</channel></rss>)",
                "application/rss+xml");
  struct TCase {
    bool Resolve;
    const char* Title;
    int Repairs;
  };
  for (const TCase& test :
       {TCase{true, "Café & Crème", 0}, TCase{false, "Caf&eacute; & Cr&egrave;me", 3}}) {
    SCOPED_TRACE(test.Resolve);
    TConfiguration settings;
    settings.SetResolveExternals(test.Resolve);
    // The earlier session is closed first, because the data folder admits only one session at a
    // time.
    fSession.reset();
    TApplicationSession& session = Open(settings);
    TNewsFeedSite& site = AddFeed(test.Resolve ? "Resolving" : "Plain");
    site.Url = fServer.Url("/old.xml");
    session.Update({&site});
    RunUpdates();
    EXPECT_EQ(site.Title, test.Title);
    EXPECT_EQ(site.FixupCount, test.Repairs);
  }
}

// The first session stores two items, then saves a rule keeping one item (StoreNumber 1) and shuts
// down. The session opened next finds one item, so the rule is applied while loading.
TEST_F(ApplicationSessionTest, RetentionRunsAfterLoading) {
  {
    Open();
    TNewsFeedSite& site = AddFeed("Kept short");
    fSession->Update({&site});
    RunUpdates();
    ASSERT_EQ(site.News().Count(), 2);
    fSession->WaitForSaves(); // the end of the update queued the node's file
    site.DeleteNews = true;
    site.DeleteBy = 1; // keep the latest item only
    site.StoreNumber = 1;
    site.SetModified(true);
    fSession->BeginShutdown();
    RunUpdates();
    // After shutdown, nothing should be left waiting to be saved.
    EXPECT_TRUE(fSession->SaveModified().empty());
    TDatabase& database = fSession->Database();
    database.SaveDatabase(Roots().Channels(), database.DatabaseFileOf(Roots().Channels()), false,
                          false);
    fSession.reset();
  }
  Open();
  TNodeItem* reloaded = FindNode(Roots().Channels(), "Kept short");
  ASSERT_NE(reloaded, nullptr);
  ASSERT_TRUE(dynamic_cast<TNewsFeedSite*>(reloaded)->DeleteNews) << "the rule was saved";
  EXPECT_EQ(reloaded->GetTotalCount(), 1);
}

// The second session fails with an error that names the folder, while the first keeps its lock and
// can still update.
TEST_F(ApplicationSessionTest, ASecondWriterIsRefusedAndTheFirstKeepsWorking) {
  TApplicationSession& first = Open();
  TMessageLoop otherLoop([](TMessageId, TMessageParam, TMessageParam) { return 0; });
  TApplicationSessionOptions options;
  options.DataFolder = fFolder.Path() / "data";
  options.Settings = TConfiguration{};
  try {
    TApplicationSession second(options, &otherLoop);
    FAIL() << "a second session opened the same data folder";
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find("is in use by another Quillstream program"), std::string::npos);
    EXPECT_NE(error.Message().find((fFolder.Path() / "data").string()), std::string::npos);
  }
  TNewsFeedSite& site = AddFeed("Still mine");
  first.Update({&site});
  RunUpdates();
  EXPECT_EQ(site.News().Count(), 2);
}

// The child takes the lock and writes a byte once it holds it; the parent reads that byte before
// checking that the lock is refused.
TEST_F(ApplicationSessionTest, TheLockOfAKilledProcessIsTakenOver) {
  const std::filesystem::path data = fFolder.Path() / "data";
  std::filesystem::create_directories(data);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TDataFolderLock lock(data);
    const char byte = 1;
    (void)!write(ready[1], &byte, 1);
    pause();
    // _exit ends the child without running destructors or exit handlers copied from the parent.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_THROW(TDataFolderLock{data}, Exception);
  // SIGKILL lets no cleanup run in the child; once it has been reaped, a new session must take
  // over its lock.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_NO_THROW(Open());
}

} // namespace
} // namespace qs
