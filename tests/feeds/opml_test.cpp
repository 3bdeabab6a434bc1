// Tests of OPML export and import: a nested folder written and read back, the exact text of
// a plain export, what import makes of unusual outlines, GUIDs other nodes already use, and
// the errors of unreadable and malformed files.
#include "feeds/opml.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/exception.h"
#include "foundation/text/feed_date.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/node_factory.h"
#include "model/site.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// Stand-ins for the newsgroup and web page channels of the higher layers: each keeps its
// address where the real kinds do, behind the registered accessors.
class TTestNewsgroup : public TSite {
public:
  // The ident matches the name registered with RegisterNodeClass and with the nntp kind below,
  // which is how import turns an outline of that type into this class.
  std::string ClassIdent() const override { return "NNTPSite"; }
  // The nntp kind's getter and setter read and write this field, so export writes it as nntpUrl
  // and import fills it from that attribute.
  std::string ChannelUrl;
};

class TTestWebPage : public TSite {
public:
  std::string ClassIdent() const override { return "HTTPSite"; }
};

class OpmlTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test, so every test sees the same registered node classes
  // and outline kinds.
  static void SetUpTestSuite() {
    RegisterFeedNodeClasses();
    RegisterNodeClass("NNTPSite", [] { return std::make_unique<TTestNewsgroup>(); });
    RegisterNodeClass("HTTPSite", [] { return std::make_unique<TTestWebPage>(); });
    // Each kind gives the outline type, the node class, the attribute holding the address, then
    // the getter and setter of that address.
    RegisterOpmlChannelKind(
        {"nntp", "NNTPSite", "nntpUrl",
         [](const TNodeItem& node) { return dynamic_cast<const TTestNewsgroup&>(node).ChannelUrl; },
         [](TNodeItem& node, const std::string& url) {
           dynamic_cast<TTestNewsgroup&>(node).ChannelUrl = url;
         }});
    RegisterOpmlChannelKind(
        {"web", "HTTPSite", "htmlUrl",
         [](const TNodeItem& node) { return dynamic_cast<const TSite&>(node).Url; },
         [](TNodeItem& node, const std::string& url) {
           dynamic_cast<TSite&>(node).Url = url;
         }});
    // A kind whose node class this program does not have.
    RegisterOpmlChannelKind({"gopher", "NoSuchClass", "gopherUrl", nullptr, nullptr});
  }

  // Roots() is used by the GUID tests below; the fixed clock makes add dates on imported nodes and
  // the dateCreated of exports predictable.
  void SetUp() override {
    BuildRoots();
    SetModelClock(&fClock);
  }
  // fClock is a member, so the model must not keep its address once the fixture is destroyed.
  void TearDown() override { SetModelClock(nullptr); }

  // Each folder gets a new GUID, so a full export has one to write and Describe compares it after
  // the round trip.
  static TFolder& AddFolder(TFolder& parent, const std::string& name) {
    auto folder = std::make_unique<TFolder>();
    folder->Name = name;
    folder->Guid = TGuid::NewGuid();
    return *parent.Children().Add(std::move(folder));
  }

  // Name is set apart from Title so the tests can tell which of the two an export writes.
  static TNewsFeedSite& AddFeed(TFolder& parent, const std::string& title, const std::string& url) {
    auto feed = std::make_unique<TNewsFeedSite>();
    feed->Name = "local name " + title;
    feed->Title = title;
    feed->Url = url;
    feed->Guid = TGuid::NewGuid();
    return *parent.Children().Add(std::move(feed));
  }

  TFixedClock fClock{44000.5};
  test::TempDir fTemp;
};

// One line per node, depth-first: indentation, class, name, title, addresses and GUID.
std::vector<std::string> Describe(const TFolder& folder, int depth = 0) {
  std::vector<std::string> lines;
  for (const auto& node : folder.Children()) {
    std::string line = std::string(depth * 2, ' ') + node->ClassIdent() + " \"" + node->Name + "\"";
    // The newsgroup address lives outside the TSite fields, so it is added on its own.
    if (const auto* newsgroup = dynamic_cast<const TTestNewsgroup*>(node.get()))
      line += " nntp=" + newsgroup->ChannelUrl;
    if (const auto* site = dynamic_cast<const TSite*>(node.get()))
      line += " title=" + site->Title + " desc=" + site->Description + " url=" + site->Url +
              " link=" + site->Link;
    line += " " + node->Guid.ToString();
    lines.push_back(line);
    if (const auto* child = dynamic_cast<const TFolder*>(node.get())) {
      const std::vector<std::string> inner = Describe(*child, depth + 1);
      lines.insert(lines.end(), inner.begin(), inner.end());
    }
  }
  return lines;
}

TEST_F(OpmlTest, FullExportOfANestedFolderImportsAsTheSameTree) {
  TFolder source;
  TFolder& news = AddFolder(source, "News & Views");
  TNewsFeedSite& feed = AddFeed(news, "Daily \"Wire\"", "http://wire.example/rss?a=1&b=2");
  feed.Name = feed.Title; // import names a feed channel after its title
  feed.Description = "Stories <b>bold</b>";
  feed.Link = "http://wire.example/";
  TFolder& inner = AddFolder(news, "Deeper");
  AddFeed(inner, "Caf\xC3\xA9 Kyiv \xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2", "http://kyiv.example/atom")
      .Name = "Caf\xC3\xA9 Kyiv \xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2";
  auto newsgroup = std::make_unique<TTestNewsgroup>();
  newsgroup->Name = newsgroup->Title = "comp.lang.c++";
  newsgroup->ChannelUrl = "news://news.example/comp.lang.c++";
  newsgroup->Guid = TGuid::NewGuid();
  inner.Children().Add(std::move(newsgroup));
  auto page = std::make_unique<TTestWebPage>();
  page->Name = page->Title = "Watched page";
  page->Url = "http://watched.example/page.html";
  page->Guid = TGuid::NewGuid();
  inner.Children().Add(std::move(page));
  AddFolder(source, "Empty");

  const auto file = fTemp.Path() / "tree.opml";
  ExportOpml(source, file, true);
  TFolder copy;
  // Mirror keeps the GUIDs written by the full export; none of them is in use elsewhere, so
  // Describe can compare them too.
  const TOpmlImportResult result = ImportOpml(copy, file, TOpmlImportMode::Mirror);

  EXPECT_EQ(Describe(copy), Describe(source));
  // Three folders ("News & Views", "Deeper", "Empty") and four channels (two feeds, the newsgroup
  // and the page).
  EXPECT_EQ(result.Folders, 3);
  EXPECT_EQ(result.Channels, 4);
  EXPECT_EQ(result.Skipped, 0);
  EXPECT_EQ(result.GuidsDropped, 0);
  EXPECT_EQ(copy.LastReadDate, fClock.Now()); // the file's dateCreated
  // Imported nodes take the model clock as their add date.
  EXPECT_EQ(copy.Children().At(0)->AddDate, fClock.Now());
}

// The plain export is compared as exact text, indentation and line breaks included.
TEST_F(OpmlTest, PlainExportLeavesOutGuidsNewsgroupsAndWebPages) {
  TFolder source;
  TFolder& unnamed = AddFolder(source, "");
  auto feed = std::make_unique<TNewsFeedSite>();
  feed->Name = "ignored, the title is written";
  feed->Title = "Feed";
  feed->Url = "http://feed.example/rss";
  unnamed.Children().Add(std::move(feed));
  auto bare = std::make_unique<TNewsFeedSite>(); // no texts at all
  unnamed.Children().Add(std::move(bare));
  auto newsgroup = std::make_unique<TTestNewsgroup>();
  newsgroup->Name = "group";
  unnamed.Children().Add(std::move(newsgroup));
  auto plainSite = std::make_unique<TSite>(); // a channel kind OPML does not describe
  plainSite->Name = "site";
  source.Children().Add(std::move(plainSite));

  // The unnamed folder becomes a bare outline; the feed writes its Title as text and its Url as
  // xmlUrl; the feed with no texts keeps only its type; the newsgroup, the plain site at the root
  // and every GUID are absent.
  const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                               "<opml version=\"1.0\">\n"
                               "  <head>\n"
                               "    <dateCreated>" +
                               FormatIso8601(fClock.Now()) +
                               "</dateCreated>\n"
                               "  </head>\n"
                               "  <body>\n"
                               "    <outline>\n"
                               "      <outline type=\"rss\" text=\"Feed\" "
                               "xmlUrl=\"http://feed.example/rss\"/>\n"
                               "      <outline type=\"rss\"/>\n"
                               "    </outline>\n"
                               "  </body>\n"
                               "</opml>\n";
  // WriteOpml with false is the plain export, returned as text instead of written to a file.
  EXPECT_EQ(WriteOpml(source, false), expected);
}

// An empty folder gives a self-closed body, while dateCreated still comes from the model clock.
TEST_F(OpmlTest, EmptyFolderGivesHeadAndEmptyBody) {
  TFolder empty;
  const auto file = fTemp.Path() / "empty.opml";
  ExportOpml(empty, file, true);
  const std::string text = test::TempDir::Read(file);
  EXPECT_NE(text.find("<dateCreated>" + FormatIso8601(fClock.Now()) + "</dateCreated>"),
            std::string::npos);
  EXPECT_NE(text.find("<body/>"), std::string::npos) << text;
}

TEST_F(OpmlTest, ImportReadsExactCaseOutlinesByFirstMatchingRule) {
  TFolder target;
  const TOpmlImportResult result =
      ImportOpml(target, test::FixturePath("directory/import_edge_cases.opml"));
  // Default-constructed, the GUID every imported node here is expected to carry.
  const TGuid none;
  const std::vector<std::string> expected = {
      // "text" before "title", "link" before "xmlUrl"; a malformed guid is ignored.
      "NewsFeedSite \"Text wins\" title=Text wins desc= url=http://a.example/link "
      "link= " +
          none.ToString(),
      // Nested under a channel: lands beside it.
      "NewsFeedSite \"Beside the channel\" title=Beside the channel desc= "
      "url=http://b.example/rss link= " +
          none.ToString(),
      // Type "RSS" is no feed type.
      "Folder \"Upper-case type makes a folder\" " + none.ToString(),
      "  NewsFeedSite \"Inside\" title=Inside desc= url= link= " + none.ToString(),
      // "Outline" is not read; a kind without node class is skipped, not its children.
      "NewsFeedSite \"Still imported\" title=Still imported desc= url=http://d.example/rss "
      "link= " +
          none.ToString(),
  };
  EXPECT_EQ(Describe(target), expected);
  // The one skip is the outline of the gopher kind, whose node class is not registered; its
  // children are still imported.
  EXPECT_EQ(result.Skipped, 1);
  // The fixture's dateCreated, with its +01:00 offset, becomes the target's LastReadDate.
  EXPECT_EQ(target.LastReadDate, FeedDateParse("2021-03-04T05:06:07+01:00", false));
}

TEST_F(OpmlTest, GuidsInUseAreDroppedUnlessImportingAMirror) {
  // One GUID belongs to a live feed, one to a folder moved to the deleted tree, one is unused, and
  // one is repeated within the file.
  TFolder& live = AddFolder(Roots().Channels(), "Live");
  const TGuid liveGuid = AddFeed(live, "Live feed", "http://live.example/").Guid;
  TFolder& deleted = AddFolder(Roots().Channels(), "Deleted");
  const TGuid deletedGuid = deleted.Guid;
  Roots().MoveToDeleted(deleted);
  const TGuid freeGuid = TGuid::NewGuid();
  const TGuid repeatedGuid = TGuid::NewGuid();
  const std::string opml = "<opml><body>"
                           "<outline text=\"uses a live guid\" xmlUrl=\"a\" guid=\"" +
                           liveGuid.ToString() +
                           "\"/>"
                           "<outline text=\"uses a deleted guid\" guid=\"" +
                           deletedGuid.ToString() +
                           "\"/>"
                           "<outline text=\"free\" xmlUrl=\"b\" guid=\"" +
                           freeGuid.ToString() +
                           "\"/>"
                           "<outline text=\"repeated\" xmlUrl=\"c\" guid=\"" +
                           repeatedGuid.ToString() +
                           "\"/>"
                           "<outline text=\"repeated again\" xmlUrl=\"d\" guid=\"" +
                           repeatedGuid.ToString() +
                           "\"/>"
                           "</body></opml>";

  struct Case {
    TOpmlImportMode mode;
    std::vector<TGuid> guids;
    int dropped;
  };
  // Subscribe drops every GUID already in use, live or deleted, plus the second use of the
  // repeated one: 3. Mirror keeps the live and deleted ones and drops only the repeat: 1.
  const Case cases[] = {
      {TOpmlImportMode::Subscribe, {TGuid(), TGuid(), freeGuid, repeatedGuid, TGuid()}, 3},
      {TOpmlImportMode::Mirror, {liveGuid, deletedGuid, freeGuid, repeatedGuid, TGuid()}, 1},
  };
  for (const Case& c : cases) {
    // The mode is traced as its number, since the enum has no printer here.
    SCOPED_TRACE(static_cast<int>(c.mode));
    TFolder target;
    const TOpmlImportResult result = ImportOpmlText(target, opml, "guids.opml", c.mode);
    std::vector<TGuid> guids;
    for (const auto& node : target.Children())
      guids.push_back(node->Guid);
    EXPECT_EQ(guids, c.guids);
    EXPECT_EQ(result.GuidsDropped, c.dropped);
  }
}

TEST_F(OpmlTest, ImportAvoidsTheGuidsOfTheTargetsOwnTree) {
  // The Import command fills a new folder before it joins the channel tree.
  TFolder target;
  const TGuid sibling = AddFeed(target, "Sibling", "http://s.example/").Guid;
  const std::string opml =
      "<opml><body><outline text=\"b\" guid=\"" + sibling.ToString() + "\"/></body></opml>";
  // The outline reuses the sibling's GUID inside the target itself, so that GUID counts as in use.
  EXPECT_EQ(ImportOpmlText(target, opml, "x.opml").GuidsDropped, 1);
  ASSERT_EQ(target.Children().Count(), 2u);
  // The imported node is appended after the sibling and carries a null GUID.
  EXPECT_TRUE(target.Children().At(1)->Guid.IsNull());
}

TEST_F(OpmlTest, MalformedFileRaisesTheLoadMessageAndCreatesNothing) {
  // The outline is never closed, so the parser meets </body> on the third line of the text.
  const auto file = fTemp.Write("broken.opml", "<opml>\n<body><outline text=\"a\">\n</body>\n");
  TFolder target;
  try {
    ImportOpml(target, file);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    const std::string message = error.Message();
    // The message starts with the quoted path and a blank line, with CR LF line breaks throughout.
    const std::string start = "Error loading file: '" + file.string() + "'\r\n\r\n";
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
    EXPECT_NE(message.find("\r\nError at line: 3, col: "), std::string::npos) << message;
    EXPECT_NE(message.find("\r\nSource: </body>"), std::string::npos) << message;
  }
  // A file that fails to load adds no children and leaves LastReadDate at 0.
  EXPECT_EQ(target.Children().Count(), 0u);
  EXPECT_EQ(target.LastReadDate, 0);
}

TEST_F(OpmlTest, AnotherKindOfDocumentIsRefused) {
  // Names are matched exactly, so an upper-case root is no OPML file either.
  for (const char* text : {"<rss><channel/></rss>", "<OPML><body><outline/></body></OPML>"}) {
    TFolder target;
    try {
      // ImportOpmlText takes the text and a file name, which appears only in the message.
      ImportOpmlText(target, text, "subs.xml");
      FAIL() << "no exception for " << text;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "The file 'subs.xml' is not an OPML file.");
    }
    EXPECT_EQ(target.Children().Count(), 0u);
  }
}

TEST_F(OpmlTest, FileErrorsAreRaised) {
  TFolder target;
  // A missing file throws and adds nothing.
  EXPECT_THROW(ImportOpml(target, fTemp.Path() / "missing.opml"), Exception);
  EXPECT_EQ(target.Children().Count(), 0u);

  // A path below a plain file cannot be written.
  const auto unwritable = fTemp.Write("plain-file", "x") / "out.opml";
  EXPECT_THROW(ExportOpml(target, unwritable, false), Exception);
  // The plain file keeps its single byte after the failed export.
  EXPECT_EQ(test::TempDir::Read(fTemp.Path() / "plain-file"), "x");
}

TEST_F(OpmlTest, ExportReplacesAnExistingFile) {
  // The old file is longer than any export here, so an import that succeeds with one child shows
  // the new text replaced the file instead of being written over its start.
  const auto file = fTemp.Write("old.opml", std::string(10000, 'x'));
  TFolder source;
  AddFeed(source, "One", "http://one.example/");
  ExportOpml(source, file, false);
  TFolder copy;
  ImportOpml(copy, file);
  EXPECT_EQ(copy.Children().Count(), 1u);
}

TEST_F(OpmlTest, FindFolderFollowsNamesBelowTheRoot) {
  TFolder root;
  TFolder& news = AddFolder(root, "News");
  AddFeed(root, "Feed", "http://feed.example/"); // a channel is no step
  TFolder& tech = AddFolder(news, "Tech");
  struct Case {
    const char* path;
    TFolder* expected;
  };
  // The root is found by an empty path or a lone separator; names match case-sensitively,
  // backslashes work as separators, leading and trailing separators are ignored, a channel is no
  // step, and a step past the last folder gives null.
  const Case cases[] = {
      {"", &root},
      {"/", &root},
      {"News", &news},
      {"News/Tech", &tech},
      {"\\News\\Tech\\", &tech},
      {"news", nullptr},
      {"Feed", nullptr},
      {"News/Tech/x", nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindFolder(root, c.path), c.expected) << c.path;
}

} // namespace
} // namespace qs
