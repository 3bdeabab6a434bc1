// Tests of the duplicate test, merging fetched items, reply threading and the news list's
// removal and notification rules.
#include "foundation/base/crc32.h"
#include "model/clock.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/model/model_test_support.h"

#include "foundation/base/format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>

namespace qs {
namespace {

using test::MakeItem;
using test::TRecordingNotifier;

// Compare settings that decide only when message IDs cannot: kTitleAndUrl selects the first two
// fields and kNothing selects none. The table below shows that for two items without IDs,
// selecting nothing makes them different.
constexpr TNewsCompare kTitleAndUrl{true, true, false, false};
constexpr TNewsCompare kNothing{false, false, false, false};

// The table follows the order IsSameNews decides in. Message IDs compare without regard to letter
// case. When both items have an ID, the IDs alone decide, even if the titles are equal. When only
// one item has an ID, or neither does, the compare settings decide. A sync-marked item is matched
// by the CRC32 of the other item's title and description.
TEST(IsSameNewsTest, DecidesByMessageIdThenSyncCrcThenSettings) {
  struct TCase {
    const char* What;
    TNewsItemPtr A, B;
    TNewsCompare Compare;
    bool Same;
  };
  auto marked = [](std::string url, uint32_t titleCrc, std::string descCrc) {
    auto item = MakeItem("", std::to_string(titleCrc), std::move(url));
    item->Description = std::move(descCrc);
    item->SetFlag(news_flag::kSyncMark, true);
    return item;
  };
  // An ordinary item whose texts are compared as given.
  auto plain = [](std::string url, std::string title, std::string desc) {
    auto item = MakeItem("", std::move(title), std::move(url));
    item->Description = std::move(desc);
    return item;
  };
  const TCase cases[] = {
      {"IDs differing in case", MakeItem("<A@B>"), MakeItem("<a@b>"), kNothing, true},
      {"same title, other IDs", MakeItem("1", "T", "u"), MakeItem("2", "T", "u"), kTitleAndUrl,
       false},
      {"no IDs, nothing compared", plain("u", "T", ""), plain("u", "T", ""), kNothing, false},
      {"no IDs, title and URL equal", plain("u", "T", "x"), plain("u", "T", "y"), kTitleAndUrl,
       true},
      {"no IDs, URL differs", plain("u", "T", ""), plain("v", "T", ""), kTitleAndUrl, false},
      {"titles compared case-sensitively", plain("u", "T", ""), plain("u", "t", ""), kTitleAndUrl,
       false},
      {"author selected and different", plain("u", "T", ""), plain("u", "T", ""),
       TNewsCompare{false, false, true, false}, true},
      {"one ID only falls back to settings", MakeItem("1", "T", "u"), plain("u", "T", ""),
       kTitleAndUrl, true},
      {"sync mark: CRCs of the source's texts",
       marked("u", Crc32("Title"), std::to_string(Crc32("D"))), plain("u", "Title", "D"), kNothing,
       true},
      {"sync mark: description differs", marked("u", Crc32("Title"), "5"), plain("u", "Title", "D"),
       kNothing, false},
      {"sync mark: non-number counts as 0", marked("u", 0, "junk"), plain("u", "", ""), kNothing,
       true},
  };
  // Streaming c.What names the failing row, because all rows share one EXPECT.
  for (const TCase& c : cases) {
    EXPECT_EQ(IsSameNews(*c.A, *c.B, c.Compare), c.Same) << c.What;
  }
}

// SetUp installs a fixed clock, so the arrival times that Merge stamps are known in advance. It
// also routes the container's notifications into fNotifier so they can be counted. TearDown
// removes the clock so no later test reaches the destroyed fixture member.
class NewsContainerTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    SetModelClock(&fClock);
    fContainer.SetNotifier(&fNotifier);
  }
  void TearDown() override { SetModelClock(nullptr); }

  // Fetch builds a fetched list from items given oldest last, as a feed delivers them.
  static std::unique_ptr<TNewsList> Fetch(std::vector<TNewsItemPtr> items) {
    auto list = std::make_unique<TNewsList>(true);
    for (auto& item : items) {
      list->Add(item);
    }
    return list;
  }

  // Merge writes this value into LastNewArrival, which is checked against it below.
  TFixedClock fClock{45000.5};
  TRecordingNotifier fNotifier;
  TNewsContainer fContainer;
};

// The first merge finds both items unknown. It returns 2, moves them out of the fetched list and
// sends one kNewsAdded each. The second merge matches both items, so it adds nothing and sends one
// kNewsChanged each.
TEST_F(NewsContainerTest, MergeAddsNewItemsUnreadAndCountsThem) {
  auto fetched = Fetch({MakeItem("a", "A"), MakeItem("b", "B")});
  EXPECT_EQ(fContainer.Merge(*fetched, nullptr, kTitleAndUrl), 2);
  ASSERT_EQ(fContainer.News().Count(), 2u);
  // Fetched items are merged last to first and inserted at the front: the feed's order stays.
  EXPECT_EQ(fContainer.News().At(0)->MessageId, "a");
  EXPECT_FALSE(fContainer.News().At(0)->IsRead());
  EXPECT_EQ(fContainer.LastNewArrival, 45000.5);
  EXPECT_EQ(fetched->Count(), 0u);
  EXPECT_EQ(fNotifier.Count(msg::kNewsAdded), 2);

  // The same fetch again brings nothing new and updates the stored items.
  auto again = Fetch({MakeItem("A", "A2"), MakeItem("b", "B")});
  EXPECT_EQ(fContainer.Merge(*again, nullptr, kTitleAndUrl), 0);
  EXPECT_EQ(fContainer.News().Count(), 2u);
  EXPECT_EQ(fContainer.News().At(0)->Title, "A2");
  // Matched items are copied into the stored ones rather than moved, so the fetched list keeps
  // both.
  EXPECT_EQ(again->Count(), 2u);
  EXPECT_EQ(fNotifier.Count(msg::kNewsChanged), 2);
}

// A match replaces the stored texts and LastSeen with the fetched ones. The stored flags (flagged,
// deleted), Received, ColorGroup and Guid are kept.
TEST_F(NewsContainerTest, MergeKeepsTheUsersStateAndUpdatesTexts) {
  auto stored = MakeItem("id", "Old", "http://x/old");
  stored->SetFlags(news_flag::kLoaded | news_flag::kFlagged | news_flag::kDeleted);
  stored->Received = 100;
  stored->ColorGroup = "Red";
  const TGuid guid = stored->Guid;
  fContainer.News().Add(stored);

  auto fetched = MakeItem("id", "New", "http://x/new");
  fetched->SetFlags(news_flag::kLoaded | news_flag::kUnread);
  fetched->Received = 200;
  fetched->LastSeen = 300;
  auto list = Fetch({fetched});
  EXPECT_EQ(fContainer.Merge(*list, nullptr, kTitleAndUrl), 0);

  EXPECT_EQ(stored->Title, "New");
  EXPECT_EQ(stored->Url, "http://x/new");
  EXPECT_TRUE(stored->IsFlagged());
  EXPECT_TRUE(stored->IsDeleted());
  EXPECT_EQ(stored->Received, 100);
  EXPECT_EQ(stored->LastSeen, 300);
  EXPECT_EQ(stored->ColorGroup, "Red");
  EXPECT_EQ(stored->Guid, guid);
}

// UpdateFrom keeps a stored attachment's GUID in one of two ways. Either the URLs are equal, or
// the fetched size is nonzero, equals exactly one stored size, and that GUID is not yet taken.
// Traced: a.mp3 keeps a by URL; mirror/b takes b by its unique size 20; c has size 0 and keeps its
// own GUID; a2 has size 10, which points at a, but a is already used, so it keeps its own GUID.
TEST(UpdateFromTest, AttachmentIdentitiesCarryOverByUrlThenUniqueSize) {
  auto attachment = [](std::string url, int64_t size) {
    TNewsAttachment a;
    a.Url = std::move(url);
    a.Size = size;
    return a;
  };
  TNewsItem stored;
  stored.Attachments = {attachment("http://x/a.mp3", 10), attachment("http://x/b.mp3", 20),
                        attachment("http://x/c.mp3", 0), attachment("http://x/d.mp3", 0)};
  TNewsItem fetched;
  fetched.Attachments = {
      attachment("http://x/a.mp3", 99),        // same URL: a's GUID
      attachment("http://mirror/b.mp3", 20),   // new URL, unique size 20: b's GUID
      attachment("http://mirror/c.mp3", 0),    // size 0 identifies nothing: a new GUID
      attachment("http://mirror/a2.mp3", 10)}; // size 10, but a's GUID is already given out
  // The GUIDs are captured beforehand, because UpdateFrom replaces stored.Attachments.
  const TGuid a = stored.Attachments[0].Guid, b = stored.Attachments[1].Guid;
  const TGuid freshC = fetched.Attachments[2].Guid, freshA2 = fetched.Attachments[3].Guid;

  UpdateFrom(stored, fetched);
  ASSERT_EQ(stored.Attachments.size(), 4u);
  EXPECT_EQ(stored.Attachments[0].Guid, a);
  EXPECT_EQ(stored.Attachments[1].Guid, b);
  EXPECT_EQ(stored.Attachments[2].Guid, freshC);
  EXPECT_EQ(stored.Attachments[3].Guid, freshA2);
}

// A sync-marked item does not count toward the total (0 here). Even with kNothing it is confirmed
// through the CRCs. The merge clears its mark, keeps its flag and replaces the CRC text with the
// real title. Afterwards the total becomes 1, and no item counts as new.
TEST_F(NewsContainerTest, MergeConfirmsSyncMarkedItemsByTheirCrcs) {
  auto marked = MakeItem("", std::to_string(Crc32("Title")), "http://x/1");
  marked->Description = std::to_string(Crc32("Body"));
  marked->SetFlags(news_flag::kSyncMark | news_flag::kFlagged);
  fContainer.News().Add(marked);
  EXPECT_EQ(fContainer.GetTotalCount(), 0);

  auto fetched = MakeItem("", "Title", "http://x/1");
  fetched->Description = "Body";
  auto list = Fetch({fetched});
  EXPECT_EQ(fContainer.Merge(*list, nullptr, kNothing), 0);
  EXPECT_FALSE(marked->IsSyncMarked());
  EXPECT_TRUE(marked->IsFlagged());
  EXPECT_EQ(marked->Title, "Title");
  EXPECT_EQ(fContainer.GetTotalCount(), 1);
}

// Given a collecting list, Merge places the new items there and still returns their number. The
// container's own list stays empty.
TEST_F(NewsContainerTest, MergeIntoACollectingListLeavesTheContainerAlone) {
  TNewsList collect(false);
  auto list = Fetch({MakeItem("a"), MakeItem("b")});
  EXPECT_EQ(fContainer.Merge(*list, &collect, kTitleAndUrl), 2);
  EXPECT_EQ(collect.Count(), 2u);
  EXPECT_EQ(fContainer.News().Count(), 0u);
}

// The indexed search must find exactly what a plain scan finds, whatever mix of message IDs,
// missing IDs, letter cases and duplicates the stored and fetched lists hold.
TEST_F(NewsContainerTest, IndexedMergeFindsWhatAScanFinds) {
  // A fixed seed makes every round reproducible. IDs come from 12 keys; a quarter of them are
  // empty and half are lowercased. Titles take 4 values, so matches by ID, by case and by the
  // title-and-URL fallback all occur.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    auto makeRandom = [&](int n) {
      std::vector<TNewsItemPtr> items;
      for (int i = 0; i < n; ++i) {
        const int key = static_cast<int>(random() % 12);
        std::string id = random() % 4 == 0 ? "" : "<ID" + std::to_string(key) + ">";
        if (random() % 2 == 0) {
          id = LowerAscii(id);
        }
        items.push_back(MakeItem(id, "T" + std::to_string(random() % 4), "u"));
      }
      return items;
    };
    const auto storedItems = makeRandom(15);
    const auto fetchedItems = makeRandom(10);
    std::vector<std::string> results[2];
    for (const TMergeSearch search : {TMergeSearch::Indexed, TMergeSearch::Scan}) {
      TNewsContainer container;
      for (const auto& item : storedItems) {
        // Each container gets clones because Merge moves and rewrites items. Both search modes
        // therefore start from identical data.
        auto copy = item->Clone();
        // The position suffix makes every stored title distinct. The output then shows which of
        // several stored items with the same ID took the update.
        copy->Title += "/" + std::to_string(container.News().Count());
        container.News().Add(copy);
      }
      TNewsList fetched(true);
      for (const auto& item : fetchedItems) {
        fetched.Add(item->Clone());
      }
      // The recorded result is the count Merge returns plus each final item's ID and title in list
      // order. Both modes must agree on all of these.
      const int added = container.Merge(fetched, nullptr, kTitleAndUrl, search);
      auto& out = results[search == TMergeSearch::Indexed ? 0 : 1];
      out.push_back(std::to_string(added));
      for (const auto& item : container.News().Items()) {
        out.push_back(item->MessageId + "|" + item->Title);
      }
    }
    ASSERT_EQ(results[0], results[1]) << "round " << round;
  }
}

// References lists ancestor IDs, with the last one naming the direct parent. Thread links the
// given item to its parent and its replies to it. An item may be added before its parent exists.
TEST(ThreadTest, LinksRepliesByReferencesAndRefusesCycles) {
  TNewsList list(true);
  auto root = MakeItem("<r>");
  auto child = MakeItem("<c>");
  child->References = "<r>";
  auto grandchild = MakeItem("<g>");
  // The grandchild's references name a root with a different letter case, "<R>", and then "<c>",
  // which is not yet in the list.
  grandchild->References = "<R> <c>"; // letter case is ignored
  list.Add(grandchild);
  list.Add(root);
  list.Thread(*root);
  // Before the child arrives, the grandchild's nearest known ancestor is the root.
  EXPECT_EQ(grandchild->Parent(), root.get());
  // Threading the child links it to the root and moves the grandchild under it, because "<c>" is
  // now the nearest known ancestor.
  list.Add(child);
  list.Thread(*child);
  EXPECT_EQ(child->Parent(), root.get());
  EXPECT_EQ(grandchild->Parent(), child.get());

  // A crafted cycle: each of two items names the other as its parent.
  TNewsList cyclic(true);
  auto x = MakeItem("<x>");
  x->References = "<y>";
  auto y = MakeItem("<y>");
  y->References = "<x>";
  cyclic.Add(x);
  cyclic.Add(y);
  cyclic.Thread(*x); // y answers x: y's parent becomes x
  cyclic.Thread(*y); // x answering y would close the circle: refused
  EXPECT_EQ(y->Parent(), x.get());
  EXPECT_EQ(x->Parent(), nullptr);
  // An item listing itself among its references never becomes its own parent either.
  auto self = MakeItem("<s>");
  self->References = "<s>";
  cyclic.Add(self);
  cyclic.Thread(*self);
  EXPECT_EQ(self->Parent(), nullptr);
}

// References are split on spaces and tabs and counted from the end, so "<c>" is 1 and "<A>"
// matches "<a>" at 3. An ID that is absent or empty gives 0.
TEST(RefDistanceTest, CountsFromTheDirectParent) {
  TNewsItem item;
  item.References = "  <a>\t<b>  <c> ";
  EXPECT_EQ(RefDistance(item, "<c>"), 1);
  EXPECT_EQ(RefDistance(item, "<A>"), 3);
  EXPECT_EQ(RefDistance(item, "<d>"), 0);
  EXPECT_EQ(RefDistance(item, ""), 0);
}

// Removing a parent clears the parent pointer of every reply and clears the removed item's Owner.
TEST(NewsListTest, RemovingAnItemClearsEveryReplyLinkToIt) {
  TNewsList list(true);
  auto parent = MakeItem("<p>");
  auto reply1 = MakeItem("<1>");
  reply1->References = "<p>";
  auto reply2 = MakeItem("<2>");
  reply2->References = "<p>";
  for (auto& item : {parent, reply1, reply2}) {
    list.Add(item);
  }
  list.Thread(*parent);
  ASSERT_EQ(reply2->Parent(), parent.get());

  ASSERT_TRUE(list.Remove(parent.get()));
  EXPECT_EQ(reply1->Parent(), nullptr);
  EXPECT_EQ(reply2->Parent(), nullptr);
  EXPECT_EQ(parent->Owner(), nullptr);
}

TEST_F(NewsContainerTest, NotificationsArriveAfterTheListLockIsReleased) {
  // The receiver asks for the list's count from another thread, as the window thread would;
  // were the lock still held, that call would not come back.
  bool lockWasFree = true;
  fNotifier.OnSend = [&](TMessageId, TMessageParam, TMessageParam) {
    // The count runs on a second thread. If Merge, SetAllRead or RemoveNews still held the list
    // lock while sending, that count would block. The 5-second wait then reports a failure instead
    // of hanging the test.
    auto other = std::async(std::launch::async, [&] { return fContainer.News().Count(); });
    lockWasFree =
        lockWasFree && other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  };
  auto list = Fetch({MakeItem("a"), MakeItem("b")});
  fContainer.Merge(*list, nullptr, kTitleAndUrl);
  auto item = fContainer.News().At(0);
  item->SetRead(true);
  fContainer.SetAllRead(nullptr, nullptr, false);
  fContainer.RemoveNews(*item);
  EXPECT_TRUE(lockWasFree);
  // More than 5 messages shows that the callback ran for the sends of all the calls above.
  EXPECT_GT(fNotifier.Messages().size(), 5u);
}

TEST_F(NewsContainerTest, ItemsNamedInNotificationsStayAliveUntilHandled) {
  auto item = MakeItem("a", "Title");
  fContainer.News().Add(item);
  // The list now holds the only strong reference. The weak pointer shows when the item is freed.
  std::weak_ptr<TNewsItem> watch = item;
  item.reset();
  std::string seenTitle;
  fNotifier.OnSend = [&](TMessageId id, TMessageParam, TMessageParam lParam) {
    if (id == msg::kNewsRemoved && lParam != 0) {
      seenTitle = FromParam<TNewsItem>(lParam)->Title;
    }
  };
  // Clear names each removed item in lParam of kNewsRemoved. The item can still be read inside the
  // handler and is freed only after that.
  fContainer.News().Clear();
  EXPECT_EQ(seenTitle, "Title");
  EXPECT_TRUE(watch.expired());
}

// Without a number generator, AddNews leaves Id as set (7). Once the generator is 40, the next
// item gets 40 and the generator moves to 41. Passing false leaves the item read, and the last
// argument becomes Received.
TEST_F(NewsContainerTest, AddNewsNumbersItemsOnlyWithAGenerator) {
  auto first = MakeItem("a");
  first->Id = 7;
  fContainer.AddNews(first, true, 1.0);
  EXPECT_EQ(first->Id, 7);
  fContainer.News().SetNumberGenerator(40);
  auto second = MakeItem("b");
  fContainer.AddNews(second, false, 2.0);
  EXPECT_EQ(second->Id, 40);
  EXPECT_EQ(fContainer.News().NumberGenerator(), 41);
  EXPECT_TRUE(second->IsRead());
  EXPECT_EQ(second->Received, 2.0);
}

// Of the five items, the deleted one and the sync-marked one are left out of the counts: 3 in
// total, 2 of them unread. RemoveSyncMarked drops only the marked item, so the deleted one stays
// and the list holds 4.
TEST_F(NewsContainerTest, CountsConsiderVisibleItemsOnly) {
  auto add = [&](uint16_t flags) {
    auto item = MakeItem("");
    item->SetFlags(flags);
    fContainer.News().Add(item);
  };
  add(news_flag::kUnread);
  add(news_flag::kUnread | news_flag::kFlagged);
  add(news_flag::kUnread | news_flag::kDeleted);
  add(news_flag::kFlagged | news_flag::kSyncMark);
  add(0);
  EXPECT_EQ(fContainer.GetTotalCount(), 3);
  EXPECT_EQ(fContainer.GetUnreadCount(), 2);
  EXPECT_TRUE(fContainer.HasFlagged());
  EXPECT_EQ(fContainer.News().RemoveSyncMarked(), 1);
  EXPECT_EQ(fContainer.News().Count(), 4u);
}

// With no title, DisplayTitle uses the description with its tags stripped. 101 characters become
// 97 plus "...", which is 100, while exactly 100 pass unchanged. A title is trimmed, stripped of
// tags and has its entities decoded. NormalizeDates fills Created and Modified from Received.
TEST(NewsItemTest, DisplayTitleAndDates) {
  TNewsItem item;
  item.Description = "<p>" + std::string(101, 'x') + "</p>";
  EXPECT_EQ(item.DisplayTitle(), std::string(97, 'x') + "...");
  item.Description = std::string(100, 'y');
  EXPECT_EQ(item.DisplayTitle(), std::string(100, 'y'));
  EXPECT_EQ(item.DisplayTitle(true), "");
  item.Title = " <b>Fish &amp; chips</b> ";
  EXPECT_EQ(item.DisplayTitle(), "Fish & chips");

  item.Received = 123.25;
  item.NormalizeDates();
  EXPECT_EQ(item.Created, 123.25);
  EXPECT_EQ(item.Modified, 123.25);
  EXPECT_EQ(item.ListIcon(), 16);
}

// A second SetRead(true) changes nothing and sends nothing, so only one kNewsChanged arrives.
// SetOffline(false) drops OfflinePage and marks the container modified.
TEST_F(NewsContainerTest, SettersChangeFlagsOnceAndAnnounceTheChange) {
  auto item = MakeItem("a");
  item->SetFlag(news_flag::kUnread, true);
  item->SetFlag(news_flag::kOffline, true);
  item->OfflinePage = "<html/>";
  fContainer.News().Add(item);
  fNotifier.Clear();
  item->SetRead(true);
  item->SetRead(true);
  EXPECT_EQ(fNotifier.Count(msg::kNewsChanged), 1);
  item->SetOffline(false);
  EXPECT_TRUE(item->OfflinePage.empty());
  EXPECT_TRUE(fContainer.Modified());
}

} // namespace
} // namespace qs
