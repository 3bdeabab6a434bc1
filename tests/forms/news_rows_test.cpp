// Tests of the news list's logic: the thread hash, threads and grouping of similar
// articles, the sort order, the quick filter, the unread walks and the mark-as-read delay.
#include "forms/mark_as_read_timer.h"
#include "forms/news_rows.h"
#include "forms/qs_string_hash.h"
#include "forms/quick_filter.h"
#include "forms/unread_walk.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace qs {
namespace {

using test::MakeItem;

// TDateTime counts days, so one second is 1/86400 of a day.
constexpr TDateTime kSecond = 1.0 / 86400;

std::vector<std::string> Titles(const std::vector<TNewsRow*>& rows) {
  std::vector<std::string> titles;
  for (const TNewsRow* row : rows) {
    titles.push_back(row->Item->Title);
  }
  return titles;
}

// The fragment is left out of the hash, so "#frag" lands in the same bucket. 50000 consecutive
// addresses must reach more than 25000 distinct buckets.
TEST(QSStringHashTest, AddressesThatDifferInAFewCharactersSpreadOverTheBuckets) {
  TQSStringHash hash;
  EXPECT_EQ(hash.BucketOf("http://x/a#frag"), hash.BucketOf("http://x/a"));
  std::set<size_t> buckets;
  for (int n = 0; n < 50000; ++n) {
    buckets.insert(hash.BucketOf("http://example.org/news/" + std::to_string(n)));
  }
  EXPECT_GT(buckets.size(), 25000u) << "chains stay short for a channel's addresses";
}

TEST(QSStringHashTest, FindsTheNthMatchAndRemovesReferences) {
  TQSStringHash hash(4); // few buckets: different keys share chains
  const TNewsItemPtr a = MakeItem("", "a", "http://x/1#one");
  const TNewsItemPtr b = MakeItem("", "b", "http://x/1#two");
  const TNewsItemPtr c = MakeItem("", "c", "http://x/2");
  TNewsRow rowA, rowB, rowC;
  // Add takes the key, a value, the item and its row; items are later matched by address without
  // fragment.
  hash.Add(a->Url, 1, a.get(), &rowA);
  hash.Add(b->Url, 2, b.get(), &rowB);
  hash.Add(c->Url, 3, c.get(), &rowC);
  // An entry with no item or row is keyed by its text as given.
  hash.Add("plain", 4, nullptr, nullptr);
  // Items match by address without fragment; the newest entry heads its chain.
  ASSERT_NE(hash.Find("http://x/1"), nullptr);
  EXPECT_EQ(hash.Find("http://x/1")->Row, &rowB);
  EXPECT_EQ(hash.Find("http://x/1#zzz", 2)->Row, &rowA);
  EXPECT_EQ(hash.Find("http://x/1", 3), nullptr);
  EXPECT_EQ(hash.Find("plain")->Value, 4);
  EXPECT_EQ(hash.Find("plain#x"), nullptr) << "an entry without item matches its key exactly";
  // RemoveRefs drops the entries that point at rowB, which leaves A as the first match.
  hash.RemoveRefs(&rowB, nullptr);
  EXPECT_EQ(hash.Find("http://x/1")->Row, &rowA);
  hash.Remove("http://x/1");
  EXPECT_EQ(hash.Find("http://x/1"), nullptr);
  EXPECT_EQ(hash.Count(), 2u);
  hash.Clear();
  EXPECT_EQ(hash.Find("http://x/2"), nullptr);
}

// "first" (#1) and "second" (#2) share an address once fragments are dropped, so "second" goes
// below "first". The two items with empty addresses are not grouped with each other and stay at
// the top level.
TEST(NewsRowsTest, SimilarArticlesGroupBelowTheFirstWithTheSameAddress) {
  const std::vector<TNewsItemPtr> items{
      MakeItem("", "first", "http://x/a#1"), MakeItem("", "other", "http://x/b"),
      MakeItem("", "second", "http://x/a#2"), MakeItem("", "no address 1", ""),
      MakeItem("", "no address 2", "")};
  TNewsRows rows;
  rows.Fill(items, {.GroupArticles = true, .GroupSimilarArticles = true});
  EXPECT_EQ(Titles(rows.Children(nullptr)),
            (std::vector<std::string>{"first", "other", "no address 1", "no address 2"}));
  EXPECT_EQ(Titles(rows.Children(rows.Find(items[0].get()))), std::vector<std::string>{"second"});
  // A late arrival joins its group; collapsed, the group counts as unread.
  items[0]->SetFlag(news_flag::kUnread, false);
  items[2]->SetFlag(news_flag::kUnread, false);
  // With the head and its only child both read, the head does not count; adding the unread "late"
  // child makes it count.
  EXPECT_FALSE(TNewsRows::CountsUnread(*rows.Find(items[0].get())));
  const TNewsItemPtr late = MakeItem("", "late", "http://x/a");
  late->SetFlag(news_flag::kUnread, true);
  EXPECT_EQ(rows.Add(late)->Parent, rows.Find(items[0].get()));
  EXPECT_TRUE(TNewsRows::CountsUnread(*rows.Find(items[0].get())));
  // Removing the group's head puts its children in its place.
  rows.Remove(items[0].get());
  EXPECT_EQ(Titles(rows.Children(nullptr)),
            (std::vector<std::string>{"second", "late", "other", "no address 1", "no address 2"}));

  TNewsRows flat;
  // Without GroupSimilarArticles every item, including the similar ones, is its own top-level row.
  flat.Fill(items, {.GroupSimilarArticles = false});
  EXPECT_EQ(flat.Children(nullptr).size(), items.size());
}

TEST(NewsRowsTest, RepliesBecomeChildrenAndRepliesArrivingFirstMoveBelowTheirParent) {
  TNewsContainer channel;
  const TNewsItemPtr root = MakeItem("<r@x>", "root");
  const TNewsItemPtr reply = MakeItem("<a@x>", "reply");
  reply->References = "<r@x>";
  channel.News().Add(root);
  channel.News().Add(reply);
  // Thread links the reply to the item named in References, which the row tree then follows.
  channel.News().Thread(*reply);
  ASSERT_EQ(reply->Parent(), root.get());

  TNewsRows rows;
  rows.Fill({root, reply}, {.GroupArticles = true, .AutoExpandThreads = true});
  EXPECT_EQ(rows.Find(reply.get())->Parent, rows.Find(root.get()));
  EXPECT_TRUE(rows.Find(root.get())->Expanded);

  // Filled with the reply alone, the reply is a top-level row. Adding the root afterwards moves it
  // below the root, leaving one top-level row.
  TNewsRows arriving;
  arriving.Fill({reply}, {.GroupArticles = true});
  arriving.Add(root);
  EXPECT_EQ(arriving.Children(nullptr).size(), 1u);
  EXPECT_EQ(arriving.Find(reply.get())->Parent, arriving.Find(root.get()));
}

struct TSortCase {
  const char* Name;
  TNewsSection Section;
  bool Descending;
  std::vector<std::string> Order;
};

TEST(NewsRowsTest, SortOrdersBySectionWithTiesByIdAndDatesInWholeSeconds) {
  // a and b are 0.4 s apart (equal), c a second later; ids decide between a and b.
  auto make = [](const char* title, int id, TDateTime modified, bool flagged, const char* author) {
    TNewsItemPtr item = MakeItem("", title);
    item->Id = id;
    item->Modified = modified;
    item->Created = 1000 - id;
    item->Author = author;
    item->SetFlag(news_flag::kFlagged, flagged);
    return item;
  };
  const std::vector<TNewsItemPtr> items{make("b", 2, 1000 + 0.4 * kSecond, false, "Zed <z@x>"),
                                        make("a", 1, 1000, true, "amy@x (Amy)"),
                                        make("c", 3, 1000 + 1.4 * kSecond, false, "Bob")};
  // b is 0.4 s after a, so Modified makes them equal in whole seconds. a wins the tie by id when
  // ascending, and the order reverses fully when descending: c, b, a. For Flag, the unflagged b
  // and c come before the flagged a. For Author, the order a, c, b follows the names Amy, Bob, Zed
  // taken out of the address forms.
  const TSortCase cases[] = {
      {"modified descending", TNewsSection::Modified, true, {"c", "b", "a"}},
      {"modified ascending", TNewsSection::Modified, false, {"a", "b", "c"}},
      {"flag: without first", TNewsSection::Flag, false, {"b", "c", "a"}},
      {"headline", TNewsSection::Headline, false, {"a", "b", "c"}},
      {"cleaned author", TNewsSection::Author, false, {"a", "c", "b"}},
      {"created", TNewsSection::Created, false, {"c", "b", "a"}},
  };
  for (const TSortCase& c : cases) {
    // Each case fills fresh rows so an earlier Sort does not change the start order.
    TNewsRows rows;
    rows.Fill(items, {});
    rows.Sort(c.Section, c.Descending);
    EXPECT_EQ(Titles(rows.Children(nullptr)), c.Order) << c.Name;
  }
}

// Rows 0 and 2 are unread. A search with no start begins at the end in the chosen direction. A
// search from a row does not wrap, so forward from 2 finds nothing.
TEST(NewsRowsTest, UnreadStepsStopAtTheListEnds) {
  std::vector<TNewsItemPtr> items;
  for (const bool unread : {true, false, true, false}) {
    items.push_back(MakeItem("", std::to_string(items.size())));
    items.back()->SetFlag(news_flag::kUnread, unread);
  }
  TNewsRows rows;
  rows.Fill(items, {});
  const std::vector<TNewsRow*> visible = rows.VisibleRows();
  EXPECT_EQ(FindUnreadRow(visible, std::nullopt, true), 0u);
  EXPECT_EQ(FindUnreadRow(visible, 0, true), 2u);
  EXPECT_EQ(FindUnreadRow(visible, 2, true), std::nullopt);
  EXPECT_EQ(FindUnreadRow(visible, std::nullopt, false), 2u);
  EXPECT_EQ(FindUnreadRow(visible, 2, false), 0u);
}

// The walk starts after Start, wraps around and visits Start itself last. With no start it visits
// every row once from the end given by the direction. It returns the first row the callback
// accepts: from 3 forward it visits 4, 0, 1 and returns 1. Zero rows give nullopt.
TEST(UnreadWalkTest, TheTreeWalkEndsAfterExactlyOneFullTurn) {
  struct TCase {
    std::optional<size_t> Start;
    bool Forward;
    std::vector<size_t> Visits;
  };
  const TCase cases[] = {{2, true, {3, 4, 0, 1, 2}},
                         {2, false, {1, 0, 4, 3, 2}},
                         {std::nullopt, true, {0, 1, 2, 3, 4}},
                         {std::nullopt, false, {4, 3, 2, 1, 0}}};
  for (const TCase& c : cases) {
    std::vector<size_t> visits;
    EXPECT_EQ(WalkCircular(5, c.Start, c.Forward,
                           [&](size_t row) {
                             visits.push_back(row);
                             return false;
                           }),
              std::nullopt);
    EXPECT_EQ(visits, c.Visits);
  }
  EXPECT_EQ(WalkCircular(5, 3, true, [](size_t row) { return row == 1; }), 1u);
  EXPECT_EQ(WalkCircular(0, std::nullopt, true, [](size_t) { return true; }), std::nullopt);
}

TEST(QuickFilterTest, StatusAgeAndKeywordsEachRestrict) {
  // today is 46000.75. unreadToday falls on the same day number. readYesterday is 0.76 days
  // earlier but on the previous day. old is 29.85 days earlier, yet its day number is 30 less.
  const TDateTime today = 46000.75;
  auto item = [&](const char* title, bool unread, bool flagged, TDateTime created) {
    TNewsItemPtr news = MakeItem("", title);
    news->SetFlag(news_flag::kUnread, unread);
    news->SetFlag(news_flag::kFlagged, flagged);
    news->Created = created;
    return news;
  };
  const TNewsItemPtr unreadToday = item("Apple pie recipes", true, false, 46000.01);
  const TNewsItemPtr readYesterday = item("Äpfel und Birnen", false, true, 45999.99);
  const TNewsItemPtr old = item("apple tart", false, false, 45970.9);
  struct TCase {
    const char* Keyword;
    int Status, Age;
    std::vector<bool> Kept; // unreadToday, readYesterday, old
  };
  // Status 1 keeps unread, 2 read, 3 unflagged and 4 flagged items. Keywords fold case, a leading
  // + requires a word and a leading - excludes one.
  const TCase cases[] = {
      {"", 0, 0, {true, true, true}},
      {"", 1, 0, {true, false, false}},
      {"", 2, 0, {false, true, true}},
      {"", 3, 0, {true, false, true}},
      {"", 4, 0, {false, true, false}},
      {"", 0, 1, {true, false, false}}, // today: the same calendar day only
      {"", 0, 2, {true, true, false}},  // fewer than 2 days
      {"", 0, 4, {true, true, false}},  // 29.x days but 30 whole days apart
      {"apple", 0, 0, {true, false, true}},
      {"+apple -pie", 0, 0, {false, false, true}},
      {"äpfel", 0, 0, {false, true, false}}, // case folded beyond ASCII
      {"(no filter)", 0, 0, {true, true, true}},
  };
  for (const TCase& c : cases) {
    T_Filter filter;
    filter.SetKeyword(c.Keyword);
    filter.Status = c.Status;
    filter.Age = c.Age;
    const std::vector<bool> kept{filter.MatchesOn(*unreadToday, today),
                                 filter.MatchesOn(*readYesterday, today),
                                 filter.MatchesOn(*old, today)};
    EXPECT_EQ(kept, c.Kept) << c.Keyword << " status " << c.Status << " age " << c.Age;
  }
  // The "(no filter)" placeholder text counts as no keyword at all.
  T_Filter placeholder;
  placeholder.SetKeyword("(no filter)");
  EXPECT_FALSE(placeholder.Restricts());
  T_Filter words;
  // Words sorts the keywords and drops repeats, so "b a b" gives a, b.
  words.SetKeyword("b a b");
  EXPECT_EQ(words.Words(), (std::vector<std::string>{"a", "b"}));
}

// After 0 to 24 the list holds 24 down to 5. Pushing "10" again moves it to the front without a
// second copy, so "24" becomes second.
TEST(QuickFilterTest, KeywordHistoryKeepsTwentyNewestFirst) {
  std::vector<std::string> history;
  for (int i = 0; i < 25; ++i) {
    PushKeywordHistory(history, std::to_string(i));
  }
  PushKeywordHistory(history, "10");
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history[0], "10");
  EXPECT_EQ(history[1], "24");
  EXPECT_EQ(std::count(history.begin(), history.end(), "10"), 1);
}

// The interval is the delay plus 10 ms, so 2 s gives 2010. Focused at 1000, the item is due at
// 3010, not at 3009. Taking it stops the timer.
TEST(MarkAsReadTimerTest, MarksOnlyTheStillFocusedUnreadItemWithItsBody) {
  TMarkAsReadTimer timer;
  timer.SetDelaySeconds(2);
  EXPECT_EQ(timer.IntervalMs(), 2010);
  const TNewsItemPtr item = MakeItem("", "t");
  item->SetFlag(news_flag::kUnread, true);
  ASSERT_TRUE(timer.Focus(item, 1000));
  EXPECT_EQ(timer.TakeDue(item.get(), 3009), nullptr) << "not due yet";
  EXPECT_EQ(timer.TakeDue(item.get(), 3010), item);
  EXPECT_FALSE(timer.Running());

  // Another row focused before the delay ends cancels the mark.
  const TNewsItemPtr other = MakeItem("", "o");
  // Focusing the read item "other" cancels the mark pending for item and starts no new one.
  timer.Focus(item, 0);
  timer.Focus(other, 100); // read: nothing starts
  EXPECT_FALSE(timer.Running());

  // A body still loading: nothing until it arrives.
  const TNewsItemPtr loading = MakeItem("", "l");
  loading->SetFlags(news_flag::kUnread);
  // Focus refuses an unread item whose body is not loaded. BodyArrived starts the delay at 500, so
  // at 600 there remain 500 + 2010 - 600 = 1910 ms.
  EXPECT_FALSE(timer.Focus(loading, 0));
  loading->SetFlag(news_flag::kLoaded, true);
  EXPECT_TRUE(timer.BodyArrived(loading, 500));
  EXPECT_EQ(timer.RemainingMs(600), 1910);
  // TakeDue returns null because the timer belongs to the loading item, not to item.
  EXPECT_EQ(timer.TakeDue(item.get(), 5000), nullptr) << "the focus moved away";

  // With no delay the mark is due within 10 ms of the focus.
  timer.SetDelaySeconds(0);
  timer.Focus(item, 0);
  EXPECT_EQ(timer.TakeDue(item.get(), 10), item);
}

TEST(MarkAsReadTimerTest, CopiesWithTheSameAddressAreMarkedButNotOtherFragments) {
  // Both channels hang under the shared roots. BuildRoots runs again at the end so later tests get
  // rebuilt roots.
  TModelRoots& roots = BuildRoots();
  auto* one = roots.Channels().Children().Add(std::make_unique<TNewsContainer>());
  auto* two = roots.Channels().Children().Add(std::make_unique<TNewsContainer>());
  auto add = [](TNewsContainer& channel, const char* url) {
    TNewsItemPtr item = MakeItem("", "t", url);
    channel.News().Add(item);
    item->SetFlags(news_flag::kLoaded | news_flag::kUnread);
    return item;
  };
  const TNewsItemPtr same = add(*one, "http://x/a");
  const TNewsItemPtr fragment = add(*two, "http://x/a#c");
  const TNewsItemPtr copy = add(*two, "http://x/a");
  // Marking goes across channels by exact address, so the copy in the second channel is marked but
  // the "#c" item is not. The count is 2, and an empty address marks nothing.
  EXPECT_EQ(MarkReadByUrl(roots.Channels(), "http://x/a"), 2);
  EXPECT_TRUE(same->IsRead());
  EXPECT_TRUE(copy->IsRead());
  EXPECT_FALSE(fragment->IsRead());
  EXPECT_EQ(MarkReadByUrl(roots.Channels(), ""), 0);
  BuildRoots();
}

} // namespace
} // namespace qs
