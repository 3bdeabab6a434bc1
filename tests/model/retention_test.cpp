// Tests of the retention passes (age and number limits, purging deleted news, marking old
// news read) with their boundaries, protected thread heads and flagged items; the recycle bin
// moves; and the cleanup wizard's searches.
#include "model/cleanup.h"
#include "model/clock.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/recycler.h"
#include "model/retention.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::MakeItem;
using test::TRecordingNotifier;

// A fixed instant; TDateTime counts in days, so kHour is one twenty-fourth of a day.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});
const TDateTime kHour = 1.0 / 24.0;

class RetentionTest : public ::testing::Test {
protected:
  void SetUp() override {
    fRoots = &BuildRoots();
    SetModelClock(&fClock);
    SetModelOptions(TModelOptions{});
    // Every test works on this one container, added unnamed to the Channels root.
    fChannel = fRoots->Channels().Children().Add(std::make_unique<TNewsContainer>());
  }
  void TearDown() override {
    // Lifting the suspension here means a failed check between SuspendRetention(true) and (false)
    // does not leave retention held back for later tests.
    SuspendRetention(false);
    SetModelClock(nullptr);
  }

  // Add appends an item (newest first, so call from newest to oldest) with all its dates
  // set to date.
  TNewsItemPtr Add(TDateTime date, bool read = true, std::string messageId = {}) {
    // Without a message id the counter gives each item its own "<n>"; all four dates are set, so
    // the item has the date whichever one PurgeDate selects.
    TNewsItemPtr item =
        MakeItem(messageId.empty() ? "<" + std::to_string(++fNext) + ">" : messageId);
    item->Modified = item->Received = item->Created = item->LastSeen = date;
    item->SetFlag(news_flag::kUnread, !read);
    fChannel->News().Add(item);
    return item;
  }

  TFixedClock fClock{kNow};
  TModelRoots* fRoots = nullptr;
  TNewsContainer* fChannel = nullptr;
  int fNext = 0;
};

TEST_F(RetentionTest, DeleteOlderThanAtItsBoundaryByTheChosenDate) {
  // The item exactly 10 days old is kept, so only items strictly older than the limit are deleted.
  fChannel->PurgeDate = 1; // received date
  TNewsItemPtr exact = Add(kNow - 10);
  TNewsItemPtr older = Add(kNow - 10 - kHour);
  TNewsItemPtr undated = Add(0);
  // Only the received date counts here, so a new Modified date does not save the older item.
  older->Modified = kNow; // not the date that counts here
  EXPECT_EQ(DeleteOlderThan(fChannel->News(), 10, false), 2);
  EXPECT_FALSE(exact->IsDeleted());
  EXPECT_TRUE(older->IsDeleted());
  EXPECT_TRUE(undated->IsDeleted()) << "an item without the date counts as very old";
  // Deleting items marks the container as modified.
  EXPECT_TRUE(fChannel->Modified());
}

// The head item stays because its reply refers to it, even though the reply is already deleted;
// flagged items stay; with the last argument true, unread items stay too.
TEST_F(RetentionTest, ThreadHeadsFlaggedAndUnreadItemsAreProtected) {
  TNewsItemPtr reply = Add(kNow - 20, true, "<reply>");
  reply->References = "<head>";
  TNewsItemPtr head = Add(kNow - 30, true, "<head>");
  fChannel->News().Thread(*reply);
  ASSERT_EQ(reply->Parent(), head.get());
  reply->SetFlag(news_flag::kDeleted, true);
  TNewsItemPtr flagged = Add(kNow - 30);
  flagged->SetFlag(news_flag::kFlagged, true);
  TNewsItemPtr unread = Add(kNow - 30, false);

  EXPECT_EQ(DeleteOlderThan(fChannel->News(), 10, true), 0);
  EXPECT_FALSE(head->IsDeleted()) << "a head with a (deleted) reply is kept";
  EXPECT_FALSE(flagged->IsDeleted());
  EXPECT_FALSE(unread->IsDeleted()) << "read items only";
  // With the last argument false unread items may go, and the single deletion is the unread item:
  // the head is still protected.
  EXPECT_EQ(DeleteOlderThan(fChannel->News(), 10, false), 1);
  EXPECT_TRUE(unread->IsDeleted());

  // KeepNewest does not look at threads, but keeps flagged items.
  fChannel->News().Insert(0, MakeItem("<newest>"));
  // The list is now newest, reply (deleted), head, flagged, unread (deleted); keeping one kept
  // newest, deleting head and sparing flagged, and already deleted items are neither counted nor
  // deleted again.
  EXPECT_EQ(KeepNewest(fChannel->News(), 1, false), 1);
  EXPECT_TRUE(head->IsDeleted());
  EXPECT_FALSE(flagged->IsDeleted());
}

TEST_F(RetentionTest, KeepNewestCountsEligibleVisibleItems) {
  struct TCase {
    const char* Name;
    int Read, Unread, Count;
    bool ReadOnly;
    int Deleted;
  };
  // Unread items are added first, so they are the newest. In the second case eight read items with
  // five kept deletes 3; in the third all 13 items count and 8 go.
  const TCase cases[] = {
      {"read only: unread are neither deleted nor counted", 3, 10, 5, true, 0},
      {"read only, more read than kept", 8, 2, 5, true, 3},
      {"all items", 3, 10, 5, false, 8},
      {"count 0 keeps all", 3, 10, 0, false, 0},
  };
  for (const TCase& c : cases) {
    fChannel->News().Clear();
    for (int i = 0; i < c.Unread; ++i) {
      Add(kNow - i, false);
    }
    for (int i = 0; i < c.Read; ++i) {
      Add(kNow - 20 - i, true);
    }
    EXPECT_EQ(KeepNewest(fChannel->News(), c.Count, c.ReadOnly), c.Deleted) << c.Name;
  }
}

// PurgeDeleted removes deleted items not seen for more than 30 days: 29 days stays, 31 days and a
// LastSeen of 0 go, and the live item stays even at 100 days.
TEST_F(RetentionTest, PurgeRemovesDeletedItemsUnseenForTooLong) {
  TNewsItemPtr seen = Add(kNow - 29);
  TNewsItemPtr unseen = Add(kNow - 31);
  TNewsItemPtr never = Add(0);
  TNewsItemPtr live = Add(kNow - 100);
  for (const auto& item : {seen, unseen, never}) {
    item->SetFlag(news_flag::kDeleted, true);
  }
  TRecordingNotifier window;
  fChannel->SetNotifier(&window);
  EXPECT_EQ(PurgeDeleted(fChannel->News(), 30), 2);
  EXPECT_EQ(fChannel->News().Items(), (std::vector<TNewsItemPtr>{seen, live}));
  // Each item taken out of the list sends its own kNewsRemoved.
  EXPECT_EQ(window.Count(msg::kNewsRemoved), 2);
}

TEST_F(RetentionTest, ApplyRetentionRunsTheContainersRules) {
  // Sets a limit of two stored items, the purge of deleted items and AutoReadDays 0, so that one
  // pass shows every rule at work.
  fChannel->DeleteNews = true;
  fChannel->DeleteBy = 1;
  fChannel->StoreNumber = 2;
  fChannel->AutoRead = true;
  fChannel->AutoReadDays = 0;
  Add(kNow - kHour, false);
  Add(kNow - 2 * kHour, true);
  TNewsItemPtr exceeding = Add(kNow - 3 * kHour, true);
  TNewsItemPtr gone = Add(kNow - 40, true);
  gone->SetFlag(news_flag::kDeleted, true);

  SuspendRetention(true);
  // While retention is suspended ApplyRetention changes nothing and returns 0.
  EXPECT_EQ(ApplyRetention(*fChannel), 0) << "held back while files are converted";
  SuspendRetention(false);

  TRecordingNotifier window;
  fChannel->SetNotifier(&window);
  EXPECT_EQ(ApplyRetention(*fChannel), 3);
  EXPECT_TRUE(exceeding->IsDeleted());
  EXPECT_FALSE(fChannel->News().Contains(gone.get()));
  EXPECT_EQ(fChannel->GetUnreadCount(), 0) << "AutoRead 0 marks everything received before now";
  // The whole pass sends a single kContentChanged, however many items it changed.
  EXPECT_EQ(window.Count(msg::kContentChanged), 1);

  int calls = 0;
  // The callback gets the number of containers done and their total, here 1 of 1; the pass returns
  // 0 because the container was already cleaned above.
  EXPECT_EQ(ApplyRetentionBelow(fRoots->Channels(),
                                [&](int done, int total) {
                                  EXPECT_EQ(total, 1);
                                  calls = done;
                                  return true;
                                }),
            0);
  EXPECT_EQ(calls, 1);
}

TEST_F(RetentionTest, RecycleBinDeletesAndRestores) {
  TNewsItemPtr item = Add(kNow, false);
  TRecordingNotifier window;
  fChannel->SetNotifier(&window);
  // The same item given twice is moved once; moving marks it deleted and read, and the container's
  // total no longer counts it.
  EXPECT_EQ(MoveToRecycleBin({item, item}), 1);
  EXPECT_TRUE(item->IsDeleted());
  EXPECT_TRUE(item->IsRead());
  EXPECT_EQ(fChannel->GetTotalCount(), 0);
  TNewsList bin(false);
  fRoots->Recycler().CollectNews(bin, nullptr);
  EXPECT_EQ(bin.Items(), std::vector<TNewsItemPtr>{item});
  EXPECT_EQ(RestoreFromRecycleBin({item}), 1);
  EXPECT_FALSE(item->IsDeleted());
  EXPECT_EQ(fChannel->GetTotalCount(), 1);
  // One kNewsChanged for the move to the bin and one for the restore.
  EXPECT_EQ(window.Count(msg::kNewsChanged), 2);
}

class CleanupTest : public RetentionTest {
protected:
  TSite* AddSite(TFolder& folder, std::string name, std::string url, TDateTime arrival) {
    auto* site = folder.Children().Add(std::make_unique<TNewsContainer>());
    site->Name = std::move(name);
    site->Url = std::move(url);
    site->LastNewArrival = arrival;
    return site;
  }
};

TEST_F(CleanupTest, DuplicatesShareTheExactAddress) {
  TFolder& channels = fRoots->Channels();
  TFolder* news = channels.Children().Add(std::make_unique<TFolder>());
  news->Name = "News";
  TSite* first = AddSite(*news, "First", "http://a/feed", 0);
  TSite* upper = AddSite(channels, "Upper", "http://a/FEED", 0);
  TSite* second = AddSite(channels, "Second", "http://a/feed", kNow);
  AddSite(channels, "Alone", "http://b/feed", 0);
  const auto all = [](const TNodeItem&) {
    return true;
  };

  std::vector<TCleanupRow> rows =
      TCleanupFinder::FindDuplicates(TCleanupFinder::Snapshot(channels, all));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Node, first);
  EXPECT_EQ(rows[0].FolderPath, "\\Channels\\News");
  EXPECT_FALSE(rows[0].Checked);
  ASSERT_EQ(rows[0].Children.size(), 1u);
  EXPECT_EQ(rows[0].Children[0].Node, second);
  EXPECT_TRUE(rows[0].Children[0].Checked);
  // A date of 0 reads as Never.
  EXPECT_EQ(CleanupDateText(rows[0].Date), "Never");
  EXPECT_EQ(CleanupDateText(rows[0].Children[0].Date), "2024-03-04");

  EXPECT_TRUE(TCleanupFinder::AnyChecked(rows));
  TCleanupFinder::InvertChecks(rows);
  EXPECT_EQ(TCleanupFinder::CheckedNodes(rows), std::vector<TNodeItem*>{first});
  TCleanupFinder::CheckAll(rows, false);
  EXPECT_FALSE(TCleanupFinder::AnyChecked(rows));
  TCleanupFinder::CheckAll(rows, true);
  // RemoveChecked skips a checked node that is no longer in the tree and returns only the nodes it
  // moved; the moved node loses its parent, and DeletedNodes then holds both.
  fRoots->MoveToDeleted(*first); // deleted by the user while the results were shown
  EXPECT_EQ(TCleanupFinder::RemoveChecked(channels, rows), std::vector<TNodeItem*>{second});
  EXPECT_EQ(upper->Parent(), &channels);
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_EQ(fRoots->DeletedNodes().Count(), 2u);

  // IsFeedChannelNode rejects these plain containers, so the default snapshot has nothing to
  // compare.
  EXPECT_TRUE(
      TCleanupFinder::FindDuplicates(TCleanupFinder::Snapshot(channels, IsFeedChannelNode)).empty())
      << "only feed channels are compared by default";
}

// Five sites with one address form one group; Done and Total both end at the snapshot's size,
// five.
TEST_F(CleanupTest, SearchesCountTheirProgressAndStopWhenAsked) {
  TFolder& channels = fRoots->Channels();
  for (int i = 0; i < 5; ++i) {
    AddSite(channels, "Same", "http://a/feed", 0);
  }
  const std::vector<TCleanupChannel> snapshot =
      TCleanupFinder::Snapshot(channels, [](const TNodeItem&) { return true; });
  TCleanupProgress progress;
  ASSERT_EQ(TCleanupFinder::FindDuplicates(snapshot, &progress).size(), 1u);
  EXPECT_EQ(progress.Done.load(), snapshot.size());
  EXPECT_EQ(progress.Total.load(), snapshot.size());

  std::stop_source stop;
  // With a stop already requested before the searches start, both return nothing and Done stays 0.
  stop.request_stop();
  TCleanupProgress stopped;
  stopped.Stop = stop.get_token();
  EXPECT_TRUE(TCleanupFinder::FindDuplicates(snapshot, &stopped).empty());
  EXPECT_TRUE(TCleanupFinder::FindDeadChannels(snapshot, {TDeadChannelDate::LastUpdated, 1, true},
                                               kNow, &stopped)
                  .empty());
  EXPECT_EQ(stopped.Done.load(), 0u);
}

TEST_F(CleanupTest, DeadChannelsByDateAndNeverUpdated) {
  // The snapshot starts at a subfolder, so only the three sites added here are searched.
  TFolder& channels = *fRoots->Channels().Children().Add(std::make_unique<TFolder>());
  AddSite(channels, "Fresh", "", kNow - 5);
  TSite* stale = AddSite(channels, "Stale", "", kNow - 31);
  TSite* never = AddSite(channels, "Never", "", 0);
  stale->LastReadDate = kNow - 1;

  const std::vector<TCleanupChannel> snapshot =
      TCleanupFinder::Snapshot(channels, IsFeedChannelNode);
  const auto names = [](const std::vector<TCleanupRow>& rows) {
    std::vector<TNodeItem*> nodes;
    for (const auto& row : rows) {
      EXPECT_TRUE(row.Checked);
      nodes.push_back(row.Node);
    }
    return nodes;
  };
  // The default search finds only Stale: Fresh arrived 5 days ago, and Never, with no date, is
  // left out unless the search asks for undated channels.
  EXPECT_EQ(names(TCleanupFinder::FindDeadChannels(snapshot, {}, kNow)),
            std::vector<TNodeItem*>{stale});
  TDeadChannelSearch withNever{TDeadChannelDate::LastUpdated, 30, true};
  EXPECT_EQ(names(TCleanupFinder::FindDeadChannels(snapshot, withNever, kNow)),
            (std::vector<TNodeItem*>{stale, never}));
  TDeadChannelSearch viewed{TDeadChannelDate::LastViewed, 30, false};
  // Stale was read a day ago, so a search by last viewed date finds nothing.
  EXPECT_TRUE(TCleanupFinder::FindDeadChannels(snapshot, viewed, kNow).empty());
}

} // namespace
} // namespace qs
