// Tests of Atom 0.3 and 1.0: channel and entry fields, text and content constructs,
// xml:base and relative links.
#include "feeds/atom_parser.h"

#include "tests/feeds/feed_test_support.h"

namespace qs {
namespace {

using test::Iso;
using test::ItemsOf;
using test::ParseFixtureFeed;

// Deriving from TFeedTest puts the model clock at kNow for each test, so any receipt time the
// parser records is a known value.
class AtomParserTest : public test::TFeedTest {};

// FirstChild is the root's first child element of a one-off document.
struct TElement {
  // Doc is declared before Node, so it is built first and destroyed last.
  TXmlDocument Doc;
  TXmlNode Node;
  explicit TElement(const std::string& xml) {
    // A load failure is recorded but construction goes on, so the case's later comparison fails as
    // well and carries the same scoped trace.
    EXPECT_TRUE(Doc.Load(xml));
    // Node is the outer element of the snippet, such as <t> or <a>, and is what the helpers under
    // test receive.
    Node = Doc.DocumentElement();
  }
};

// Reads a full Atom 1.0 fixture and checks the channel fields, then two entries: one with every
// field and one with a single date, a summary and no base of its own.
TEST_F(AtomParserTest, Atom10ChannelAndEntries) {
  // The second argument is the address the document was fetched from; relative links resolve
  // against it.
  const TParsedFeed feed = ParseFixtureFeed("atom10_entry.xml", "http://example.com/feeds/atom");
  EXPECT_EQ(feed.Format, TFeedFormat::Atom10);
  const TNewsFeedSite& channel = *feed.Channel;
  // A text construct becomes HTML, so a parsed "<" comes back escaped rather than as markup.
  EXPECT_EQ(channel.Title, "a &lt; b");
  EXPECT_EQ(channel.Description, "<i>sub</i>");
  EXPECT_EQ(channel.Link, "http://example.com/blog/index.html");
  EXPECT_EQ(channel.Language, "en-US");
  EXPECT_EQ(channel.Published, "2005-07-31T12:29:29Z");
  // Author and editor values use the person format tested in PersonConstruct: a quoted name, then
  // the e-mail in angle brackets.
  EXPECT_EQ(channel.ManagingEditor, "\"Mark\" <mark@example.com>");
  EXPECT_EQ(channel.ChannelGenerator, "Gen");
  EXPECT_EQ(channel.Copyright, "&copy; 2005");
  // The logo is an address, not HTML; the image takes the channel's link, title, subtitle.
  EXPECT_EQ(channel.ImageUrl, "http://example.com/blog/images/logo.png?a=1&b=2");
  // The image fields have no elements of their own here; they repeat the channel's link, title and
  // description.
  EXPECT_EQ(channel.ImageLink, channel.Link);
  EXPECT_EQ(channel.ImageTitle, channel.Title);
  EXPECT_EQ(channel.ImageDesc, channel.Description);

  // ItemsOf gives the items in document order, so index 0 is the first entry of the fixture.
  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 2u);
  const TNewsItem& entry = *items[0];
  EXPECT_EQ(entry.Title, "<b>Bold</b>");
  EXPECT_EQ(entry.Url, "http://example.com/blog/2005/entry1.html");
  EXPECT_EQ(entry.CommentFeedUrl, "http://example.com/blog/2005/entry1/comments.atom");
  ASSERT_EQ(entry.Attachments.size(), 1u);
  EXPECT_EQ(entry.Attachments[0].Url, "http://example.com/blog/2005/a.mp3");
  EXPECT_EQ(entry.Attachments[0].MimeType, "audio/mpeg");
  // The length is read as a number, not kept as text.
  EXPECT_EQ(entry.Attachments[0].Size, 1337);
  EXPECT_EQ(entry.MessageId, "tag:example.com,2005:1");
  // Dates compare as parsed TDateTime values, so the expected text goes through the same ISO 8601
  // reader, offset included.
  EXPECT_EQ(entry.Created, Iso("2003-12-13T08:29:29-04:00"));
  EXPECT_EQ(entry.Modified, Iso("2005-07-31T12:29:29Z"));
  ASSERT_EQ(entry.Categories.size(), 1u);
  EXPECT_EQ(entry.Categories[0].Name, "news");
  EXPECT_EQ(entry.Categories[0].Url, "http://example.com/cats");
  EXPECT_EQ(entry.Categories[0].Data, "News");
  EXPECT_EQ(entry.References, "tag:example.com,2005:0");
  EXPECT_EQ(entry.Description, "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>Hi</p></div>")
      << "content wins over a later summary";
  // This entry's BaseUrl differs from the feed-level base that the second entry reports, so an
  // entry's own base is recorded per item.
  EXPECT_EQ(entry.BaseUrl, "http://example.com/blog/2005/content/");

  const TNewsItem& second = *items[1];
  EXPECT_EQ(second.Description, "x &lt; y") << "summary only";
  // With only one date present, Created and Modified both take it, as the next check confirms.
  EXPECT_EQ(second.Created, Iso("2005-08-01T00:00:00Z"));
  EXPECT_EQ(second.Created, second.Modified);
  EXPECT_EQ(second.BaseUrl, "http://example.com/blog/") << "xml:base of the feed";
}

// Table test of Atom10Text(node, content). The flag says whether the element is a content element;
// media types in type are honoured only then, and elsewhere such a type yields "".
TEST_F(AtomParserTest, Atom10TextConstructs) {
  struct Case {
    const char* name;
    std::string xml;
    bool content;
    std::string expected;
  };
  const Case cases[] = {
      {"text by default", "<t>a &lt; b\nc</t>", false, "a &lt; b<br/>\r\nc"},
      {"html unchanged", "<t type=' HTML '>&lt;b&gt;x&lt;/b&gt;</t>", false, "<b>x</b>"},
      {"xhtml div", "<t type='xhtml'><div>d</div></t>", false, "<div>d</div>"},
      {"xhtml without div", "<t type='xhtml'>plain</t>", false, "plain"},
      {"media type outside content", "<t type='text/plain'>x</t>", false, ""},
      {"text media type", "<t type='text/plain'>a &amp; b</t>", true, "a &amp; b"},
      {"XML media type", "<t type='image/svg+xml'><svg>s</svg></t>", true, "<svg>s</svg>"},
      {"XML media type with slash", "<t type='application/xml'><r/></t>", true, "<r/>"},
      {"other media type is Base64", "<t type='image/png'>iVBORw==</t>", true, "\xEF\xBF\xBDPNG"},
      {"invalid UTF-8 is made valid", "<t type='application/octet-stream'>/wBh</t>", true,
       "\xEF\xBF\xBD"
       "a"},
  };
  // SCOPED_TRACE tags each failure with the case name, so one failing row does not hide which one
  // it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh document, so no state carries over from the row before.
    TElement element(c.xml);
    EXPECT_EQ(Atom10Text(element.Node, c.content), c.expected);
  }
}

// Table test of Atom03Content. ns is the Atom 0.3 namespace, used to find the nested content
// elements of a multipart/alternative value.
TEST_F(AtomParserTest, Atom03ContentConstructs) {
  const std::string ns = "http://purl.org/atom/ns#";
  struct Case {
    const char* name;
    std::string xml;
    std::string expected;
  };
  // mode is compared without case. Escaped text with no type is escaped again as HTML, while
  // text/html passes through. base64 is decoded first and then follows the same type rule. A
  // missing mode means inline XML. An unknown mode gives "". For alternatives, each child is read
  // and the last one is kept.
  const Case cases[] = {
      {"escaped plain text becomes HTML", "<c mode='escaped'>a &lt; b</c>", "a &lt; b"},
      {"escaped HTML", "<c mode='Escaped' type='text/html'>&lt;b&gt;x&lt;/b&gt;</c>", "<b>x</b>"},
      {"base64 HTML", "<c mode='base64' type='text/html'>PGI+eDwvYj4=</c>", "<b>x</b>"},
      {"base64 plain text", "<c mode='base64'>YSA8IGI=</c>", "a &lt; b"},
      {"inline XML", "<c type='application/xhtml+xml'><p>x</p></c>", "<p>x</p>"},
      {"empty inline XML", "<c/>", ""},
      {"unknown mode", "<c mode='zip'>x</c>", ""},
      {"last alternative wins",
       "<c xmlns='http://purl.org/atom/ns#' type='multipart/alternative'>"
       "<content mode='escaped'>one</content><content mode='escaped'>two</content></c>",
       "two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TElement element(c.xml);
    // The same namespace is passed for every row; only the multipart row declares it and relies on
    // it.
    EXPECT_EQ(Atom03Content(element.Node, ns), c.expected);
  }
}

// Reads an Atom 0.3 fixture: channel fields plus two entries, one with inline XHTML content and
// one with HTML.
TEST_F(AtomParserTest, Atom03ChannelAndEntries) {
  const TParsedFeed feed = ParseFixtureFeed("atom03_entry.xml", "http://example.org/feed");
  EXPECT_EQ(feed.Format, TFeedFormat::Atom03);
  const TNewsFeedSite& channel = *feed.Channel;
  // The 0.3 title keeps its markup as HTML, unlike the escaped plain text in the 1.0 test.
  EXPECT_EQ(channel.Title, "Old <i>Atom</i>");
  EXPECT_EQ(channel.Link, "http://example.org/");
  EXPECT_EQ(channel.Description, "Plain tagline");
  EXPECT_EQ(channel.Published, "2004-01-01T00:00:00Z");
  EXPECT_EQ(channel.ManagingEditor, "Anne");
  EXPECT_EQ(channel.Language, "de");

  const auto items = ItemsOf(feed);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Title, "Tom &amp; Jerry");
  EXPECT_EQ(items[0]->Url, "http://example.org/e/1");
  EXPECT_EQ(items[0]->MessageId, "urn:1");
  // Created comes from a date element other than issued, and Modified repeats it.
  EXPECT_EQ(items[0]->Created, Iso("2004-01-02T10:00:00Z")) << "issued is ignored";
  EXPECT_EQ(items[0]->Modified, items[0]->Created);
  EXPECT_EQ(items[0]->Description,
            "<div xmlns=\"http://www.w3.org/1999/xhtml\">Rich <b>text</b></div>");
  // BaseUrl stays empty even though a fetched address was given, so it is not filled from that
  // address alone.
  EXPECT_EQ(items[0]->BaseUrl, "");
  EXPECT_EQ(items[1]->Description, "<p>Hi</p>");
}

// Three entries check link choice: a trimmed relative href, a relative xml:base on the entry, and
// links whose rel is neither missing nor exactly "alternate".
TEST_F(AtomParserTest, RelativeLinksResolveAgainstTheFetchedAddress) {
  // The third entry's rel='Alternate' differs from "alternate" only by case, and it is still not
  // taken.
  const std::string xml = "<feed xmlns='http://www.w3.org/2005/Atom'>"
                          "<entry><link href=' x.html '/></entry>"
                          "<entry xml:base='sub/'><link href='x.html'/></entry>"
                          "<entry><link rel='self' href='no.html'/><link rel='Alternate' "
                          "href='no.html'/></entry></feed>";
  const auto items = ItemsOf(ParseFeedDocument(xml, "http://example.com/dir/"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Url, "http://example.com/dir/x.html");
  EXPECT_EQ(items[1]->Url, "http://example.com/dir/sub/x.html");
  EXPECT_EQ(items[2]->Url, "") << "rel values compare case-sensitively";
}

// The first document checks Atom 0.3 links given as element text. The second checks that Dublin
// Core terms dates are used when an entry has no Atom date of its own. Each fallback is counted in
// FixupCount.
TEST_F(AtomParserTest, LinksByTextAndTermsDatesAreTakenAndCounted) {
  const TParsedFeed old =
      ParseFeedDocument("<feed xmlns='http://purl.org/atom/ns#'>"
                        "<link rel='alternate'> http://a.example/ </link>"
                        "<entry><link>x/1</link><id>1</id></entry>"
                        "<entry><link href='x/2'>x/wrong</link><id>2</id></entry></feed>",
                        "http://a.example/feed/");
  // The text of a link element is trimmed before use.
  EXPECT_EQ(old.Channel->Link, "http://a.example/");
  auto items = ItemsOf(old);
  ASSERT_EQ(items.size(), 2u);
  // The entry's text link resolves against the fetched address, not against the channel link read
  // just above.
  EXPECT_EQ(items[0]->Url, "http://a.example/feed/x/1");
  EXPECT_EQ(items[1]->Url, "http://a.example/feed/x/2") << "an href wins over the text";
  // Taking links from element text counts as repairs; this document is expected to need two.
  EXPECT_EQ(old.Channel->FixupCount, 2);

  const TParsedFeed modern = ParseFeedDocument(
      "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:dcterms='http://purl.org/dc/terms/'>"
      "<entry><dcterms:modified>2006-01-02T03:04:05Z</dcterms:modified></entry>"
      "<entry><updated>2007-01-01T00:00:00Z</updated>"
      "<dcterms:created>2006-01-01T00:00:00Z</dcterms:created></entry></feed>",
      "");
  items = ItemsOf(modern);
  ASSERT_EQ(items.size(), 2u);
  // dcterms:modified is used for an entry with no Atom date, and it fills Modified too.
  EXPECT_EQ(items[0]->Created, Iso("2006-01-02T03:04:05Z"));
  EXPECT_EQ(items[0]->Modified, items[0]->Created);
  EXPECT_EQ(items[1]->Created, Iso("2007-01-01T00:00:00Z")) << "the entry's own date wins";
  // Only the first entry needed the terms date, so a single repair is expected.
  EXPECT_EQ(modern.Channel->FixupCount, 1);
}

// Person construct: with name and email both present it gives "\"N\" <e@x>", with one of them just
// that one, and with neither "".
TEST_F(AtomParserTest, PersonConstruct) {
  struct Case {
    std::string xml;
    std::string expected;
  };
  const Case cases[] = {
      {"<a><name>N</name><email>e@x</email></a>", "\"N\" <e@x>"},
      {"<a><email>e@x</email></a>", "e@x"},
      {"<a><name>N</name></a>", "N"},
      {"<a/>", ""},
  };
  for (const Case& c : cases) {
    TElement element(c.xml);
    // The snippet is streamed into the failure message because this loop has no SCOPED_TRACE.
    EXPECT_EQ(PersonText(element.Node), c.expected) << c.xml;
  }
}

} // namespace
} // namespace qs
