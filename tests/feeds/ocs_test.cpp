// Tests of the directory readers: OPML outline lists, OCS directories and service lists read
// into TOCS, documents of other kinds, repaired and unusable bytes.
#include "feeds/ocs.h"

#include "foundation/base/exception.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qs {
namespace {

// The one-format entries of a directory as (title, feed address) pairs.
struct TEntry {
  // TEntry keeps just the title and feed address, so a whole directory can be compared in one
  // EXPECT_EQ.
  std::string Title;
  std::string FeedUrl;
  // The defaulted comparison lets vectors of entries be compared element by element.
  bool operator==(const TEntry&) const = default;
};

// Entries pairs each channel's title with the About of its first format; a channel with any other
// number of formats is flagged.
std::vector<TEntry> Entries(const TOCS& directory) {
  std::vector<TEntry> entries;
  for (const auto& channel : directory.Channels) {
    EXPECT_EQ(channel->Formats.size(), 1u) << channel->Title;
    entries.push_back({channel->Title, channel->Formats.front()->About});
  }
  return entries;
}

// GoogleTest finds PrintTo through argument-dependent lookup and uses it to print entries readably
// in failure messages.
void PrintTo(const TEntry& entry, std::ostream* out) {
  *out << "{" << entry.Title << ", " << entry.FeedUrl << "}";
}

// Nested OPML groups are flattened into one list of feed outlines in document order.
TEST(DirectoryTest, OpmlGroupsGiveAFlatListOfFeedOutlines) {
  TOCS directory;
  ASSERT_TRUE(directory.LoadDirectory(test::ReadFixture("directory/opml_nested_groups.opml")));
  EXPECT_EQ(directory.Title, "Tech & Science");
  EXPECT_EQ(directory.Creator, "Ada");
  EXPECT_EQ(directory.FixupCount, 0);
  // Names in any case; of "title"/"text" and "xmlUrl"/"link" the later attribute wins; groups,
  // an "RSS" type without address and an address in another namespace give no entry.
  const std::vector<TEntry> expected = {
      {"First", "http://a.example/rss"},        {"Second", "http://b.example/later"},
      {"Later title", "http://c.example/atom"}, {"No address", ""},
      {"Fourth", "http://d.example/feed"},
  };
  EXPECT_EQ(Entries(directory), expected);

  const TOCSChannel& first = *directory.Channels.front();
  EXPECT_EQ(first.Description, "Alpha");
  EXPECT_EQ(first.About, "http://a.example/");
  // A freshly loaded channel is shown and its format is not selected.
  EXPECT_TRUE(first.Shown);
  const TOCSChannelFormat& format = *first.Formats.front();
  EXPECT_EQ(format.Format, "rss");
  EXPECT_FALSE(format.Selected);
  // Each format keeps a reference back to the channel that owns it.
  EXPECT_EQ(&format.Channel(), &first);
}

// An OCS directory gives channels with several formats each, and each format has its own language,
// format and update schedule.
TEST(DirectoryTest, OcsDirectoryWithChannelsAndFormats) {
  TOCS directory;
  ASSERT_TRUE(directory.LoadDirectory(test::ReadFixture("directory/ocs_directory.rdf")));
  EXPECT_EQ(directory.About, "http://dir.example/");
  EXPECT_EQ(directory.Title, "Example Directory");
  EXPECT_EQ(directory.Creator, "Dir Keeper");
  EXPECT_EQ(directory.Description, "Feeds worth reading");
  ASSERT_EQ(directory.Channels.size(), 2u);

  const TOCSChannel& news = *directory.Channels[0];
  EXPECT_EQ(news.About, "http://news.example/");
  EXPECT_EQ(news.Title, "News"); // an older Dublin Core namespace
  EXPECT_EQ(news.Creator, "Newsroom");
  EXPECT_EQ(news.Subject, "World");
  EXPECT_EQ(news.Description, "Daily news");
  EXPECT_EQ(news.Image, "http://news.example/logo.png");
  ASSERT_EQ(news.Formats.size(), 2u);
  const TOCSChannelFormat& rss091 = *news.Formats[0];
  EXPECT_EQ(rss091.About, "http://news.example/rss091.xml"); // from rdf:about
  EXPECT_EQ(rss091.Language, "en");
  EXPECT_EQ(rss091.Format, "http://my.netscape.com/publish/formats/rss-0.91.dtd");
  EXPECT_EQ(rss091.UpdatePeriod, "hourly");
  EXPECT_EQ(rss091.UpdateFrequency, "2");
  EXPECT_EQ(rss091.UpdateBase, "2000-01-01T12:00+00:00");
  EXPECT_EQ(&rss091.Channel(), &news);
  const TOCSChannelFormat& rss10 = *news.Formats[1];
  EXPECT_EQ(rss10.About, "http://news.example/index.rdf");
  EXPECT_EQ(rss10.Language, "de"); // Dublin Core language
  EXPECT_EQ(rss10.Format, "http://purl.org/rss/1.0/");

  const TOCSChannel& blog = *directory.Channels[1];
  EXPECT_EQ(blog.Title, "Blog"); // the title without namespace is not read
  ASSERT_EQ(blog.Formats.size(), 1u);
  EXPECT_EQ(blog.Formats[0]->About, "http://blog.example/feed");
}

// A service list gives one format per service, even when the service has no address, in which case
// About is "".
TEST(DirectoryTest, ServiceListGivesEachServiceOneFormat) {
  TOCS directory;
  ASSERT_TRUE(
      directory.LoadDirectory(test::ReadFixture("directory/servicelist_service_without_url.xml")));
  EXPECT_EQ(directory.About, "http://services.example/docs");
  ASSERT_EQ(directory.Channels.size(), 2u);
  const TOCSChannel& weather = *directory.Channels[0];
  EXPECT_EQ(weather.Title, "Weather");
  EXPECT_EQ(weather.Description, "Forecasts");
  EXPECT_EQ(weather.Creator, "Met Office");
  EXPECT_EQ(weather.About, "http://weather.example/");
  ASSERT_EQ(weather.Formats.size(), 1u);
  EXPECT_EQ(weather.Formats[0]->About, "http://weather.example/rss");
  EXPECT_EQ(weather.Formats[0]->Format, "RSS 2.0");

  const TOCSChannel& gone = *directory.Channels[1];
  EXPECT_EQ(gone.Title, "Gone");
  ASSERT_EQ(gone.Formats.size(), 1u);
  EXPECT_EQ(gone.Formats[0]->About, "");
}

// The document element alone decides whether LoadDirectory accepts a document: feeds, HTML-free
// non-directories and OPML in a namespace are refused, while OPML in any case, an RDF document and
// a service list are read.
TEST(DirectoryTest, DocumentElementChoosesTheReader) {
  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    size_t channels;
  };
  const Case cases[] = {
      {"empty text", "", false, 0},
      {"rss feed", "<rss version=\"2.0\"><channel><title>t</title></channel></rss>", false, 0},
      {"atom feed", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>", false,
       0},
      {"opml in a namespace", "<opml xmlns=\"urn:x\"><body><outline xmlUrl=\"u\"/></body></opml>",
       false, 0},
      {"upper-case opml", "<OPML><BODY><OUTLINE xmlUrl=\"u\"/></BODY></OPML>", true, 1},
      {"opml without body", "<opml version=\"2.0\"><head/></opml>", true, 0},
      {"rdf feed read as an ocs directory",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://purl.org/rss/1.0/\"><channel/><item/></rdf:RDF>",
       true, 0},
      {"lower-case service list", "<servicelist><services><service/></services></servicelist>",
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOCS directory;
    // Refusal is a false return, not an exception, for every row here, including empty text.
    EXPECT_EQ(directory.LoadDirectory(c.text), c.accepted);
    EXPECT_EQ(directory.Channels.size(), c.channels);
  }
}

// A second load clears the earlier directory even when the new document is refused.
TEST(DirectoryTest, ReloadingForgetsThePreviousDirectory) {
  TOCS directory;
  ASSERT_TRUE(directory.LoadDirectory(test::ReadFixture("directory/ocs_directory.rdf")));
  EXPECT_FALSE(directory.LoadDirectory("<rss><channel/></rss>"));
  EXPECT_TRUE(directory.Channels.empty());
  EXPECT_EQ(directory.Title, "");
  EXPECT_EQ(directory.About, "");
}

// Two repairs are expected: the title and the address each hold a bare ampersand, while Q&amp;A is
// already well formed.
TEST(DirectoryTest, BrokenXmlIsRepairedAndCounted) {
  TOCS directory;
  ASSERT_TRUE(directory.LoadDirectory(
      "<opml><head><title>AT&T news</title></head>"
      "<body><outline text=\"Q&amp;A\" xmlUrl=\"http://x.example/?a=1&b=2\"/></body></opml>"));
  EXPECT_EQ(directory.FixupCount, 2);
  EXPECT_EQ(directory.Title, "AT&T news");
  ASSERT_EQ(directory.Channels.size(), 1u);
  EXPECT_EQ(directory.Channels[0]->Title, "Q&A");
  EXPECT_EQ(directory.Channels[0]->Formats[0]->About, "http://x.example/?a=1&b=2");
}

// An HTML page makes LoadDirectory throw instead of returning false, and it leaves no channels
// behind.
TEST(DirectoryTest, AnHtmlPageRaisesTheLoadersMessage) {
  TOCS directory;
  try {
    directory.LoadDirectory("<html><head><title>Directory</title></head><body><p>x<br></body>");
    // Reached only if no exception was thrown; FAIL records the failure and returns.
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "This is HTML document, not a XML document.");
  }
  EXPECT_TRUE(directory.Channels.empty());
}

} // namespace
} // namespace qs
