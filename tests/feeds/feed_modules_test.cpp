// Tests of the item modules: Dublin Core, content, annotation, comment interface, podcast,
// torrent, XHTML body and embedded blog comments.
#include "feeds/feed_modules.h"

#include "tests/feeds/feed_test_support.h"

namespace qs {
namespace {

using test::Iso;
using test::ItemsOf;
using test::ParseFixtureFeed;

// Fixed clock at kNow, so replies without a date get a known Created.
class FeedModulesTest : public test::TFeedTest {};

// The fixture's first item uses several modules at once. ItemsOf lists embedded comments as items
// of their own, which gives five items from three entries.
TEST_F(FeedModulesTest, ModulesFillTheirFields) {
  const auto items = ItemsOf(ParseFixtureFeed("rss2_modules.xml"));
  ASSERT_EQ(items.size(), 5u) << "three entries and two embedded comments";
  const TNewsItem& item = *items[0];
  EXPECT_EQ(item.Description, "<p>encoded</p>") << "encoded after description wins";
  EXPECT_EQ(item.Author, "Jane");
  ASSERT_EQ(item.Categories.size(), 1u);
  EXPECT_EQ(item.Categories[0].Name, "Topic");
  EXPECT_EQ(item.Categories[0].Url, "");
  EXPECT_EQ(item.Copyright, "CC");
  EXPECT_EQ(item.Created, Iso("2004-02-03T04:05:06Z"));
  EXPECT_EQ(item.References, "http://example.org/parent");
  EXPECT_EQ(item.CommentApiUrl, "http://example.org/comment/1");
  // The comment feed element is found whatever the case of its name.
  EXPECT_EQ(item.CommentFeedUrl, "http://example.org/comments/1.rss") << "name in any case";
  // Podcast and torrent enclosures both end up in Attachments, in document order.
  ASSERT_EQ(item.Attachments.size(), 2u);
  EXPECT_EQ(item.Attachments[0].Url, "http://example.org/p.mp3");
  EXPECT_EQ(item.Attachments[0].MimeType, "audio/mpeg");
  EXPECT_EQ(item.Attachments[0].Size, -1);
  EXPECT_EQ(item.Attachments[1].Url, "http://example.org/f.torrent");
  EXPECT_EQ(item.Attachments[1].MimeType, "application/x-bittorrent");
  EXPECT_EQ(item.Attachments[1].Size, -1);
}

// Of description, content:encoded and an XHTML body, the one that comes last in the item sets
// Description.
TEST_F(FeedModulesTest, LaterDescriptionReplacesEarlier) {
  const auto items = ItemsOf(ParseFixtureFeed("rss2_modules.xml"));
  ASSERT_GE(items.size(), 2u);
  // encoded, description, then the XHTML body: the body is what lies between its tags.
  EXPECT_EQ(items[1]->Description, "<xhtml:p>body text</xhtml:p>");

  // The same two elements in the opposite order give the opposite result, so order alone decides.
  const auto reversed = ItemsOf(ParseFeedDocument(
      "<rss xmlns:content='http://purl.org/rss/1.0/modules/content/'><channel><item>"
      "<content:encoded>encoded</content:encoded><description>described</description>"
      "</item></channel></rss>",
      ""));
  EXPECT_EQ(reversed[0]->Description, "described");
}

// An XHTML body gives only its inner content, while an XHTML div is kept whole, with its namespace
// declaration written out.
TEST_F(FeedModulesTest, XhtmlElements) {
  const auto items = ItemsOf(ParseFeedDocument(
      "<rss><channel>"
      "<item><body xmlns='http://www.w3.org/1999/xhtml'><p>One</p> two</body></item>"
      "<item><div xmlns='http://www.w3.org/1999/xhtml'><p>Three</p></div></item>"
      "</channel></rss>",
      ""));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Description, "<p>One</p> two");
  EXPECT_EQ(items[1]->Description,
            "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Three</p></div>");
}

// Embedded comments become child items of their entry, take its MessageId as References, and carry
// only the loaded flag.
TEST_F(FeedModulesTest, EmbeddedCommentsBecomeRepliesOfTheirEntry) {
  const TParsedFeed feed = ParseFixtureFeed("rss2_modules.xml"); // holds the reply links
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 5u);
  const TNewsItem& entry = *items[2];
  EXPECT_EQ(entry.MessageId, "post-3");

  const TNewsItem& bob = *items[3];
  EXPECT_EQ(bob.Parent(), &entry);
  EXPECT_EQ(bob.References, "post-3");
  EXPECT_EQ(bob.Author, "\"Bob\" <bob@example.org>");
  EXPECT_EQ(bob.Url, "http://bob.example/");
  EXPECT_EQ(bob.Created, Iso("2003-06-10T09:41:01Z"));
  EXPECT_EQ(bob.Description, "Nice post");
  EXPECT_EQ(bob.Flags(), news_flag::kLoaded);

  const TNewsItem& anon = *items[4];
  EXPECT_EQ(anon.Parent(), &entry);
  EXPECT_EQ(anon.Author, "Anon");
  // A comment with no date gets the model clock's time.
  EXPECT_EQ(anon.Created, kNow);
}

// Comment elements written with a prefix are not read, so the item gains no replies.
TEST_F(FeedModulesTest, PrefixedCommentElementsAreNotRecognised) {
  const auto items = ItemsOf(ParseFeedDocument(
      "<rss xmlns:bc='http://purl.org/net/rssmodules/blogcomments/'><channel><item>"
      "<bc:comments><bc:comment><bc:name>x</bc:name></bc:comment></bc:comments>"
      "</item></channel></rss>",
      ""));
  EXPECT_EQ(items.size(), 1u);
}

} // namespace
} // namespace qs
