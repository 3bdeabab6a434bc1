// Tests of the RSS family: the same content in RSS 2.0 (plain and userland namespace) and
// RSS 1.0 gives the same items; channel properties and schedule hints; guid rules; dates.
#include "feeds/rss_parser.h"

#include "tests/feeds/feed_test_support.h"

namespace qs {
namespace {

using test::Iso;
using test::ItemsOf;
using test::ParseFixtureFeed;

// Shares the feed test fixture, which supplies kNow, the receipt time items are expected to carry.
class RssParserTest : public test::TFeedTest {};

TEST_F(RssParserTest, SameContentGivesSameItemsInEveryRssDialect) {
  // The three fixtures hold the same channel and two items; every check below runs for each under
  // SCOPED_TRACE.
  for (const char* fixture : {"rss2_plain.xml", "rss2_userland.xml", "rss10.rdf"}) {
    SCOPED_TRACE(fixture);
    const TParsedFeed feed = ParseFixtureFeed(fixture);
    EXPECT_EQ(feed.Channel->Title, "Caf\xC3\xA9 News");
    EXPECT_EQ(feed.Channel->Link, "http://example.org/");
    EXPECT_EQ(feed.Channel->Description, "News of the caf\xC3\xA9");
    EXPECT_EQ(feed.Channel->FixupCount, 0);

    const auto items = ItemsOf(feed);
    ASSERT_EQ(items.size(), 2u);
    const TNewsItem& first = *items[0];
    EXPECT_EQ(first.Title, "First & foremost");
    EXPECT_EQ(first.Url, "http://example.org/1");
    EXPECT_EQ(first.Description, "<p>Hello <b>world</b></p>");
    // The first item's guid becomes MessageId and is no permalink, so its Url comes from the
    // item's link.
    EXPECT_EQ(first.MessageId, "tag:example.org,2005:1");
    EXPECT_FALSE(first.IsPermalink);
    EXPECT_EQ(first.Created, Iso("2003-06-10T09:41:01Z"));
    // With no other date, Modified equals Created.
    EXPECT_EQ(first.Modified, first.Created);
    EXPECT_EQ(first.Received, kNow);
    EXPECT_EQ(first.LastSeen, kNow);
    // A parsed item carries only the loaded flag: not read, flagged or watched.
    EXPECT_EQ(first.Flags(), news_flag::kLoaded);
    ASSERT_EQ(first.Categories.size(), 1u);
    EXPECT_EQ(first.Categories[0].Name, "Drinks");

    const TNewsItem& second = *items[1];
    EXPECT_EQ(second.Title, "Second");
    EXPECT_EQ(second.Url, "http://example.org/2");
    // The second item's MessageId equals its address.
    EXPECT_EQ(second.MessageId, "http://example.org/2");
    EXPECT_EQ(second.Created, kNow) << "no date: the receipt time";
  }
}

TEST_F(RssParserTest, Rss2ItemKeepsEnclosureAndCategoryDomain) {
  const auto items = ItemsOf(ParseFixtureFeed("rss2_plain.xml"));
  ASSERT_EQ(items[0]->Attachments.size(), 1u);
  const TNewsAttachment& enclosure = items[0]->Attachments[0];
  EXPECT_EQ(enclosure.Url, "http://example.org/a.mp3");
  EXPECT_EQ(enclosure.MimeType, "audio/mpeg");
  // The enclosure's length attribute becomes Size.
  EXPECT_EQ(enclosure.Size, 1234);
  // The category's domain attribute becomes its Url.
  EXPECT_EQ(items[0]->Categories[0].Url, "http://example.org/cats");
  EXPECT_TRUE(items[1]->IsPermalink);
}

TEST_F(RssParserTest, NetscapeRdfIsRead) {
  const TParsedFeed feed = ParseFixtureFeed("rdf09_netscape.rdf");
  // The old Netscape RDF is reported as Rdf; its item has no guid, so MessageId stays empty.
  EXPECT_EQ(feed.Format, TFeedFormat::Rdf);
  EXPECT_EQ(feed.Channel->Title, "Old Netscape channel");
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Title, "An old story");
  EXPECT_EQ(items[0]->Url, "http://example.net/story");
  EXPECT_EQ(items[0]->MessageId, "");
}

TEST_F(RssParserTest, ChannelPropertiesAndScheduleHints) {
  const TParsedFeed feed = ParseFixtureFeed("rss2_channel_hints.xml");
  const TNewsFeedSite& channel = *feed.Channel;
  EXPECT_EQ(channel.Language, "en-gb");
  EXPECT_EQ(channel.Copyright, "(c) Someone");
  EXPECT_EQ(channel.ManagingEditor, "editor@example.org");
  EXPECT_EQ(channel.WebMaster, "web@example.org");
  EXPECT_EQ(channel.Published, "Sat, 07 Sep 2002 00:00:01 GMT");
  EXPECT_EQ(channel.Docs, "http://blogs.law.harvard.edu/tech/rss");
  EXPECT_EQ(channel.Category, "Tech");
  EXPECT_EQ(channel.ChannelGenerator, "Hand");
  EXPECT_EQ(channel.ImageUrl, "http://example.org/logo.png");
  EXPECT_EQ(channel.ImageTitle, "Logo");
  EXPECT_EQ(channel.ImageLink, "http://example.org/");
  EXPECT_EQ(channel.ImageDesc, "The logo");
  EXPECT_EQ(channel.Schedule.Ttl, 60);
  EXPECT_EQ(channel.Schedule.SkipDays, 1 | 64) << "Monday and Sunday";
  // Only two bits remain, 0 and 23.
  EXPECT_EQ(channel.Schedule.SkipHours, 1 | 1 << 23) << "hours 24 and x are ignored";
  // UserTtl is never set from the feed, only Ttl.
  EXPECT_EQ(channel.Schedule.UserTtl, 0);
  EXPECT_TRUE(ItemsOf(feed).empty());
}

TEST_F(RssParserTest, GuidPermalinkRules) {
  struct Case {
    const char* name;
    const char* item;
    std::string url;
    bool permalink;
  };
  // MessageId is always the guid text; Url comes from a permalink guid unless the item has a link,
  // and the link's surrounding spaces are trimmed.
  const Case cases[] = {
      {"permalink guid without link", "<guid>http://x/1</guid>", "http://x/1", true},
      {"isPermaLink false", "<guid isPermaLink='false'>http://x/1</guid>", "", false},
      {"attribute in any case", "<guid ISPERMALINK='FALSE'>http://x/1</guid>", "", false},
      {"value in any case", "<guid isPermaLink='True'>http://x/1</guid>", "http://x/1", true},
      {"link before guid wins", "<link>http://x/l</link><guid>http://x/1</guid>", "http://x/l",
       true},
      {"link after guid replaces it", "<guid>http://x/1</guid><link> http://x/l </link>",
       "http://x/l", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is wrapped in a bare RSS item, so only the item's own children differ.
    const std::string xml =
        std::string("<rss><channel><item>") + c.item + "</item></channel></rss>";
    const auto items = ItemsOf(ParseFeedDocument(xml, ""));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->Url, c.url);
    EXPECT_EQ(items[0]->IsPermalink, c.permalink);
    EXPECT_EQ(items[0]->MessageId, "http://x/1");
  }
}

TEST_F(RssParserTest, UserlandGuidHonoursIsPermaLink) {
  const auto items =
      ItemsOf(ParseFeedDocument("<rss xmlns='http://backend.userland.com/rss2'><channel><item>"
                                "<guid isPermaLink='false'>id-1</guid></item></channel></rss>",
                                ""));
  ASSERT_EQ(items.size(), 1u);
  // In the userland namespace too, isPermaLink false keeps the guid out of Url.
  EXPECT_FALSE(items[0]->IsPermalink);
  EXPECT_EQ(items[0]->Url, "");
}

TEST_F(RssParserTest, ItemValuesThatDoNotParse) {
  const auto items = ItemsOf(ParseFeedDocument(
      "<rss><channel><ttl>soon</ttl><item><pubDate>yesterday-ish</pubDate>"
      "<enclosure url='http://x/a' type='audio/mpeg' length='abc'/>"
      "<enclosure url='http://x/b' length=' 3000000000 '/></item></channel></rss>",
      ""));
  ASSERT_EQ(items.size(), 1u);
  // An unreadable pubDate falls back to the receipt time, as a missing one does.
  EXPECT_EQ(items[0]->Created, kNow);
  EXPECT_EQ(items[0]->Modified, kNow);
  ASSERT_EQ(items[0]->Attachments.size(), 2u);
  // A length that is not a number gives -1.
  EXPECT_EQ(items[0]->Attachments[0].Size, -1);
  // The trimmed length exceeds a 32-bit signed int and is still kept whole.
  EXPECT_EQ(items[0]->Attachments[1].Size, 3000000000);
}

TEST_F(RssParserTest, ForeignElementsAreSkipped) {
  // Channel children of another namespace and unknown root children are ignored; an item of
  // RSS 1.0 takes unprefixed children as its own.
  const TParsedFeed feed =
      ParseFeedDocument("<rss xmlns:x='urn:x'><channel><x:title>no</x:title><title>yes</title>"
                        "<x:item><title>not an item</title></x:item></channel><textinput/></rss>",
                        "");
  // Only the unprefixed title is taken; the x:title is skipped.
  EXPECT_EQ(feed.Channel->Title, "yes");
  // An item of another namespace inside the channel is not read as an item.
  EXPECT_TRUE(ItemsOf(feed).empty());
}

TEST_F(RssParserTest, MarkupInAnRss10DescriptionKeepsItsTags) {
  // The item's namespace is the default one: the markup written into the description is in
  // it too, and comes out without namespace declarations.
  const TParsedFeed feed =
      ParseFeedDocument("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'"
                        " xmlns='http://purl.org/rss/1.0/'><item><description>a <b>b</b> &amp; "
                        "<img src='i.png'/></description></item></rdf:RDF>",
                        "");
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 1u);
  // The single-quoted attribute is written back with double quotes, and &amp; stays escaped.
  EXPECT_EQ(items[0]->Description, "a <b>b</b> &amp; <img src=\"i.png\"/>");
  EXPECT_EQ(feed.Channel->FixupCount, 1);
}

} // namespace
} // namespace qs
