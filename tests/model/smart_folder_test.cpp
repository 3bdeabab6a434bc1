// Tests of smart folders: counts and lists over the scope, the stored form, the conversion
// of old search channels, day-change refreshes, and the "My Views" defaults against an
// independent evaluation after a random run of arrivals, changes and deletions, also with an
// update thread adding news while the views are rebuilt.
#include "foundation/filer/qs_writer.h"
#include "model/arrival_actions.h"
#include "model/clock.h"
#include "model/model_roots.h"
#include "model/node_factory.h"
#include "model/recycler.h"
#include "model/retention.h"
#include "model/search_conversion.h"
#include "model/smart_folder.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace qs {
namespace {

using test::MakeItem;

// A fixed instant at noon, so that every age and day-change check below works from the same known
// day; whole units are days, as the one-day advance and "six days ago" item show.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});

// Each test gets freshly built roots and the fixed clock; TearDown clears the arrival actions and
// the clock again, so no test leaves them for the next.
class SmartFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    fRoots = &BuildRoots();
    SetModelClock(&fClock);
  }
  void TearDown() override {
    // DefaultViewsTest installs a pointer to its own member fActions; clearing it here, before the
    // fixture is destroyed, leaves the roots holding no pointer to a destroyed object.
    fRoots->SetArrivalActions(nullptr);
    SetModelClock(nullptr);
  }

  TNewsContainer* AddChannel(TFolder& folder) {
    auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
    channel->Guid = TGuid::NewGuid();
    return channel;
  }

  TNewsItemPtr AddNews(TNewsContainer& channel, std::string title, TDateTime modified) {
    // Ids run "<1>", "<2>" and so on within a fixture, so every item is distinct; Created and
    // Modified are both set so age conditions see the chosen time whichever of the two they read.
    TNewsItemPtr item = MakeItem("<" + std::to_string(++fNextId) + ">", std::move(title));
    item->Modified = item->Created = modified;
    channel.AddNews(item, true, fClock.Now());
    return item;
  }

  // Gathers the smart folder's list into a set of item pointers and fails the test if any item
  // appears twice, which catches sources that overlap, such as a folder and a channel inside it.
  std::set<const TNewsItem*> Listed(TSmartFolder& smart) {
    TNewsList list(false);
    smart.CollectNews(list, nullptr);
    std::set<const TNewsItem*> items;
    for (const TNewsItemPtr& item : list.Items()) {
      EXPECT_TRUE(items.insert(item.get()).second) << "an item listed twice";
    }
    return items;
  }

  TFixedClock fClock{kNow};
  TModelRoots* fRoots = nullptr;
  int fNextId = 0;
};

TEST_F(SmartFolderTest, CountsEachChannelOfTheScopeOnceAndFollowsNewChannels) {
  TFolder* folder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
  TNewsContainer* a = AddChannel(*folder);
  TNewsContainer* outside = AddChannel(fRoots->Channels());
  AddNews(*a, "one", kNow);
  AddNews(*a, "two", kNow)->SetRead(true);
  AddNews(*outside, "three", kNow);

  // The "Unread" criteria below are the same ones DefaultViews pairs with not-yet-read items.
  auto smart = MakeSmartFolder("Unread", false, {{0x40001, {}}}, fRoots->Channels());
  // Channel a is named both directly and through its folder, yet it must be counted once;
  // "outside" is not covered by either source.
  smart->Filter().SetSources({folder, a}); // a folder and one of its channels
  // Of a's two items only "one" is unread, so one item passes the filter; "three" is unread but
  // lies outside the sources.
  EXPECT_EQ(smart->GetFilteredTotal(nullptr), 1);
  EXPECT_EQ(smart->GetFilteredUnread(nullptr), 1);
  // Both of a's items count here, read or not, while "three" still does not.
  EXPECT_EQ(smart->GetTotalCount(), 2) << "unfiltered counts of the scope";
  EXPECT_EQ(smart->GetHint().Line4, "Total: 1     Unread: 1  ");

  // This channel did not exist when the sources were set, so the folder source has to pick it up
  // as it is now.
  TNewsContainer* later = AddChannel(*folder);
  AddNews(*later, "four", kNow);
  EXPECT_EQ(smart->GetFilteredTotal(nullptr), 2) << "a channel added to a source folder";
  EXPECT_EQ(Listed(*smart).size(), 2u);

  // Marking all read through the smart folder reaches only its members.
  smart->SetAllRead(nullptr, nullptr, true);
  EXPECT_EQ(smart->GetFilteredTotal(nullptr), 0);
  EXPECT_EQ(outside->GetUnreadCount(), 1);
  // After everything in scope is read, the smart folder no longer takes channel a.
  EXPECT_FALSE(smart->CanAccept({a, nullptr}));
}

TEST_F(SmartFolderTest, StoredFormRoundTripsThroughTheFactory) {
  TNewsContainer* a = AddChannel(fRoots->Channels());
  // Two criteria joined with And, one carrying the negative parameter -1 that must come back
  // unchanged.
  auto smart =
      MakeSmartFolder("Last Week", true, {{0x30003, -1}, {0x30002, 7}}, fRoots->Channels());
  smart->Populate = TPopulate::List;
  smart->Filter().SetSources({a});

  TQSWriter writer;
  // The properties are written inside a list begin and end pair, the framing that
  // ReadNodeFileBytes reads back.
  writer.WriteListBegin();
  smart->WriteProperties(writer, true);
  writer.WriteListEnd();
  const std::string bytes = writer.Take();

  // The factory is asked only by class name, so the check before the cast confirms the name maps
  // to TSmartFolder.
  auto read = CreateNode("SmartFolder");
  ASSERT_NE(dynamic_cast<TSmartFolder*>(read.get()), nullptr);
  read->ReadNodeFileBytes(bytes, true);
  auto& copy = static_cast<TSmartFolder&>(*read);
  EXPECT_EQ(copy.Name, "Last Week");
  EXPECT_TRUE(copy.Syndicate);
  EXPECT_EQ(copy.Populate, TPopulate::List);
  const auto state = copy.Filter().State();
  EXPECT_TRUE(state->And);
  // The source comes back as the same channel object already in the tree.
  EXPECT_EQ(state->Sources, std::vector<TNodeItem*>{a});
  ASSERT_EQ(state->Conditions.Count(), 2u);
  EXPECT_EQ(state->Conditions.At(0).P2, -1);
}

TEST_F(SmartFolderTest, SearchTextBecomesConditions) {
  // The text holds one unsigned term, one marked with + and one marked with -.
  TSearchChannelSettings search{"Pies", "apple +pie -cake", true, true, false};
  auto smart = ConvertSearchChannel(search, fRoots->Channels());
  EXPECT_EQ(smart->Name, "Pies");
  EXPECT_TRUE(smart->Syndicate);
  const auto state = smart->Filter().State();
  EXPECT_EQ(state->Sources, std::vector<TNodeItem*>{&fRoots->Channels()});
  ASSERT_TRUE(state->And);
  ASSERT_EQ(state->Conditions.Count(), 3u);
  // Each term becomes a block of two criteria, one per type family; op is 2 for the kept terms and
  // 3 for the excluded one, and only the excluded term's block has CAND set.
  const auto expectBlock = [&](size_t at, int32_t op, const char* term) {
    const TFilterCriteria& block = state->Conditions.At(at);
    EXPECT_EQ(block.CAND, op == 3) << "an excluded term may occur in none of the fields";
    ASSERT_EQ(block.CRIT.Count(), 2u);
    EXPECT_EQ(block.CRIT.At(0).T, 0x10000 + op);
    EXPECT_EQ(block.CRIT.At(1).T, 0x10100 + op);
    EXPECT_EQ(block.CRIT.At(0).P1, term);
  };
  expectBlock(0, 2, "apple");
  expectBlock(1, 2, "pie");
  expectBlock(2, 3, "cake");

  // Only unsigned terms: any of them at the top level; no terms: no conditions.
  TFilterState plain;
  BuildSearchConditions(plain, {"", "apple pie", false, false, true});
  // With only unsigned terms And is off, so an item needs only one of the two conditions.
  EXPECT_FALSE(plain.And);
  ASSERT_EQ(plain.Conditions.Count(), 2u);
  EXPECT_EQ(plain.Conditions.At(1).T, 0x10202);
  // No terms: one empty block, which matches nothing (as the search channel found nothing).
  BuildSearchConditions(plain, {"", "  ", true, true, true});
  ASSERT_EQ(plain.Conditions.Count(), 1u);
  EXPECT_EQ(plain.Conditions.At(0).T, 0);
  EXPECT_FALSE(plain.Conditions.At(0).IsBlock());
  // Only signed terms: no place for unsigned ones.
  BuildSearchConditions(plain, {"", "+a -b", true, false, false});
  // One condition for "+a" and one for "-b".
  EXPECT_EQ(plain.Conditions.Count(), 2u);
}

TEST_F(SmartFolderTest, EveryAgeViewIsRebuiltAtTheDayChange) {
  TNewsContainer* channel = AddChannel(fRoots->Channels());
  // Today holds one criterion with parameter 0; Last Week holds two joined with And.
  auto today = MakeSmartFolder("Today", false, {{0x30000, 0}}, fRoots->Channels());
  auto lastWeek =
      MakeSmartFolder("Last Week", true, {{0x30003, -1}, {0x30002, 7}}, fRoots->Channels());
  auto unread = MakeSmartFolder("Unread", false, {{0x40001, {}}}, fRoots->Channels());
  TFolder& views = fRoots->Views();
  TSmartFolder* todayView = views.Children().Add(std::move(today));
  TSmartFolder* weekView = views.Children().Add(std::move(lastWeek));
  TSmartFolder* unreadView = views.Children().Add(std::move(unread));
  AddNews(*channel, "now", kNow);
  AddNews(*channel, "six days ago", kNow - 6);
  EXPECT_EQ(todayView->GetFilteredTotal(nullptr), 1);
  EXPECT_EQ(weekView->GetFilteredTotal(nullptr), 2);
  // The address of the Unread view's cached list in this channel is kept to check afterwards that
  // the refresh left it alone.
  const TNewsList* unreadCache = &channel->GetView(&unreadView->Filter());

  TDayChangeWatch watch;
  // The first call only records the current day, so it reports no change.
  EXPECT_FALSE(watch.Changed(fClock.Now()));
  // One whole day later: "now" is one day old and "six days ago" is seven, which falls outside
  // Last Week's range of ages 0 to 6.
  fClock.Advance(1);
  // Until the day change is noticed the cached views still show yesterday's answers.
  EXPECT_EQ(todayView->GetFilteredTotal(nullptr), 1);
  ASSERT_TRUE(watch.Changed(fClock.Now()));
  // The refresh rebuilds the age views under Views: Today drops to 0, and Last Week drops from 2
  // to 1.
  RefreshDayViewsBelow(views);
  EXPECT_EQ(todayView->GetFilteredTotal(nullptr), 0);
  EXPECT_EQ(weekView->GetFilteredTotal(nullptr), 1) << "age conditions other than 'is'";
  EXPECT_EQ(&channel->GetView(&unreadView->Filter()), unreadCache)
      << "views without an age condition are kept";
}

TEST_F(SmartFolderTest, MarkingReadByAgeUpdatesTheUnreadView) {
  TNewsContainer* channel = AddChannel(fRoots->Channels());
  auto unread = MakeSmartFolder("Unread", false, {{0x40001, {}}}, fRoots->Channels());
  AddNews(*channel, "old", kNow);
  EXPECT_EQ(Listed(*unread).size(), 1u);
  // Three days later the item is older than the two-day auto-read limit set below, so retention
  // marks it read and reports one item.
  fClock.Advance(3);
  channel->AutoRead = true;
  channel->AutoReadDays = 2;
  EXPECT_EQ(ApplyRetention(*channel), 1);
  // The Unread view drops the item without any explicit refresh.
  EXPECT_TRUE(Listed(*unread).empty());
}

// The independent reading of the "My Views" defaults, written from their meaning.
struct TDefaultView {
  const char* Name;
  bool AndSet;
  std::vector<TSmartFolderCriterion> Criteria;
  std::function<bool(const TNewsItem&, double today)> Wanted;
};

// Counts whole calendar days between the item's day and today, which Check passes already floored;
// an item from 18:00 on the day before a check at noon is 18 hours old but has age 1.
double AgeOf(TDateTime date, double today) {
  return today - std::floor(date);
}

std::vector<TDefaultView> DefaultViews() {
  return {
      {"Unread",
       false,
       {{0x40001, {}}},
       [](const TNewsItem& i, double) {
         return !i.IsRead();
       }},
      {"Flagged",
       false,
       {{0x40002, {}}},
       [](const TNewsItem& i, double) {
         return i.IsFlagged();
       }},
      {"Enclosures",
       false,
       {{0x40004, {}}},
       [](const TNewsItem& i, double) {
         return !i.Attachments.empty();
       }},
      {"Today",
       false,
       {{0x30000, 0}},
       [](const TNewsItem& i, double t) {
         return AgeOf(i.Modified, t) == 0;
       }},
      {"Yesterday",
       false,
       {{0x30000, 1}},
       [](const TNewsItem& i, double t) {
         return AgeOf(i.Modified, t) == 1;
       }},
      {"Last Week",
       true,
       {{0x30003, -1}, {0x30002, 7}},
       [](const TNewsItem& i, double t) {
         const double age = AgeOf(i.Modified, t);
         // Items dated after today have a negative age and are left out; age 7 is already outside
         // the range.
         return age >= 0 && age < 7;
       }},
  };
}

class DefaultViewsTest : public SmartFolderTest {
protected:
  // Four channels, the first two inside a group folder and two at the top, so both folder and
  // channel scope paths are exercised; every default view is scoped over all channels.
  void SetUp() override {
    SmartFolderTest::SetUp();
    fRoots->SetArrivalActions(&fActions);
    TFolder* group = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    for (int i = 0; i < 4; ++i) {
      fChannels.push_back(AddChannel(i < 2 ? *group : fRoots->Channels()));
    }
    for (const TDefaultView& view : DefaultViews()) {
      fViews.push_back(fRoots->Views().Children().Add(
          MakeSmartFolder(view.Name, view.AndSet, view.Criteria, fRoots->Channels())));
    }
  }

  // Check compares every view's list and counts with the independent evaluation.
  void Check(const std::string& when) {
    // Floored once, so every view in one check compares against the same start of day.
    const double today = std::floor(fClock.Now());
    const auto defaults = DefaultViews();
    for (size_t v = 0; v < fViews.size(); ++v) {
      std::set<const TNewsItem*> expected;
      int visible = 0;
      for (TNewsContainer* channel : fChannels) {
        for (const TNewsItemPtr& item : channel->News().Items()) {
          if (defaults[v].Wanted(*item, today)) {
            expected.insert(item.get());
            // The list is expected to hold every wanted item, while the filtered total counts only
            // the wanted items that are visible.
            visible += item->IsVisible() ? 1 : 0;
          }
        }
      }
      EXPECT_EQ(Listed(*fViews[v]), expected) << defaults[v].Name << " " << when;
      EXPECT_EQ(fViews[v]->GetFilteredTotal(nullptr), visible) << defaults[v].Name << " " << when;
    }
  }

  TArrivalActions fActions;
  std::vector<TNewsContainer*> fChannels;
  std::vector<TSmartFolder*> fViews;
};

TEST_F(DefaultViewsTest, ViewsMatchRecomputationAfterRandomChanges) {
  // A fixed seed makes the 600 steps repeat exactly from run to run.
  std::mt19937 random(20240304);
  TDayChangeWatch watch;
  // Records the starting day so that only a real day change later triggers a refresh.
  watch.Changed(fClock.Now());
  // Returns an index in [0, n - 1]; n must be at least 1.
  const auto pick = [&](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  for (int step = 0; step < 600; ++step) {
    TNewsContainer& channel = *fChannels[pick(fChannels.size())];
    const std::vector<TNewsItemPtr> items = channel.News().Items();
    // An empty channel has nothing to pick from, so pick(1) forces an arrival; otherwise there are
    // eight choices, the default covering the last.
    switch (pick(items.empty() ? 1 : 8)) {
    case 0: {
      TNewsItemPtr item = MakeItem("<r" + std::to_string(step) + ">", "t");
      // Dates fall on whole hours up to 239 hours back, so they cover today, yesterday, the last
      // week and older.
      item->Modified = fClock.Now() - static_cast<double>(pick(10 * 24)) / 24.0;
      // One arrival in four gets an attachment for the Enclosures view.
      if (pick(4) == 0) {
        item->Attachments.push_back({"http://example.org/a.mp3"});
      }
      channel.AddNews(item, pick(3) != 0, fClock.Now());
      break;
    }
    case 1:
      items[pick(items.size())]->SetRead(pick(2) == 0);
      break;
    case 2:
      items[pick(items.size())]->SetFlagged(pick(2) == 0);
      break;
    case 3:
      MoveToRecycleBin({items[pick(items.size())]});
      break;
    case 4:
      RestoreFromRecycleBin({items[pick(items.size())]});
      break;
    case 5:
      channel.RemoveNews(*items[pick(items.size())]);
      break;
    case 6:
      // The clock moves forward 1 to 12 hours, and the age views are rebuilt only when the watch
      // reports a new day.
      fClock.Advance(static_cast<double>(1 + pick(12)) / 24.0);
      if (watch.Changed(fClock.Now())) {
        RefreshDayViewsBelow(fRoots->Views());
      }
      break;
    default:
      channel.AutoRead = true;
      // Limits of 0 to 4 days, so retention sometimes marks many items read at once.
      channel.AutoReadDays = static_cast<int>(pick(5));
      ApplyRetention(channel);
      break;
    }
    // Checks at steps 0, 25, 50 and so on, and once more after the loop.
    if (step % 25 == 0) {
      Check("at step " + std::to_string(step));
    }
  }
  Check("at the end");
}

TEST_F(DefaultViewsTest, ConditionsChangeSafelyWhileAnUpdateAddsNews) {
  std::atomic<bool> done{false};
  std::thread update([&] {
    for (int i = 0; i < 400; ++i) {
      TNewsItemPtr item = MakeItem("<u" + std::to_string(i) + ">", "t");
      // Each item is dated kNow and arrives unread, so it matches either condition the loop below
      // applies.
      item->Modified = kNow;
      // Items go to the four channels in turn, 100 each.
      fChannels[static_cast<size_t>(i) % fChannels.size()]->AddNews(item, true, kNow);
    }
    done = true;
  });
  // The window edits a view's conditions and rebuilds views while news arrives.
  int round = 0;
  while (!done) {
    // A clone of the current state is edited and handed over whole through ApplyProperties.
    auto state = fViews[0]->Filter().State()->Clone();
    state->Conditions.Clear();
    // The condition alternates between two types from one round to the next.
    state->Conditions.Append() = TFilterCriteria(round % 2 == 0 ? 0x40001 : 0x40003);
    fViews[0]->ApplyProperties(std::move(state), TPopulate::Tree);
    RefreshDayViewsBelow(fRoots->Views());
    // The result is ignored; the call exists to count while items are still arriving.
    fViews[0]->GetFilteredTotal(nullptr);
    ++round;
  }
  update.join();
  // With the last conditions in place the lists agree with the items (all unread, unflagged).
  int total = 0;
  for (TNewsContainer* channel : fChannels) {
    total += channel->GetTotalCount();
  }
  EXPECT_EQ(total, 400);
  EXPECT_EQ(fViews[0]->GetFilteredTotal(nullptr), 400);
  // Check compares view 0 against the Unread predicate, so whichever condition was applied last
  // must list all 400 items.
  Check("after the update");
}

} // namespace
} // namespace qs
