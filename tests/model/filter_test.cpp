// Tests of filter conditions: every field code and operator as one table, blocks and
// short-circuits, the scope of a filter, and the stored forms of conditions and filters.
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/filter.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace qs {
namespace {

using test::MakeItem;

// Noon on Monday 4 March 2024, local time.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});
// Midnight at the start of kNow's day. Every Matches call below gets it as "today", so an age is
// counted in whole calendar days back from this instant.
const TDateTime kToday = EncodeDate(2024, 3, 4);

// Each test gets fresh model roots and a clock fixed at kNow. TearDown clears the global clock
// because fClock is a member of the fixture and is destroyed with it; a later reader of the clock
// would otherwise be left with a dangling pointer.
class FilterTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    // TFilter::Matches without a day argument reads this clock, as the midnight test below shows.
    SetModelClock(&fClock);
  }
  void TearDown() override { SetModelClock(nullptr); }

  // fClock starts at noon on kNow's day, and tests move it with Set.
  TFixedClock fClock{kNow};
};

// One row of the table: Code picks the field and operator, P1, P2 and P3 are the text, integer and
// date operands, Fill prepares the item, and Expected is the result. As the rows use them, the
// third byte of Code is the group (1 text, 2 date, 3 integer and age, 4 status, 5 colour), the
// second byte is the field and the low byte is the operator.
struct TCase {
  const char* Name;
  int32_t Code;
  std::string P1;
  int32_t P2;
  TDateTime P3;
  std::function<void(TNewsItem&)> Fill;
  bool Expected;
};

TEST_F(FilterTest, EveryFieldAndOperator) {
  // title gives a Fill that sets only the title. Every other field stays as MakeItem left it.
  const auto title = [](std::string t) {
    return [t](TNewsItem& i) {
      i.Title = t;
    };
  };
  // none leaves the item as MakeItem built it: an empty title and only the loaded flag. That is
  // why it counts as read, unflagged and without attachments.
  const auto none = [](TNewsItem&) {
  };
  // Midnight on 1 March, the operand of the date rows. Only its calendar day takes part in a
  // comparison.
  static const TDateTime march1 = EncodeDate(2024, 3, 1);
  // Trace of rows whose results are easy to misread. Case folding reaches beyond ASCII ("ÄPFEL" is
  // found in "äpfel"). Markup is removed from the title before matching, so "<b>" is not found. An
  // empty operand is contained in no text, yet it is a prefix and a suffix of every text. Unknown
  // field or operator codes give false rather than failing. In "future age", a modification two
  // days ahead has age -2, which is not greater than -1.
  const TCase cases[] = {
      // Text operators on the title.
      {"is exact", 0x10000, "Good news", 0, 0, title("Good news"), true},
      {"is is case-sensitive", 0x10000, "good news", 0, 0, title("Good news"), false},
      {"isn't", 0x10001, "good news", 0, 0, title("Good news"), true},
      {"contains ci", 0x10002, "NEWS", 0, 0, title("Good news"), true},
      {"contains ci non-ASCII", 0x10002, "ÄPFEL", 0, 0, title("Grüne äpfel"), true},
      {"contains cs", 0x10004, "NEWS", 0, 0, title("Good news"), false},
      {"contains cs hit", 0x10004, "news", 0, 0, title("Good news"), true},
      {"doesn't contain ci", 0x10003, "NEWS", 0, 0, title("Good news"), false},
      {"doesn't contain cs", 0x10005, "NEWS", 0, 0, title("Good news"), true},
      {"begins with ci", 0x10006, "GOOD", 0, 0, title("Good news"), true},
      {"begins with longer", 0x10006, "Good news today", 0, 0, title("Good news"), false},
      {"ends with ci", 0x10007, "NEWS", 0, 0, title("Good news"), true},
      {"ends with longer", 0x10007, "Very good news", 0, 0, title("Good news"), false},
      {"empty operand contains nothing", 0x10002, "", 0, 0, title("Good news"), false},
      {"empty operand: doesn't contain", 0x10003, "", 0, 0, title("Good news"), true},
      {"empty operand: doesn't contain cs", 0x10005, "", 0, 0, title("x"), true},
      {"empty operand is a prefix", 0x10006, "", 0, 0, title("Good news"), true},
      {"empty operand is a suffix", 0x10007, "", 0, 0, title(""), true},
      {"nothing occurs in an empty text", 0x10002, "a", 0, 0, title(""), false},
      {"title without markup", 0x10002, "bold", 0, 0, title("<b>bold</b> move"), true},
      {"title markup is not text", 0x10002, "<b>", 0, 0, title("<b>bold</b>"), false},
      {"unknown text operator", 0x10008, "a", 0, 0, title("a"), false},
      // The other text fields.
      {"description without tags", 0x10102, "plain", 0, 0,
       [](TNewsItem& i) { i.Description = "<p>plain</p>"; }, true},
      {"url", 0x10200, "http://a/", 0, 0, [](TNewsItem& i) { i.Url = "http://a/"; }, true},
      {"author", 0x10302, "ann", 0, 0, [](TNewsItem& i) { i.Author = "Ann Lee"; }, true},
      {"to", 0x10402, "bob", 0, 0, [](TNewsItem& i) { i.To = "Bob"; }, true},
      {"category is the section", 0x10500, "Tech", 0, 0, [](TNewsItem& i) { i.Section = "Tech"; },
       true},
      {"copyright", 0x10607, "inc.", 0, 0, [](TNewsItem& i) { i.Copyright = "ACME Inc."; }, true},
      {"unknown text field", 0x10700, "", 0, 0, none, false},
      // Dates compare calendar days only.
      {"created before: same day late", 0x20002, "", 0, march1,
       [](TNewsItem& i) {
         // 23:59 on 1 March is the same calendar day as the operand, so "before 1 March" fails
         // despite the late hour.
         i.Created = EncodeDateTime({2024, 3, 1, 23, 59, 0, 0});
       },
       false},
      {"created before: day before", 0x20002, "", 0, march1,
       [](TNewsItem& i) {
         // 28 February is an earlier calendar day, so "before" holds. In the next row 0.9 and 0.01
         // of a day both fall on 1 March, so "is" holds.
         i.Created = EncodeDateTime({2024, 2, 28, 10, 0, 0, 0});
       },
       true},
      {"modified is: any hour", 0x20100, "", 0, march1 + 0.9,
       [](TNewsItem& i) { i.Modified = march1 + 0.01; }, true},
      {"received isn't", 0x20201, "", 0, march1, [](TNewsItem& i) { i.Received = march1 + 1; },
       true},
      {"last seen after", 0x20303, "", 0, march1, [](TNewsItem& i) { i.LastSeen = march1 + 1.5; },
       true},
      {"unknown date operator", 0x20304, "", 0, march1, [](TNewsItem& i) { i.Created = march1; },
       false},
      // Ages in whole days from today.
      {"age modified 0 early today", 0x30000, "", 0, 0,
       [](TNewsItem& i) { i.Modified = kToday + 0.001; }, true},
      {"age modified 0 yesterday late", 0x30000, "", 0, 0,
       [](TNewsItem& i) { i.Modified = kToday - 0.001; }, false},
      {"age received is 1", 0x30100, "", 1, 0, [](TNewsItem& i) { i.Received = kToday - 0.5; },
       true},
      {"age created isn't", 0x30201, "", 1, 0, [](TNewsItem& i) { i.Created = kToday - 3; }, true},
      {"age last seen less than", 0x30302, "", 7, 0,
       [](TNewsItem& i) { i.LastSeen = kToday - 5.5; }, true},
      {"future age is negative", 0x30003, "", -1, 0, [](TNewsItem& i) { i.Modified = kToday + 2; },
       false},
      {"size greater", 0x30403, "", 100, 0, [](TNewsItem& i) { i.Size = 101; }, true},
      {"size is", 0x30400, "", 100, 0, [](TNewsItem& i) { i.Size = 101; }, false},
      {"unknown integer field", 0x30500, "", 0, 0, none, false},
      // Status.
      {"is read", 0x40000, "", 0, 0, none, true},
      {"is unread", 0x40001, "", 0, 0, [](TNewsItem& i) { i.SetFlag(news_flag::kUnread, true); },
       true},
      {"is flagged", 0x40002, "", 0, 0, none, false},
      {"is unflagged", 0x40003, "", 0, 0, none, true},
      {"has attachment", 0x40004, "", 0, 0,
       [](TNewsItem& i) { i.Attachments.push_back({"http://a/x.mp3"}); }, true},
      {"hasn't attachment", 0x40005, "", 0, 0, none, true},
      {"unknown status", 0x40006, "", 0, 0, none, false},
      // Colour group, exact bytes.
      {"color is", 0x50000, "Red", 0, 0, [](TNewsItem& i) { i.ColorGroup = "Red"; }, true},
      {"color is case-sensitive", 0x50000, "red", 0, 0, [](TNewsItem& i) { i.ColorGroup = "Red"; },
       false},
      {"color isn't", 0x50001, "red", 0, 0, [](TNewsItem& i) { i.ColorGroup = "Red"; }, true},
      {"unknown color operator", 0x50002, "red", 0, 0, none, false},
      // Codes that are no field.
      {"code 0", 0, "", 0, 0, none, false},
      {"unknown group", 0x60000, "", 0, 0, none, false},
  };
  // Each row gets a fresh item, so what one row's Fill sets never reaches the next row.
  for (const TCase& c : cases) {
    TNewsItemPtr item = MakeItem("id");
    c.Fill(*item);
    const TFilterCriteria criterion(c.Code, c.P1, c.P2, c.P3);
    // Streaming the row's name makes a failure report which row broke, because the loop otherwise
    // prints identical messages.
    EXPECT_EQ(criterion.Matches(*item, kToday), c.Expected) << c.Name;
  }
}

// The filter reads the model clock itself. The item is not touched, yet its age changes from 0 to
// 1 when the clock passes midnight, and the age-0 condition stops matching.
TEST_F(FilterTest, AgeConditionFollowsTheClockAcrossMidnight) {
  TFilter filter;
  // The operand 0 means the item must have been modified today.
  filter.AddCondition(TFilterCriteria(filter_field::kAgeModified, {}, 0));
  TNewsItemPtr item = MakeItem("id");
  item->Modified = kToday + 0.99; // 23:45 today
  EXPECT_TRUE(filter.Matches(*item));
  // 1.0001 days after today's midnight is a few seconds into the next day.
  fClock.Set(kToday + 1.0001); // just after midnight
  EXPECT_FALSE(filter.Matches(*item));
}

// TCountingChannel counts how often its kind is asked for. A title condition asks the kind
// of its item's channel (newsgroup titles keep their markup), so for an item of this channel
// the count grows by the same amount with every title condition that runs.
class TCountingChannel : public TNewsContainer {
public:
  // ClassIdent is const, so the counter it bumps has to be mutable.
  std::string ClassIdent() const override {
    ++Asked;
    return TNewsContainer::ClassIdent();
  }
  mutable int Asked = 0;
};

// Results of AND, OR and nested blocks, and the short-circuits: the conditions that run are
// counted through the item's channel.
TEST_F(FilterTest, BlocksCombineAndStopEarly) {
  // Adding the item to this channel's news makes it the item's channel, so every title condition
  // on the item goes through Asked.
  TCountingChannel channel;
  // With the title "apple pie", yes holds, no fails and notCake holds.
  TNewsItemPtr item = MakeItem("id", "apple pie");
  channel.News().Add(item);
  const TFilterCriteria yes(0x10002, "apple");
  const TFilterCriteria no(0x10002, "cake");
  const TFilterCriteria notCake(0x10003, "cake");

  // runCount evaluates conditions and gives how many title conditions ran.
  int perCondition = 0;
  // runCount resets the counter, checks the result and turns calls into conditions by dividing by
  // the calls one condition makes. While perCondition is still 0 it returns the raw call count,
  // which is how the calibration below obtains it.
  const auto runCount = [&](const TFilterConditions& conditions, bool andAll, bool expected) {
    channel.Asked = 0;
    EXPECT_EQ(EvaluateConditions(conditions, andAll, *item, kToday), expected);
    if (perCondition == 0) {
      return channel.Asked;
    }
    // A remainder means some condition made fewer calls than the calibrated amount, so the
    // division would hide a partial run.
    EXPECT_EQ(channel.Asked % perCondition, 0) << "a condition ran only in part";
    return channel.Asked / perCondition;
  };
  TFilterConditions single;
  single.Append().Assign(yes);
  // Calibration: a single condition that holds gives the number of calls one title condition
  // makes.
  perCondition = runCount(single, true, true);
  // With zero calls per condition every later count would be the raw call count and the assertions
  // would be meaningless, so the test stops here.
  ASSERT_GT(perCondition, 0) << "a title condition no longer asks for the channel's kind; "
                                "this test needs another way to count";
  ASSERT_EQ(runCount(single, true, true), 1);

  // list builds its conditions on the heap. The object lives until the end of the full expression
  // that dereferences it, which covers the runCount call.
  const auto list = [](std::initializer_list<const TFilterCriteria*> conditions) {
    auto result = std::make_unique<TFilterConditions>();
    for (const TFilterCriteria* c : conditions) {
      result->Append().Assign(*c);
    }
    return result;
  };
  // OR stops at the first condition that holds, AND at the first that fails.
  EXPECT_EQ(runCount(*list({&yes, &no}), false, true), 1);
  EXPECT_EQ(runCount(*list({&no, &yes}), false, true), 2);
  EXPECT_EQ(runCount(*list({&no, &yes}), true, false), 1);
  EXPECT_EQ(runCount(*list({&yes, &no}), true, false), 2);
  EXPECT_EQ(runCount(*list({&no, &no, &no}), false, false), 3) << "OR tries every condition";
  // A block counts as one condition of its parent: skipped whole, or run until it knows.
  TFilterCriteria andBlock;
  // CAND set makes the block AND its sub-conditions. Left unset, as in orBlock, the block ORs
  // them.
  andBlock.CAND = true;
  andBlock.CRIT.Append().Assign(no);
  andBlock.CRIT.Append().Assign(yes);
  // yes holds first, so the OR never enters the block: 1. Put the block first and it runs only no,
  // fails, and the OR then runs yes: 2 in all.
  EXPECT_EQ(runCount(*list({&yes, &andBlock}), false, true), 1) << "skipped after a match";
  EXPECT_EQ(runCount(*list({&andBlock, &yes}), false, true), 2) << "stops at its failing first";
  // The AND fails on no, so the block is skipped: 1.
  EXPECT_EQ(runCount(*list({&no, &andBlock}), true, false), 1);
  TFilterCriteria orBlock;
  orBlock.CRIT.Append().Assign(no);
  orBlock.CRIT.Append().Assign(notCake);
  orBlock.CRIT.Append().Assign(yes);
  // The block runs no (fails) and notCake (holds) and stops before yes. That makes 2, and the
  // parent's no makes 3, with an AND result of false.
  EXPECT_EQ(runCount(*list({&orBlock, &no}), true, false), 3) << "stops at its second";

  TFilterConditions empty;
  // An empty list accepts the item whether it is joined by AND or by OR.
  EXPECT_TRUE(EvaluateConditions(empty, false, *item, kToday)) << "no conditions accept all";
  EXPECT_TRUE(EvaluateConditions(empty, true, *item, kToday));

  TFilterConditions both;
  both.Append().Assign(yes);
  both.Append().Assign(no);
  EXPECT_TRUE(EvaluateConditions(both, false, *item, kToday));
  EXPECT_FALSE(EvaluateConditions(both, true, *item, kToday));

  TFilterConditions none;
  none.Append().Assign(no);
  EXPECT_FALSE(EvaluateConditions(none, false, *item, kToday))
      << "with OR, an item matching no condition is rejected";

  // A block (AND) nested in an OR: apple AND NOT cake.
  TFilterConditions nested;
  nested.Append().Assign(no);
  TFilterCriteria& block = nested.Append();
  block.CAND = true;
  block.CRIT.Append().Assign(yes);
  // Append returns a reference, so assigning a whole criterion to it has the same effect as
  // Assign.
  block.CRIT.Append() = TFilterCriteria(0x10003, "cake");
  EXPECT_TRUE(EvaluateConditions(nested, false, *item, kToday));

  // A block without sub-conditions is a plain condition of its own code.
  TFilterConditions emptyBlock;
  TFilterCriteria& plain = emptyBlock.Append();
  plain.T = 0x40000; // is read
  plain.CAND = true;
  // CAND alone does not make a block: a row with no sub-conditions is evaluated by its own code T.
  EXPECT_FALSE(plain.IsBlock());
  // The item was never marked unread, so "is read" holds. Code 0 below is no field and gives
  // false.
  EXPECT_TRUE(EvaluateConditions(emptyBlock, true, *item, kToday));
  plain.T = 0; // an empty block row as stored by the editor
  EXPECT_FALSE(EvaluateConditions(emptyBlock, true, *item, kToday));
}

// Each of these age codes, with any field from 0 to 3 and any operator, makes the filter depend on
// the date even when it sits inside a block. A size condition and a created-before date condition
// do not.
TEST_F(FilterTest, EveryAgeFieldIsADayCriterionAtAnyDepth) {
  const int32_t codes[] = {0x30000, 0x30003, 0x30102, 0x30201, 0x30300};
  for (const int32_t code : codes) {
    TFilter filter;
    TFilterCriteria block;
    block.CRIT.Append() = TFilterCriteria(0x10002, "x");
    block.CRIT.Append() = TFilterCriteria(code, {}, 1);
    filter.AddCondition(block);
    // std::hex prints a failing code in the same form as the table.
    EXPECT_TRUE(filter.HasDayCriterion()) << std::hex << code;
  }
  TFilter size;
  size.AddCondition(TFilterCriteria(filter_field::kSize + 3, {}, 10));
  size.AddCondition(TFilterCriteria(filter_field::kCreated + 2, {}, 0, kToday));
  EXPECT_FALSE(size.HasDayCriterion());
}

// Tree: Channels → news folder → (inNews channel, deep folder → deepChannel), and Channels →
// other. The sources are deep and other.
TEST_F(FilterTest, ScopeCoversSourcesTheirContentsAndTheWayToThem) {
  TFolder& channels = Roots().Channels();
  auto* news = channels.Children().Add(std::make_unique<TFolder>());
  auto* inNews = news->Children().Add(std::make_unique<TNewsContainer>());
  auto* deep = news->Children().Add(std::make_unique<TFolder>());
  auto* deepChannel = deep->Children().Add(std::make_unique<TNewsContainer>());
  auto* other = channels.Children().Add(std::make_unique<TNewsContainer>());

  TFilter filter;
  filter.SetSources({deep, other});
  // With false, a node is accepted only when it is a source or lies inside one. With true, folders
  // above a source are accepted as well, which is why news and the Channels root pass. inNews is
  // neither.
  EXPECT_TRUE(filter.AcceptsSource(*other, false));
  EXPECT_TRUE(filter.AcceptsSource(*deepChannel, false)) << "inside a source folder";
  EXPECT_FALSE(filter.AcceptsSource(*inNews, false));
  EXPECT_FALSE(filter.AcceptsSource(*news, false));
  EXPECT_TRUE(filter.AcceptsSource(*news, true)) << "a folder on the way to a source";
  EXPECT_TRUE(filter.AcceptsSource(channels, true));
  EXPECT_FALSE(filter.AcceptsSource(*inNews, true)) << "a channel is never on the way";

  // HasMatchingItem looks into accepted containers only, deleted items included.
  filter.AddCondition(TFilterCriteria(0x10002, "match"));
  TNewsItemPtr deleted = MakeItem("d", "a match");
  // The deleted item still counts as a match.
  deleted->SetFlag(news_flag::kDeleted, true);
  deepChannel->News().Add(deleted);
  inNews->News().Add(MakeItem("m", "a match"));
  EXPECT_TRUE(filter.HasMatchingItem(*deepChannel));
  // inNews holds a matching item, but it lies outside the scope.
  EXPECT_FALSE(filter.HasMatchingItem(*inNews));
  // other is in scope but holds no items.
  EXPECT_FALSE(filter.HasMatchingItem(*other));
  // deep itself holds no news; its child deepChannel holds the deleted match.
  EXPECT_TRUE(filter.HasMatchingItem(*deep)) << "an accepted node that holds no news";
}

TEST_F(FilterTest, StoredFormRoundTripsAndDropsUnknownSources) {
  TFolder& channels = Roots().Channels();
  auto* a = channels.Children().Add(std::make_unique<TNewsContainer>());
  // The stored scope refers to sources by GUID, so each source needs its own.
  a->Guid = TGuid::NewGuid();
  auto* gone = channels.Children().Add(std::make_unique<TNewsContainer>());
  gone->Guid = TGuid::NewGuid();

  TFilter filter;
  filter.SetSources({a, gone});
  filter.SetAnd(true);
  TFilterCriteria block;
  block.CAND = true;
  block.CRIT.Append() = TFilterCriteria(0x10002, "Grüße");
  block.CRIT.Append() = TFilterCriteria(0x20002, {}, 0, kToday);
  filter.AddCondition(block);
  filter.AddCondition(TFilterCriteria(0x30002, {}, 7));

  TQSWriter writer;
  filter.Write(writer);
  const std::string bytes = writer.Take();
  // The scope holds both GUIDs in order.
  const auto guidA = a->Guid.ToBytes();
  // The raw GUID bytes of source a must appear somewhere in the written form.
  EXPECT_NE(bytes.find(std::string(guidA.begin(), guidA.end())), std::string::npos);

  // gone is taken out of the tree before reading, so its stored GUID resolves to no node and is
  // dropped, while a is found again.
  channels.Children().Extract(gone); // the second source left the tree
  TFilter read;
  TQSReader reader(bytes);
  read.Read(reader);
  // Read must consume exactly the bytes that Write produced.
  EXPECT_TRUE(reader.AtEnd());
  const auto state = read.State();
  ASSERT_EQ(state->Sources.size(), 1u);
  EXPECT_EQ(state->Sources[0], a);
  EXPECT_TRUE(state->And);
  ASSERT_EQ(state->Conditions.Count(), 2u);
  const TFilterCriteria& readBlock = state->Conditions.At(0);
  EXPECT_TRUE(readBlock.CAND);
  ASSERT_EQ(readBlock.CRIT.Count(), 2u);
  // Non-ASCII text in an operand survives the round trip unchanged.
  EXPECT_EQ(readBlock.CRIT.At(0).P1, "Grüße");
  EXPECT_EQ(readBlock.CRIT.At(1).P3, kToday);
  EXPECT_EQ(state->Conditions.At(1).T, 0x30002);
  EXPECT_EQ(state->Conditions.At(1).P2, 7);

  // An empty filter is an empty list.
  TQSWriter emptyWriter;
  TFilter().Write(emptyWriter);
  EXPECT_EQ(emptyWriter.Data(), std::string("\x01\x00", 2));
}

// Builds a filter List by hand: older names, an unknown name, a scope of a bad length.
TEST_F(FilterTest, ReadsOlderNamesAndRefusesValuesOfTheWrongKind) {
  TQSWriter writer;
  writer.WriteListBegin();
  writer.WriteIdent("SCOPE");
  // A scope must be a whole number of 16-byte GUIDs, so 15 bytes yields no sources instead of an
  // error.
  writer.WriteBinary(std::string(15, '\x01')); // not a multiple of 16: skipped
  // An unknown name and its value are skipped without failing the read.
  writer.WriteIdent("FUTURE");
  writer.WriteInteger(5);
  TFilterConditions conditions;
  conditions.Append() = TFilterCriteria(0x40001);
  writer.WriteIdent("CRIT");
  writer.WriteCollection(conditions);
  writer.WriteIdent("CAND");
  writer.WriteBoolean(true);
  writer.WriteListEnd();
  const std::string bytes = writer.Take();
  TFilter filter;
  TQSReader reader(bytes);
  filter.Read(reader);
  EXPECT_TRUE(filter.State()->Sources.empty());
  EXPECT_TRUE(filter.State()->And);
  ASSERT_EQ(filter.State()->Conditions.Count(), 1u);
  EXPECT_EQ(filter.State()->Conditions.At(0).T, 0x40001);

  // A value of the wrong kind under a known name is refused. Read throws EReadError carrying
  // kInvalidPropertyValue, and the same filter object is reused for each name.
  for (const char* name : {"SCOPE", "CONDITIONS", "CRIT"}) {
    TQSWriter bad;
    bad.WriteListBegin();
    bad.WriteIdent(name);
    bad.WriteInteger(1);
    bad.WriteListEnd();
    const std::string badBytes = bad.Take();
    TQSReader badReader(badBytes);
    try {
      filter.Read(badReader);
      // This line is reached only when Read did not throw.
      ADD_FAILURE() << name << " accepted an integer";
    } catch (const EReadError& error) {
      EXPECT_STREQ(error.what(), kInvalidPropertyValue) << name;
    }
  }
}

} // namespace
} // namespace qs
