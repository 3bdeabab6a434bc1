// Tests of the channel tree: the update state machine, schedule and blackout tests, matching
// nodes of two trees, hints and state texts, the recycler and the cached per-filter views.
#include "model/clock.h"
#include "model/feed_list.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/node_factory.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace qs {
namespace {

using test::MakeItem;
using test::TFunctionFilter;
using test::TRecordingNotifier;

// Each test starts from freshly built roots, the fixed clock below and default options; TearDown
// removes the clock and resets the options so the globals do not carry over into later tests.
class NodeTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // BuildRoots hands back a reference; the fixture keeps its address so every test reaches the
    // same roots.
    fRoots = &BuildRoots();
    // A fixed clock makes Now() return the same value on every call, so LastChecked can be
    // compared with it for exact equality.
    SetModelClock(&fClock);
    SetModelOptions(TModelOptions{});
  }
  void TearDown() override {
    SetModelClock(nullptr);
    SetModelOptions(TModelOptions{});
  }

  // Builds a default T, names it and passes ownership to the folder's child list; the pointer
  // returned is the one the list's Add gives back.
  template <class T> T* AddTo(TFolder& folder, std::string name) {
    auto node = std::make_unique<T>();
    node->Name = std::move(name);
    return folder.Children().Add(std::move(node));
  }

  // A fetching channel: a site that takes part in the update state machine.
  TSite* AddChannel(TFolder& folder, std::string name) {
    TSite* site = AddTo<TSite>(folder, std::move(name));
    site->NoUpdate = false;
    return site;
  }

  // TDateTime counts in days, so the tests write an hour as 1.0 / 24 and a minute as 1.0 / 1440.
  TFixedClock fClock{EncodeDateTime({2024, 3, 4, 12, 0, 0, 0})}; // a Monday
  TModelRoots* fRoots = nullptr;
};

// Walks one site through waiting, updating, idle and error, checking at each step which of the two
// queues holds it.
TEST_F(NodeTreeTest, UpdateStateMachineKeepsTheQueuesInStep) {
  TRecordingNotifier window;
  TSite* site = AddChannel(fRoots->Channels(), "Feed");
  site->SetNotifier(&window);

  site->QueueUpdate();
  EXPECT_TRUE(site->IsWaiting());
  EXPECT_EQ(site->StatusText(), "Waiting");
  EXPECT_TRUE(fRoots->WaitingQueue().Contains(site));
  site->QueueUpdate(); // already waiting: nothing happens
  // The second QueueUpdate sent no notice: only one kNodeStateChanged arrived for the two calls.
  EXPECT_EQ(window.Count(msg::kNodeStateChanged), 1);

  // StartUpdate moves the site from the waiting queue to the running queue and stamps LastChecked
  // with the clock's time.
  site->StartUpdate(&window);
  EXPECT_TRUE(site->IsUpdating());
  EXPECT_FALSE(fRoots->WaitingQueue().Contains(site));
  EXPECT_TRUE(fRoots->RunningQueue().Contains(site));
  EXPECT_EQ(site->Schedule.LastChecked, fClock.Now());
  site->StartUpdate(&window); // already updating: nothing happens
  // While the site is updating, neither a second start nor a queue request changes the counts: one
  // running, none waiting.
  site->QueueUpdate();
  EXPECT_EQ(fRoots->RunningQueue().Count(), 1u);
  EXPECT_EQ(fRoots->WaitingQueue().Count(), 0u);

  bool idle = false;
  // The idle callback fires when UpdateDone takes the last node out of the running queue.
  fRoots->RunningQueue().SetOnIdle([&](TInetQueue&) { idle = true; });
  site->UpdateDone();
  EXPECT_EQ(site->UpdateState(), TUpdateState::Idle);
  EXPECT_TRUE(idle);

  // An error set during the update stays after it ends, and queueing accepts it like idle.
  site->StartUpdate(&window);
  site->SetUpdateError();
  site->UpdateDone();
  EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
  site->QueueUpdate();
  EXPECT_TRUE(site->IsWaiting());

  // Once the roots are shutting down, QueueUpdate leaves a new channel Idle and out of both
  // queues.
  fRoots->SetShuttingDown(true);
  TSite* other = AddChannel(fRoots->Channels(), "Other");
  other->QueueUpdate();
  EXPECT_EQ(other->UpdateState(), TUpdateState::Idle);
}

// A plain container is not a fetching site: queueing and starting it change neither its state nor
// either queue, and StartUpdate accepts a null notifier.
TEST_F(NodeTreeTest, NodesThatFetchNothingIgnoreTheStateMachine) {
  TNewsContainer* holder = AddTo<TNewsContainer>(fRoots->Channels(), "Holder");
  holder->QueueUpdate();
  holder->StartUpdate(nullptr);
  EXPECT_EQ(holder->UpdateState(), TUpdateState::Idle);
  EXPECT_EQ(fRoots->WaitingQueue().Count() + fRoots->RunningQueue().Count(), 0u);
}

// A folder queues each of its children and stamps its own LastChecked; RefreshUpdateState then
// derives the folder's state from its children, so one updating child makes it updating.
TEST_F(NodeTreeTest, AFolderQueuesItsChildren) {
  TFolder* folder = AddTo<TFolder>(fRoots->Channels(), "News");
  TSite* a = AddChannel(*folder, "A");
  TSite* b = AddChannel(*folder, "B");
  folder->QueueUpdate();
  EXPECT_TRUE(a->IsWaiting());
  EXPECT_TRUE(b->IsWaiting());
  EXPECT_EQ(folder->Schedule.LastChecked, fClock.Now());
  folder->UnqueueUpdate();
  EXPECT_EQ(fRoots->WaitingQueue().Count(), 0u);
  b->StartUpdate(nullptr);
  folder->RefreshUpdateState();
  EXPECT_TRUE(folder->IsUpdating());
  b->UpdateDone();
  folder->RefreshUpdateState();
  // Once the child is done, the folder's state text falls back to its plain kind name.
  EXPECT_EQ(folder->GetStateText(), "Folder");
}

// The site inherits the folder's one-hour interval, so a check two hours ago is due and one half
// an hour ago is not, whatever the site's own Check says.
TEST_F(NodeTreeTest, IsUpdateDueFollowsTheInheritedSchedule) {
  TFolder* folder = AddTo<TFolder>(fRoots->Channels(), "News");
  folder->InheritSchedule = false;
  folder->Schedule.Check = true;
  folder->Schedule.CheckInterval = 1.0 / 24;
  TSite* site = AddChannel(*folder, "Feed");
  site->Schedule.Check = false; // its own schedule is not used while it inherits
  site->Schedule.LastChecked = fClock.Now() - 2.0 / 24;
  EXPECT_TRUE(site->IsUpdateDue(fClock.Now()));
  site->Schedule.LastChecked = fClock.Now() - 0.5 / 24;
  EXPECT_FALSE(site->IsUpdateDue(fClock.Now()));

  // Read from a file without PSCHEDULE, the node uses its own schedule.
  site->Reset();
  // After Reset the site uses its own schedule: with Check off it is never due, with Check on and
  // LastChecked 0 it is due, and once waiting in the queue it is not due again.
  site->Schedule.LastChecked = 0;
  EXPECT_FALSE(site->InheritSchedule);
  EXPECT_FALSE(site->IsUpdateDue(fClock.Now()));
  site->Schedule.Check = true;
  EXPECT_TRUE(site->IsUpdateDue(fClock.Now()));
  site->QueueUpdate();
  EXPECT_FALSE(site->IsUpdateDue(fClock.Now()));
}

TEST_F(NodeTreeTest, IsInBlackoutByDayHourAndTimeToLive) {
  TSite* site = AddChannel(fRoots->Channels(), "Feed");
  const TDateTime now = fClock.Now();
  const TDateParts utc = DecodeDateTime(LocalToUtc(now));
  // Turns the UTC DayOfWeek value into the SkipDays bit index for today, e.g. a DayOfWeek of 2
  // gives (2 + 5) % 7 = 0; the cases rely only on this bit being today's.
  const int utcMonday = (DayOfWeek(LocalToUtc(now)) + 5) % 7;
  struct TCase {
    const char* What;
    int SkipDays, UserSkipHours, Ttl;
    TDateTime LastUpdated;
    bool Blackout;
  };
  // Ttl is in minutes: 60 minutes with the last update 30 minutes ago (30.0 / 1440 days) is a
  // blackout, 61 minutes ago is not.
  const TCase cases[] = {
      {"nothing set", 0, 0, 0, now - 1, false},
      {"today's UTC weekday skipped", 1 << utcMonday, 0, 0, now - 1, true},
      {"another weekday skipped", 1 << ((utcMonday + 1) % 7), 0, 0, now - 1, false},
      {"this UTC hour skipped by the user", 0, 1 << utc.Hour, 0, now - 1, true},
      {"time to live not yet over", 0, 0, 60, now - 30.0 / 1440, true},
      {"time to live over", 0, 0, 60, now - 61.0 / 1440, false},
      {"future last update counts as never", 0, 0, 60, now + 1, false},
  };
  for (const TCase& c : cases) {
    site->Schedule.SkipDays = c.SkipDays;
    site->Schedule.UserSkipHours = c.UserSkipHours;
    site->Schedule.Ttl = c.Ttl;
    site->Schedule.LastUpdated = c.LastUpdated;
    // Turning inheritance off makes only the site's own fields count in each case.
    site->InheritBlackout = false;
    EXPECT_EQ(site->IsInBlackout(now), c.Blackout) << c.What;
  }
  // The last case, with its LastUpdated in the future, cleared that field to 0.
  EXPECT_EQ(site->Schedule.LastUpdated, 0); // the future date was reset
  // With inheritance on, the Blackout flag of the Channels root alone puts the site in blackout.
  fRoots->Channels().Schedule.Blackout = true;
  site->InheritBlackout = true;
  EXPECT_TRUE(site->IsInBlackout(now));
}

// Scores run from 0 to 255; the expected sums use integer division, where 128 / 3 gives 42 and 255
// / 3 gives 85.
TEST_F(NodeTreeTest, MatchDegreePairsNodesOfTwoTrees) {
  // Two top-level folders with different names match 0 (no parents to add anything).
  TFolder f1, f2;
  f1.Name = "Tech";
  f2.Name = "Other name";
  TSite* lonely = AddTo<TSite>(f1, "A");
  TSite* lonelyPeer = AddTo<TSite>(f2, "B");
  lonely->Url = lonelyPeer->Url = "http://x/feed";
  EXPECT_EQ(f1.MatchDegree(f2), 0);
  // Two sites with the same URL score 128 even though their parents do not match.
  EXPECT_EQ(lonely->MatchDegree(*lonelyPeer), 128);

  f2.Guid = f1.Guid = TGuid::NewGuid();
  EXPECT_EQ(f1.MatchDegree(f2), 255);
  EXPECT_EQ(lonely->MatchDegree(*lonelyPeer), 160 + 85);

  // Nested in the roots, equal root names add 128 / 3 to the folders' score.
  TModelRoots other;
  TFolder* g1 = AddTo<TFolder>(fRoots->Channels(), "Same");
  TFolder* g2 = AddTo<TFolder>(other.Channels(), "Same");
  EXPECT_EQ(g1->MatchDegree(*g2), 128 + 42);

  TFolder folder;
  // A site compared with a folder, or a container with a site, scores 0 whatever their fields.
  EXPECT_EQ(lonely->MatchDegree(folder), 0);
  TNewsContainer container;
  EXPECT_EQ(container.MatchDegree(*lonely), 0);
}

TEST_F(NodeTreeTest, PathDepthHintsAndSorting) {
  TFolder* tech = AddTo<TFolder>(fRoots->Channels(), "Tech");
  TNewsContainer* feed = AddTo<TNewsContainer>(*tech, "Feed");
  // Path lists the parent chain starting at the root and leaves out the node's own name; the
  // root's own path is empty.
  EXPECT_EQ(feed->Path(), "\\Channels\\Tech");
  EXPECT_EQ(fRoots->Channels().Path(), "");
  EXPECT_EQ(feed->Depth(), 2);
  EXPECT_EQ(feed->TopFolder(), &fRoots->Channels());

  auto item = MakeItem("a");
  item->SetFlags(news_flag::kUnread);
  feed->News().Add(item);
  const THint hint = feed->GetHint();
  EXPECT_EQ(hint.Title, "Feed");
  EXPECT_EQ(hint.Line4, "Total: 1     Unread: 1  ");
  // A folder that does not syndicate shows only the count of items below it in its hint; once
  // Syndicate is set it shows totals like a container.
  EXPECT_EQ(tech->GetHint().Title, "Folder Tech");
  EXPECT_EQ(tech->GetHint().Line4, "Items: 1  ");
  tech->Syndicate = true;
  EXPECT_EQ(tech->GetHint().Line4, "Total: 1     Unread: 1  ");

  AddTo<TFolder>(*tech, "zeta");
  AddTo<TFolder>(*tech, "Alpha");
  tech->Children().SortChildren();
  // After sorting, Alpha is first and zeta last, with Feed between them.
  EXPECT_EQ(tech->Children().At(0)->Name, "Alpha");
  EXPECT_EQ(tech->Children().At(2)->Name, "zeta");
}

TEST_F(NodeTreeTest, SiteStateTextTellsTheNextOrLastFetch) {
  TSite* site = AddChannel(fRoots->Channels(), "Feed");
  site->InheritSchedule = false;
  // Checked an hour ago with a two-hour interval, the site has a fetch still ahead, so its text
  // starts with the next fetch.
  site->Schedule.LastChecked = fClock.Now() - 1.0 / 24;
  site->Schedule.CheckInterval = 2.0 / 24;
  site->Schedule.Check = true;
  EXPECT_EQ(site->GetStateText().rfind("Next fetch: ", 0), 0u);
  TModelOptions offline;
  offline.OfflineMode = true;
  SetModelOptions(offline);
  // Offline mode switches the text to the last fetch, and a queued site shows Waiting instead of
  // either.
  EXPECT_EQ(site->GetStateText().rfind("Last fetch: ", 0), 0u);
  site->QueueUpdate();
  EXPECT_EQ(site->GetStateText(), "Waiting");
}

TEST_F(NodeTreeTest, RecyclerShowsDeletedItemsOfTheRoots) {
  TNewsContainer* channel = AddTo<TNewsContainer>(fRoots->Channels(), "Feed");
  TNewsHolder* favourite = AddTo<TNewsHolder>(fRoots->Favourites(), "Keep");
  auto deleted = MakeItem("d");
  deleted->SetFlags(news_flag::kDeleted);
  channel->News().Add(deleted);
  channel->News().Add(MakeItem("live"));
  auto keptDeleted = MakeItem("k");
  keptDeleted->SetFlags(news_flag::kDeleted);
  favourite->News().Add(keptDeleted);

  TNewsList bin(false);
  // The recycler collects the deleted items of both the Channels and the Favourites roots, leaves
  // the live item out, and lists the Channels item first.
  fRoots->Recycler().CollectNews(bin, nullptr);
  ASSERT_EQ(bin.Count(), 2u);
  EXPECT_EQ(bin.At(0)->MessageId, "d");

  TFolder* folder = AddTo<TFolder>(fRoots->Channels(), "F");
  TRecycler& recycler = fRoots->Recycler();
  // A CanAccept argument pairs a node with a news item: the recycler takes a folder or an item but
  // not a root, and a favourites holder takes items but not folders.
  EXPECT_TRUE(recycler.CanAccept({folder, nullptr}));
  EXPECT_FALSE(recycler.CanAccept({&fRoots->Channels(), nullptr}));
  EXPECT_TRUE(recycler.CanAccept({nullptr, deleted.get()}));
  EXPECT_FALSE(favourite->CanAccept({folder, nullptr}));
  EXPECT_TRUE(favourite->CanAccept({nullptr, deleted.get()}));
  EXPECT_EQ(recycler.Name, "Recycle Bin");
  EXPECT_EQ(recycler.GetImageIndex(nullptr, 0), 43);
}

TEST_F(NodeTreeTest, FindNodeAndNewsSearchTheSelectedRoots) {
  TNewsContainer* blog = AddTo<TNewsContainer>(fRoots->MyBlogs(), "Blog");
  blog->Guid = TGuid::NewGuid();
  auto item = MakeItem("x");
  blog->News().Add(item);
  // With no root set given, FindNode and FindNews search every root; limiting the search to a set
  // that leaves out MyBlogs finds nothing.
  EXPECT_EQ(fRoots->FindNode(blog->Guid), blog);
  EXPECT_EQ(fRoots->FindNode(blog->Guid, root_set::kChannels), nullptr);
  EXPECT_EQ(fRoots->FindNews(item->Guid), item);
  EXPECT_EQ(fRoots->FindNews(item->Guid, root_set::kViews), nullptr);
}

TEST_F(NodeTreeTest, DeletedNodesStayAllocatedWithTheirFilesMarked) {
  TFolder* folder = AddTo<TFolder>(fRoots->Channels(), "F");
  TSite* site = AddTo<TSite>(*folder, "S");
  // MoveToDeleted takes the folder out of the Channels root and into DeletedNodes, marks
  // DeleteFileOnFree on every node of the subtree, and leaves the link from child to parent in
  // place.
  fRoots->MoveToDeleted(*folder);
  EXPECT_EQ(fRoots->Channels().Children().Count(), 0u);
  EXPECT_EQ(fRoots->DeletedNodes().Count(), 1u);
  EXPECT_TRUE(folder->DeleteFileOnFree);
  EXPECT_TRUE(site->DeleteFileOnFree);
  EXPECT_EQ(site->Parent(), folder);
}

TEST(NodeFactoryTest, CreatesRegisteredClassesByIdent) {
  for (const char* ident : {"Folder", "Site", "NewsContainer", "NewsHolder", "FeedList"}) {
    auto node = CreateNode(ident);
    ASSERT_NE(node, nullptr) << ident;
    EXPECT_EQ(node->ClassIdent(), ident);
  }
  // An ident that has not been registered gives nullptr rather than a node of some default kind.
  EXPECT_EQ(CreateNode("NewsFeedSite"), nullptr);
  RegisterNodeClass("TestKind", [] { return std::make_unique<TSite>(); });
  EXPECT_TRUE(IsNodeClassRegistered("TestKind"));
  EXPECT_NE(CreateNode("TestKind"), nullptr);
}

// Cached views are kept current item by item; after any sequence of additions, changes and
// removals each view must hold exactly what its filter picks from the list, in list order.
TEST_F(NodeTreeTest, CachedViewsMatchTheirFiltersAfterRandomChanges) {
  // The views are made before any change, so they can only end up right if every later step
  // updates them item by item.
  TNewsContainer* channel = AddTo<TNewsContainer>(fRoots->Channels(), "Feed");
  const TFunctionFilter unread([](const TNewsItem& i) { return !i.IsRead(); });
  const TFunctionFilter flagged([](const TNewsItem& i) { return i.IsFlagged(); });
  const TFunctionFilter titled(
      [](const TNewsItem& i) { return i.Title.find('7') != std::string::npos; });
  const TFunctionFilter* filters[] = {&unread, &flagged, &titled};
  // A fixed seed makes the 600 steps the same on every run.
  std::mt19937 random(11);
  for (int i = 0; i < 20; ++i) {
    channel->AddNews(MakeItem(std::to_string(i), "t" + std::to_string(i)), i % 2 == 0, 1.0);
  }
  for (const auto* filter : filters) {
    channel->GetView(filter);
  }
  for (int step = 0; step < 600; ++step) {
    const auto items = channel->News().Items();
    // Each step copies the current list and picks one item at random; once the list is empty the
    // pick is null, and the steps that need an item do nothing.
    const auto pick = items.empty() ? nullptr : items[random() % items.size()];
    switch (random() % 6) {
    case 0:
      channel->AddNews(MakeItem("n" + std::to_string(step), "t" + std::to_string(step)),
                       random() % 2 == 0, 1.0);
      break;
    case 1:
      if (pick)
        pick->SetRead(!pick->IsRead());
      break;
    case 2:
      if (pick)
        pick->SetFlagged(!pick->IsFlagged());
      break;
    case 3:
      if (pick) {
        // A title change is not seen on its own; NewsChanged has to be called so that views such
        // as titled look at the item again.
        pick->Title = "t" + std::to_string(random() % 100);
        channel->NewsChanged(*pick);
      }
      break;
    case 4:
      if (pick)
        channel->RemoveNews(*pick);
      break;
    case 5:
      channel->SetAllRead(&titled, nullptr, random() % 2 == 0);
      break;
    }
  }
  for (const auto* filter : filters) {
    // The expected view is the list filtered in list order, so the comparison checks both which
    // items each view holds and their order.
    std::vector<TNewsItemPtr> expected;
    for (const auto& item : channel->News().Items()) {
      if (filter->Matches(*item)) {
        expected.push_back(item);
      }
    }
    EXPECT_EQ(channel->GetView(filter).Items(), expected);
  }
}

} // namespace
} // namespace qs
