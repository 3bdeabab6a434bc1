// Tests of the parse entry: recognition of every format, redirects, the backslash list,
// repaired and unusable documents, and the channel's status after a failure.
#include "feeds/feed_document.h"

#include "foundation/base/exception.h"
#include "model/node_factory.h"
#include "tests/feeds/feed_test_support.h"
#include "tests/support/fixtures.h"

namespace qs {
namespace {

using test::ItemsOf;
using test::ParseFixtureFeed;

// Fixed clock at kNow for each test, as in the other feed test suites.
class FeedDocumentTest : public test::TFeedTest {};

// ParseError is the message a parse raises ("" when it succeeds).
std::string ParseError(std::string_view bytes) {
  try {
    // The parse result is dropped on purpose; only whether and how the call throws matters here.
    ParseFeedDocument(bytes, "http://example.org/feed");
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Each known root and namespace maps to one format with no repair. Root names match without case,
// and an rss root still gives Rss when it carries the RSS 1.0 namespace.
TEST_F(FeedDocumentTest, RecognisesEachRoot) {
  struct Case {
    std::string xml;
    TFeedFormat format;
  };
  const Case cases[] = {
      {"<rss/>", TFeedFormat::Rss},
      {"<RSS/>", TFeedFormat::Rss},
      {"<rss xmlns='http://purl.org/rss/1.0/'/>", TFeedFormat::Rss},
      {"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>", TFeedFormat::Rdf},
      {"<feed xmlns='http://purl.org/atom/ns#'/>", TFeedFormat::Atom03},
      {"<feed xmlns='http://example.com/newformat#'/>", TFeedFormat::Atom03},
      {"<Feed xmlns='http://www.w3.org/2005/Atom'/>", TFeedFormat::Atom10},
      {"<BackSlash/>", TFeedFormat::Backslash},
      {"<Redirect/>", TFeedFormat::Redirect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // An empty fetched address is enough, since only the root is checked.
    const TParsedFeed feed = ParseFeedDocument(c.xml, "");
    EXPECT_EQ(feed.Format, c.format);
    // Roots the parser claims directly need no repair, in contrast to the next test.
    EXPECT_EQ(feed.Channel->FixupCount, 0);
  }
}

// Roots that are recognised only by their name are given the closest format. A version attribute
// or a count of Atom 0.3 versus Atom 1.0 element names in the root's namespace decides between the
// two Atom formats.
TEST_F(FeedDocumentTest, UnclaimedFeedRootsAreReadAsTheNearestFormat) {
  struct Case {
    const char* name;
    std::string xml;
    TFeedFormat format;
  };
  const Case cases[] = {
      {"rss in an unknown namespace", "<rss xmlns='urn:elsewhere'/>", TFeedFormat::Rss},
      {"bare feed", "<feed/>", TFeedFormat::Atom10},
      {"feed of version 0.3 without namespace", "<feed version='0.3'/>", TFeedFormat::Atom03},
      {"early draft with Atom 0.3 names",
       "<feed xmlns='http://purl.org/atom/ns#draft-ietf-atompub-format-03'>"
       "<entry><issued>2004</issued><modified>2004</modified></entry></feed>",
       TFeedFormat::Atom03},
      {"draft with Atom 1.0 names outweighing the version",
       "<feed xmlns='http://purl.org/atom/ns#draft-ietf-atompub-format-09' version='0.9'>"
       "<subtitle/><entry><published/><updated/></entry></feed>",
       TFeedFormat::Atom10},
      {"names in another namespace do not count",
       "<feed xmlns='urn:x' xmlns:o='urn:o'><o:tagline/><o:modified/></feed>", TFeedFormat::Atom10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TParsedFeed feed = ParseFeedDocument(c.xml, "");
    EXPECT_EQ(feed.Format, c.format);
    EXPECT_EQ(feed.Channel->FixupCount, 1) << "reading an unclaimed root is a repair";
  }
}

// Roots that are not feed roots are refused. These include a redirect in some namespace, though a
// bare redirect root is accepted in the next test.
TEST_F(FeedDocumentTest, UnknownRootsAreRefused) {
  for (const char* xml : {"<opml/>", "<html><head/><body/></html>", "<channel/>",
                          "<redirect xmlns='urn:x'><newLocation>x</newLocation></redirect>"}) {
    SCOPED_TRACE(xml);
    TNewsFeedSite channel;
    // The channel overload fills the channel passed in; on failure its status text holds the same
    // message that the exception carries.
    EXPECT_THROW(ParseFeedDocument(channel, xml), Exception);
    EXPECT_EQ(channel.StatusText(), "Unknown format");
    EXPECT_EQ(ParseError(xml), "Unknown format");
  }
}

// A redirect document sets Redirected and replaces the channel's Url with the new address, and it
// yields no items.
TEST_F(FeedDocumentTest, RedirectGivesTheNewAddress) {
  const TParsedFeed moved = ParseFixtureFeed("redirect.xml", "http://example.org/old.xml");
  EXPECT_EQ(moved.Format, TFeedFormat::Redirect);
  EXPECT_TRUE(moved.Channel->Redirected);
  EXPECT_EQ(moved.Channel->Url, "http://example.org/new-feed.xml");
  EXPECT_TRUE(ItemsOf(moved).empty());

  // A lower-case redirect root is accepted too, and an empty newLocation leaves Url empty.
  const TParsedFeed gone = ParseFeedDocument("<redirect><newLocation/></redirect>", "http://x/");
  EXPECT_TRUE(gone.Channel->Redirected);
  EXPECT_EQ(gone.Channel->Url, "") << "an empty address: the feed is gone";
}

// Backslash stories map their fields onto items one for one.
TEST_F(FeedDocumentTest, BackslashStories) {
  const TParsedFeed feed = ParseFixtureFeed("backslash.xml");
  EXPECT_EQ(feed.Format, TFeedFormat::Backslash);
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 2u);
  const TNewsItem& story = *items[0];
  EXPECT_EQ(story.Title, "Story one");
  EXPECT_EQ(story.Url, "http://slash.example/1");
  EXPECT_EQ(story.Author, "writer");
  EXPECT_EQ(story.Department, "from-the-dept");
  EXPECT_EQ(story.Comments, "42");
  EXPECT_EQ(story.Section, "news");
  // With no fetched address, the relative image name stays as written.
  EXPECT_EQ(story.ImageUrl, "topic.gif");
  // With its time element ignored, a story's Created is the model clock's time, which is kNow
  // here.
  EXPECT_EQ(story.Created, kNow) << "the time element is ignored";
  EXPECT_EQ(items[1]->Title, "Story two");
}

// The fixture holds malformed XML that the loader repairs; six repairs are expected, and bare
// ampersands come through as literal "&".
TEST_F(FeedDocumentTest, BrokenFeedIsRepairedAndCounted) {
  const TParsedFeed feed = ParseFixtureFeed("rss2_broken_repairable.xml");
  EXPECT_EQ(feed.Channel->FixupCount, 6);
  EXPECT_EQ(feed.Channel->Title, "Broken &nbsp;feed");
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Title, "AT&T news & more");
  EXPECT_EQ(items[0]->Url, "http://x.example/?a=1&b=2");
  EXPECT_EQ(items[0]->Description, "a & b \xE2\x80\x93 c");
}

TEST_F(FeedDocumentTest, UnusableDocumentsSayWhy) {
  EXPECT_EQ(ParseError(test::ReadFixture("feeds/html_page.html")),
            "This is HTML document, not a XML document.");
  // rfind(prefix, 0) == 0 checks that the message starts with "Parsing error ", since the rest of
  // the message can vary.
  EXPECT_EQ(ParseError("<rss><channel></rss>").rfind("Parsing error ", 0), 0u);

  TNewsFeedSite channel;
  channel.FixupCount = 3;
  EXPECT_THROW(ParseFeedDocument(channel, "<rss>&nbsp;<a></rss>"), Exception);
  // A failed parse through the channel overload leaves the parsing error in the channel's status
  // text.
  EXPECT_EQ(channel.StatusText().rfind("Parsing error ", 0), 0u);
}

// An empty body is not an error: it returns None, resets the preset FixupCount to 0 and adds no
// items.
TEST_F(FeedDocumentTest, EmptyBodyParsesNothing) {
  TNewsFeedSite channel;
  channel.FixupCount = 3;
  EXPECT_EQ(ParseFeedDocument(channel, ""), TFeedFormat::None);
  EXPECT_EQ(channel.FixupCount, 0);
  EXPECT_EQ(channel.News().Count(), 0u);
}

TEST_F(FeedDocumentTest, FeedChannelIsKnownToTheNodeFactory) {
  // Registration has to run before CreateNode can build a channel by its class name.
  RegisterFeedNodeClasses();
  std::unique_ptr<TNodeItem> node = CreateNode("NewsFeedSite");
  ASSERT_NE(dynamic_cast<TNewsFeedSite*>(node.get()), nullptr);
  // The class name maps back to the same identifier, so a stored node can be recreated.
  EXPECT_EQ(node->ClassIdent(), "NewsFeedSite");
}

} // namespace
} // namespace qs
