// Tests of the newspaper: which news it takes (days, unread, quick filter, visibility), its
// limit over all channels, and its grouping under the channels in the order they are given.
#include "model/news_container.h"
#include "presentation/content.h"
#include "presentation/newspaper.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::MakeItem;

constexpr TDateTime kToday = 46000; // a day at 00:00

// Received makes an item with the given receive time; the id only needs to differ between items
// added to the same channel.
TNewsItemPtr Received(TDateTime when, std::string id = "n") {
  TNewsItemPtr item = MakeItem(std::move(id), "Title");
  item->Received = when;
  return item;
}

TEST(NewspaperTest, TakesTheDaysItsAgeSays) {
  TNewspaperRecord record;
  record.ReferenceDay = kToday;
  const struct {
    TDateTime Received;
    int Age;
    bool Taken;
  } cases[] = {
      {kToday + 0.5, 1, true}, {kToday, 1, true},        {kToday - 0.01, 1, false},
      {kToday - 0.5, 2, true}, {kToday - 1, 2, true},    {kToday - 1.01, 2, false},
      {kToday + 1, 1, false},  {kToday + 1.5, 5, false}, // received "tomorrow": a clock set back
      {1, 2147483647, true},
  };
  // With ReferenceDay at midnight, age 1 takes [kToday, kToday+1) and age 2 also takes the day
  // before, so kToday-1 is in and kToday-1.01 is out. Items at or after kToday+1 are never taken,
  // even with age 5. The largest int age still takes an item from day 1.
  for (const auto& c : cases) {
    record.AgeDays = c.Age;
    EXPECT_EQ(InNewspaper(*Received(c.Received), record), c.Taken)
        << c.Received - kToday << " days, age " << c.Age;
  }

  record.AgeDays = 1;
  TNewsItemPtr item = Received(kToday + 0.5);
  item->SetFlag(news_flag::kDeleted, true);
  // A deleted item is left out even though its day is taken.
  EXPECT_FALSE(InNewspaper(*item, record)) << "deleted";
  item = Received(kToday + 0.5);
  item->SetFlag(news_flag::kUnread, false);
  record.UnreadOnly = true;
  EXPECT_FALSE(InNewspaper(*item, record)) << "read, unread only";
  record.UnreadOnly = false;
  // A quick filter that rejects everything drops an item that days and the unread flag would take.
  const test::TFunctionFilter none([](const TNewsItem&) { return false; });
  record.QuickFilter = &none;
  EXPECT_FALSE(InNewspaper(*item, record)) << "quick filter";
}

TEST(NewspaperTest, GroupKeepsTheNewestOfAllChannelsUnderTheirChannels) {
  TNewsContainer first;
  first.Name = "First";
  TNewsContainer second;
  second.Name = "Second";
  // 150 items each, interleaved in time: the 200 newest are 100 of each.
  for (int i = 0; i < 150; ++i) {
    // First gets even thousandths of a day and second odd ones. The 200 newest of all 300 are
    // those at 0.100 and later, which is i from 50 to 149 in each channel: 100 each.
    first.News().Add(Received(kToday + 0.001 * (2 * i), "a" + std::to_string(i)));
    second.News().Add(Received(kToday + 0.001 * (2 * i + 1), "b" + std::to_string(i)));
  }
  TNewspaperRecord record;
  record.ReferenceDay = kToday;
  record.MaxNumber = 200;
  TContent content;
  // Second is passed first, and the channel elements follow the order given, not the channels'
  // names or times.
  BuildGroupNewspaper(content, {&second, &first}, record, nullptr);

  const TXmlNode root = content.Document().DocumentElement();
  EXPECT_EQ(root.Attribute("type"), "group");
  std::vector<std::string> channels;
  std::vector<int> counts;
  std::vector<std::string> firstItems;
  for (const TXmlNode& child : root.Children()) {
    if (child.LocalName() == "title") {
      EXPECT_EQ(child.Text(), "Newspaper");
    }
    if (child.LocalName() != "channel") {
      continue;
    }
    int count = 0;
    for (const TXmlNode& element : child.Children()) {
      if (element.LocalName() == "name") {
        channels.push_back(element.Text());
      }
      // count++ == 0 is true only for the first item, so one guid per channel is recorded.
      if (element.LocalName() == "item" && count++ == 0) {
        firstItems.push_back(element.Attribute("guid"));
      }
    }
    counts.push_back(count);
  }
  EXPECT_EQ(channels, (std::vector<std::string>{"Second", "First"})) << "the order given";
  EXPECT_EQ(counts, (std::vector<int>{100, 100}));
  // At(149) is the last item added and the newest of each channel, and it comes first in that
  // channel's element.
  EXPECT_EQ(firstItems, (std::vector<std::string>{second.News().At(149)->Guid.ToString(),
                                                  first.News().At(149)->Guid.ToString()}))
      << "newest first";
  EXPECT_EQ(content.Title, "Newspaper");

  // A channel with nothing selected writes no channel element.
  record.MaxNumber = 10;
  // The same content is built again. Counting 2 channel elements rather than 4 shows that the
  // earlier document is replaced, not appended to.
  BuildGroupNewspaper(content, {&first, &second}, record, nullptr);
  int channelCount = 0;
  for (const TXmlNode& child : content.Document().DocumentElement().Children()) {
    channelCount += child.LocalName() == "channel" ? 1 : 0;
  }
  EXPECT_EQ(channelCount, 2);
  record.AgeDays = 1;
  // Age 1 on a day five days back covers only kToday-5, and no item was received then, so no
  // channel element is written.
  record.ReferenceDay = kToday - 5;
  BuildGroupNewspaper(content, {&first, &second}, record, nullptr);
  channelCount = 0;
  for (const TXmlNode& child : content.Document().DocumentElement().Children()) {
    channelCount += child.LocalName() == "channel" ? 1 : 0;
  }
  EXPECT_EQ(channelCount, 0);
}

} // namespace
} // namespace qs
