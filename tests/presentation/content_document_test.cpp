// Tests of the content document: the channel element of a site and the item element of a
// news item with every field set (compared in canonical form with fixtures), the kinds a
// node and an item give, the texts of retention and schedule, and hostile item texts.
#include "foundation/xml/xml_text.h"
#include "model/clock.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "presentation/content.h"
#include "presentation/node_content.h"
#include "qs_version.h"
#include "tests/presentation/content_test_support.h"
#include "tests/support/fixed_zone.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::CanonicalXml;
using test::ReadFixture;

// ExpectedDocument is a fixture with the program's version put in for "{{version}}".
std::string ExpectedDocument(std::string_view fixture) {
  // ExpectedDocument replaces only the first "{{version}}". The 11 is that placeholder's length.
  // The version is "major.minor". The result is put in canonical form, like the built document, so
  // layout differences do not matter.
  std::string text = ReadFixture(fixture);
  const std::string version =
      std::to_string(QS_VERSION_MAJOR) + "." + std::to_string(QS_VERSION_MINOR);
  const size_t at = text.find("{{version}}");
  if (at != std::string::npos) {
    text.replace(at, 11, version);
  }
  return CanonicalXml(text);
}

// Every text passed to GuidOf in these tests is a well-formed braced guid, so value() always has a
// guid to return.
TGuid GuidOf(std::string_view text) {
  return TGuid::FromString(text).value();
}

class ContentDocumentTest : public test::FixedZoneTest {
protected:
  // The model clock is set after the fixed zone is in place. TearDown removes it before restoring
  // the zone, which is the reverse order.
  void SetUp() override {
    FixedZoneTest::SetUp();
    SetModelClock(&fClock);
  }
  void TearDown() override {
    SetModelClock(nullptr);
    FixedZoneTest::TearDown();
  }

  // The en_GB locale makes dates day/month/year, as the "29/02/2024 07:08:09" expected in
  // RetentionAndScheduleTexts shows.
  TContentEnvironment Environment() {
    TContentEnvironment environment;
    environment.Attachments = {&fDownloads, &fIcons};
    environment.ColorGroups = &fColorGroups;
    environment.Locale = "en_GB";
    return environment;
  }

  // FillSite gives a channel every field the channel element shows.
  static void FillSite(TSite& site) {
    site.Guid = GuidOf("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    site.Name = "Example feed";
    site.Title = "Example News";
    site.Url = "http://example.org/feed.xml";
    site.Link = "http://example.org/";
    site.Description = "All the news";
    site.Language = "en-gb";
    site.WebMaster = "web@example.org (Web Master)";
    site.ManagingEditor = "Ann Smith <ann@example.org>";
    site.Copyright = "(c) 2003 Example";
    site.Category = "Technology";
    site.ChannelGenerator = "Generator 1.0";
    site.Docs = "http://example.org/docs";
    site.Published = "Tue, 10 Jun 2003 09:41:01 GMT";
    site.ImageUrl = "http://example.org/logo.png";
    site.ImageTitle = "Logo";
    site.ImageLink = "http://example.org/";
    site.ImageDesc = "The logo";
    // DeleteBy 1 picks the "latest item(s)" form of retention (see RetentionAndScheduleTexts),
    // with StoreNumber giving the count.
    site.DeleteNews = true;
    site.DeleteBy = 1;
    site.StoreNumber = 20;
    site.Schedule.LastUpdated = EncodeDateTime({2024, 3, 3, 18, 5, 9, 0});
    // The two status texts differ, so the extended status is written. FolderAndPlainNodeChannels
    // shows that it is left out when the texts are equal.
    site.SetStatusText("Updated", "Updated: 3 new");
  }

  // Times shown in the documents are measured against this fixed clock (noon on 4 March 2024), not
  // the real one.
  TFixedClock fClock{EncodeDateTime({2024, 3, 4, 12, 0, 0, 0})};
  test::TFakeDownloads fDownloads;
  test::TFakeIcons fIcons;
  test::TFakeColorGroups fColorGroups;
};

TEST_F(ContentDocumentTest, SiteChannelHasEveryElement) {
  TFolder folder;
  folder.Schedule.Check = true;
  // Intervals are in days: 1 + 2/24 + 30/1440 is 1 day, 2 hours and 30 minutes. The value is set
  // on the parent folder.
  folder.Schedule.CheckInterval = 1 + 2.0 / 24 + 30.0 / 1440;
  TSite* site = folder.Children().Add(std::make_unique<TSite>());
  FillSite(*site);

  TContent content(Environment());
  // An empty sheet path means no transformation, so the content stays a Document.
  BuildContent(*site, content, {});

  EXPECT_EQ(content.Kind(), TContentKind::Document);
  EXPECT_EQ(content.Title, "Example News");
  EXPECT_EQ(CanonicalXml(content.Document().Xml()), ExpectedDocument("content/site_channel.xml"));
}

TEST_F(ContentDocumentTest, ItemWithEveryFieldSet) {
  TFolder folder;
  auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
  FillSite(*channel);
  // UseRtl is set on the channel after FillSite, so the item's element is built for a
  // right-to-left channel.
  channel->UseRtl = true;

  auto item = std::make_shared<TNewsItem>();
  item->Guid = GuidOf("{11111111-2222-3333-4444-555555555555}");
  item->MessageId = "http://example.org/2003/06/10/story";
  item->Url = "http://example.org/2003/06/10/story";
  item->References = "<a@example.org> <b@example.org>";
  item->BaseUrl = "http://example.org/2003/";
  // The Title expected below is "Rates rise & fall", with the tags removed and the entity decoded.
  item->Title = "Rates <b>rise</b> &amp; fall";
  item->Description = "<p>Body &amp; soul</p>";
  item->Author = "Bob Jones <bob@example.org>";
  item->To = "Ann Smith";
  item->Department = "money-talks";
  item->Copyright = "(c) Bob";
  item->Comments = "http://example.org/2003/06/10/story#comments";
  item->Created = EncodeDateTime({2003, 6, 10, 11, 41, 1, 0});
  item->Modified = EncodeDateTime({2003, 6, 11, 8, 0, 0, 0});
  item->Received = EncodeDateTime({2024, 3, 4, 9, 30, 0, 0});
  item->LastSeen = EncodeDateTime({2024, 3, 4, 11, 59, 0, 0});
  item->Categories = {{.Name = "Economy", .Url = "http://example.org/cat"}, {.Name = "Rates"}};
  item->ColorGroup = "Important";
  item->SetFlags(news_flag::kLoaded | news_flag::kFlagged | news_flag::kWatch |
                 news_flag::kAttachmentsQueued);
  // The URL has an escaped space and a query. fDownloads keys on exactly this string, so the
  // podcast counts as downloaded to the given local file.
  TNewsAttachment podcast{.Url = "http://example.org/media/show%201.mp3?x=1",
                          .MimeType = "audio/mpeg",
                          .Size = 1234567,
                          .Guid = GuidOf("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")};
  podcast.Thumbnail = "http://example.org/media/thumb.png";
  // A second attachment with Size 0, which the fixture compares like every other field.
  TNewsAttachment sizeless{.Url = "http://example.org/notes.pdf",
                           .MimeType = "application/pdf",
                           .Size = 0,
                           .Guid = GuidOf("{99999999-8888-7777-6666-555555555555}")};
  item->Attachments = {podcast, sizeless};
  fDownloads.ByUrl[podcast.Url] = {.Downloaded = true, .LocalFile = "/home/u/Podcasts/show 1.mp3"};
  channel->News().Add(item);

  TContent content(Environment());
  BuildNewsContent(*channel, *item, content, {});

  EXPECT_EQ(content.Kind(), TContentKind::Document);
  EXPECT_EQ(content.Title, "Rates rise & fall");
  EXPECT_EQ(CanonicalXml(content.Document().Xml()),
            ExpectedDocument("content/item_every_field.xml"));
}

TEST_F(ContentDocumentTest, ItemWithStoredPageGivesThePage) {
  TNewsContainer channel;
  auto item = std::make_shared<TNewsItem>();
  item->Description = "A story without a title";
  item->OfflinePage = "<html><base href=\"http://example.org/\">page</html>";
  channel.News().Add(item);

  TContent content(Environment());
  // A stored page wins even though a sheet path is given: the sheet is never loaded, so a missing
  // file does no harm.
  BuildNewsContent(channel, *item, content, "/no/such/sheet.qsxsl");

  EXPECT_EQ(content.Kind(), TContentKind::StoredPage);
  EXPECT_EQ(content.PageText(), item->OfflinePage);
  // With an empty Title, the content's title falls back to the item's Description.
  EXPECT_EQ(content.Title, "A story without a title");
}

TEST_F(ContentDocumentTest, FolderAndPlainNodeChannels) {
  TFolder folder;
  folder.Guid = GuidOf("{00000000-0000-0000-0000-000000000001}");
  folder.Name = "Sport";
  folder.NameRtl = true;
  folder.Syndicate = true;
  // The Error state shows as status "error", NameRtl as namedir "rtl" and Syndicate as the
  // attribute "true".
  folder.SetUpdateState(TUpdateState::Error);
  folder.SetStatusText("Same text", "Same text");

  TContent content(Environment());
  BuildContent(folder, content, {});

  const TXmlNode root = content.Document().DocumentElement();
  EXPECT_EQ(root.Attribute("type"), "channel");
  EXPECT_EQ(root.Attribute("generator"), "Quillstream");
  const TXmlNode channel = root.SelectSingle("channel");
  EXPECT_EQ(channel.Attribute("type"), "Folder");
  EXPECT_EQ(channel.Attribute("syndicate"), "true");
  EXPECT_EQ(channel.SelectSingle("title").Text(), "Sport");
  EXPECT_EQ(channel.SelectSingle("qs:namedir").Text(), "rtl");
  EXPECT_EQ(channel.SelectSingle("qs:status").Text(), "error");
  EXPECT_EQ(channel.SelectSingle("qs:status_str").Text(), "Same text");
  // The extended status is left out when it repeats the status.
  EXPECT_FALSE(channel.SelectSingle("qs:status_str_ex"));
  // Elements written with the qs: prefix belong to kContentNamespace.
  EXPECT_EQ(channel.SelectSingle("qs:status").NamespaceUri(), kContentNamespace);
  EXPECT_EQ(content.Title, "Sport");
}

TEST_F(ContentDocumentTest, RetentionAndScheduleTexts) {
  struct Case {
    bool deleteNews;
    int deleteBy;
    bool parentChecks;
    bool inherit;
    bool ownCheck;
    TDateTime lastUpdated;
    const char* storeDays;
    const char* checkInterval;
    const char* lastCheck;
  };
  // The Case fields are, in order: the site's DeleteNews and DeleteBy, the parent folder's Check,
  // the site's InheritSchedule and own Check, the last update time, and the three expected texts.
  const TDateTime checked = EncodeDateTime({2024, 2, 29, 7, 8, 9, 0});
  // The cases trace the texts. With no deletion, no check and time 0, the texts are "Forever",
  // "Manual" and "Not updated". DeleteBy 0 gives "10 day(s) after being downloaded", and an own
  // check uses the site's default interval. DeleteBy 1 gives "50 latest item(s)", and inheriting
  // from a checking parent shows the parent's interval marked "/inherited/". DeleteBy 2 gives
  // "Forever", and without inheriting, the parent's check is ignored.
  const Case cases[] = {
      {false, 0, false, false, false, 0, "Forever", "Manual", "Not updated"},
      {true, 0, false, false, true, checked, "10 day(s) after being downloaded",
       "0 day(s) 1 hour(s) 0 minute(s)", "29/02/2024 07:08:09"},
      {true, 1, true, true, false, 0, "50 latest item(s)",
       "2 day(s) 0 hour(s) 15 minute(s) /inherited/", "Not updated"},
      {true, 2, true, false, false, 0, "Forever", "Manual", "Not updated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storeDays + std::string(" / ") + c.checkInterval);
    TFolder folder;
    folder.Schedule.Check = c.parentChecks;
    // 2 + 15/1440 days is 2 days, 0 hours and 15 minutes, the text expected in the inheriting
    // case.
    folder.Schedule.CheckInterval = 2 + 15.0 / 1440;
    TSite* site = folder.Children().Add(std::make_unique<TSite>());
    site->DeleteNews = c.deleteNews;
    site->DeleteBy = c.deleteBy;
    site->InheritSchedule = c.inherit;
    site->Schedule.Check = c.ownCheck;
    site->Schedule.LastUpdated = c.lastUpdated;

    TContent content(Environment());
    BuildContent(*site, content, {});
    const TXmlNode channel = content.Document().DocumentElement().SelectSingle("channel");
    EXPECT_EQ(channel.SelectSingle("qs:storedays").Text(), c.storeDays);
    EXPECT_EQ(channel.SelectSingle("qs:checkinterval").Text(), c.checkInterval);
    EXPECT_EQ(channel.SelectSingle("qs:lastchecktime").Text(), c.lastCheck);
  }
}

TEST_F(ContentDocumentTest, HostileItemTextsGiveAWellFormedDocument) {
  TNewsContainer channel;
  // \x01 is dropped, and the lone lead byte \xC3 is replaced by U+FFFD (EF BF BD), giving "Bad
  // name " followed by the replacement.
  channel.Name = "Bad\x01 name \xC3";
  auto item = std::make_shared<TNewsItem>();
  item->Title = "</title><script>alert(1)</script>";
  item->Description =
      std::string("nul\0byte \x0B vertical \x1F unit \xFF\xFE bad \xED\xA0\x80", 37);
  item->Author = "\"Mal\" <x@y]]>&amp;>";
  item->Url = "javascript:alert('\x07')";
  item->ColorGroup = "a<b";
  item->Categories = {{.Name = "]]>", .Url = "\x01"}};
  item->Attachments = {{.Url = "http://e/a\"b<c>.mp3", .MimeType = "x\x02y"}};
  channel.News().Add(item);

  TContent content(Environment());
  BuildNewsContent(channel, *item, content, {});

  TXmlDocument reloaded;
  // Loading the output again is the proof that it is well-formed. On failure, the parser's reason
  // is printed.
  ASSERT_TRUE(reloaded.Load(content.Document().Xml())) << reloaded.ParseError().Reason;
  const TXmlNode element = reloaded.DocumentElement().SelectSingle("channel/item");
  // Markup stays text; characters XML forbids are dropped and bad UTF-8 replaced.
  EXPECT_EQ(element.SelectSingle("title").Text(), item->Title);
  EXPECT_EQ(element.SelectSingle("description").Text(), SanitizeXmlText(item->Description));
  // NUL, \x0B and \x1F are dropped while the spaces around them stay, which leaves the double
  // spaces.
  EXPECT_TRUE(element.SelectSingle("description").Text().starts_with("nulbyte  vertical  unit "));
  // The email is the text between the first '<' and the next '>', so "<x@y]]>" gives "x@y]]" and
  // the rest of the author text does not reach this element.
  EXPECT_EQ(element.SelectSingle("qs:author/email").Text(), "x@y]]");
  EXPECT_EQ(element.SelectSingle("category").Text(), "]]>");
  // \x02 is dropped from the MIME type, leaving "xy".
  EXPECT_EQ(element.SelectSingle("enclosure/@type").Text(), "xy");
  EXPECT_EQ(element.SelectSingle("qs:colorgroup").Text(), "a<b");
  EXPECT_EQ(reloaded.DocumentElement().SelectSingle("channel/qs:name").Text(),
            "Bad name \xEF\xBF\xBD");
}

} // namespace
} // namespace qs
