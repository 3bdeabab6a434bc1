// End-to-end tests of the feed channel's update cycle against a loopback server: the
// scheduler starts real update threads, which fetch, parse, apply retention and merge, and
// report through the headless message loop as the window would.
#include "feeds/encoders.h"
#include "feeds/feed_jobs.h"
#include "feeds/news_feed_site.h"
#include "feeds/rss_site_thread.h"
#include "foundation/base/program_paths.h"
#include "model/clock.h"
#include "model/message_loop.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "model/update_scheduler.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/content_job_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <set>

namespace qs {
namespace {

using namespace std::chrono_literals;
using test::TLoopbackHttpServer;

// PubDate and Link have defaults, so most entries are written as just a guid and a title.
struct TEntry {
  std::string Guid;
  std::string Title;
  std::string PubDate = "Mon, 04 Mar 2024 10:00:00 GMT";
  std::string Link = "http://example.invalid/item";
};

// Entry texts are inserted unescaped, so callers can pass entities, CDATA or markup as the title.
std::string Rss(const std::vector<TEntry>& entries, const std::string& title = "Scripted") {
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                    "</title><link>http://example.invalid/</link><description>d</description>";
  for (const TEntry& e : entries) {
    xml += "<item><guid isPermaLink=\"false\">" + e.Guid + "</guid><title>" + e.Title +
           "</title><link>" + e.Link + "</link><pubDate>" + e.PubDate + "</pubDate></item>";
  }
  return xml + "</channel></rss>";
}

// TScriptedFeed answers with its current body and ETag, and 304 when the request's
// If-None-Match names that ETag.
struct TScriptedFeed {
  // Guards Body and ETag: the handler reads them on the server's thread while the test changes
  // them.
  std::mutex Lock;
  std::string Body;
  std::string ETag = "\"v1\"";

  void Set(std::string body, std::string etag) {
    std::lock_guard guard(Lock);
    Body = std::move(body);
    ETag = std::move(etag);
  }
  TLoopbackHttpServer::THandler Handler() {
    return [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(Lock);
      // The match is on the exact string, quotes included; a match gives 304 with no body and no
      // ETag header.
      if (request.get_header_value("If-None-Match") == ETag) {
        response.status = 304;
        return;
      }
      response.set_header("ETag", ETag);
      response.set_content(Body, "application/rss+xml");
    };
  }
};

class FeedUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The data folder is a temporary directory, so stored icons land there.
    BuildRoots().SetDataFolder(fFolder.Path().string());
    SetModelOptions(TModelOptions{});
    SetFeedJobManager(&fJobs);
    // Four connections unless a test sets another number.
    fScheduler.SetOptions({.ConnectionsNumber = 4});
  }
  // Every update is stopped and the loop drained until the scheduler is idle, so no thread posts
  // to a loop being destroyed; then the job manager shuts down and the globals pointing at members
  // are cleared.
  void TearDown() override {
    TUpdateScheduler::StopAll();
    fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s);
    fJobs.Shutdown();
    SetFeedJobManager(nullptr);
    SetModelClock(nullptr);
  }

  TNewsFeedSite* Subscribe(const std::string& path) {
    // Each call adds a new feed at the root of the channel tree, addressed on the loopback server
    // and named after its path.
    auto* site = Roots().Channels().Children().Add(std::make_unique<TNewsFeedSite>());
    site->Url = fServer.Url(path);
    site->Name = path;
    return site;
  }

  // Update runs one update of each site through the scheduler until the queues are idle.
  void Update(std::initializer_list<TNewsFeedSite*> sites) {
    for (TNewsFeedSite* site : sites) {
      // Queues every site first, so the scheduler sees them all at once when it starts.
      site->QueueUpdate();
    }
    fScheduler.StartWaiting();
    // An ASSERT in this helper only leaves the helper on timeout; the failure is still recorded
    // for the test.
    ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 20s));
  }

  // Only visible items count, in the order the store keeps them.
  static std::vector<std::string> Titles(TNewsFeedSite& site) {
    std::vector<std::string> titles;
    for (const TNewsItemPtr& item : site.News().Items()) {
      if (item->IsVisible()) {
        titles.push_back(item->Title);
      }
    }
    return titles;
  }

  test::TempDir fFolder;
  TLoopbackHttpServer fServer;
  TContentJobManager fJobs;
  // Counts kContentChanged messages as the loop dispatches them.
  std::atomic<int> fContentChanged{0};
  TUpdateScheduler* fSchedulerPtr = nullptr;
  // Every message is forwarded to the scheduler; fScheduler is declared after fLoop because it is
  // built with the loop's address, and the lambda only reaches it when a message is run.
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) -> TMessageParam {
    if (id == msg::kContentChanged) {
      ++fContentChanged;
    }
    fScheduler.HandleMessage(id, w, l);
    return 0;
  }};
  TUpdateScheduler fScheduler{&fLoop};
};

TEST_F(FeedUpdateTest, FetchesThenNotModifiedThenMergesChangesKeepingTheUsersState) {
  TScriptedFeed feed;
  // Three entries and ETag v1 for the first answer.
  feed.Set(Rss({{"a", "First"}, {"b", "Second"}, {"c", "Third"}}), "\"v1\"");
  fServer.Handle("/feed.xml", feed.Handler());
  TNewsFeedSite* site = Subscribe("/feed.xml");

  Update({site});
  EXPECT_EQ(site->StatusText(), "OK");
  // All three entries are new and unread.
  EXPECT_EQ(site->NewCount, 3);
  EXPECT_EQ(site->GetUnreadCount(), 3);
  EXPECT_EQ(site->Title, "Scripted");
  EXPECT_EQ(site->ETag, "\"v1\"");
  EXPECT_GT(site->Schedule.LastUpdated, 0);
  EXPECT_TRUE(site->Modified());
  EXPECT_GE(fContentChanged.load(), 1);
  const auto first = fServer.RequestsFor("/feed.xml");
  ASSERT_EQ(first.size(), 1u);
  // The first request carries Cache-Control: no-cache and no A-IM; the second, below, carries
  // If-None-Match and A-IM.
  EXPECT_EQ(first[0].Header("Cache-Control"), "no-cache");
  EXPECT_FALSE(first[0].HasHeader("A-IM"));

  TNewsItemPtr second =
      site->News().FindFirst([](const TNewsItem& i) { return i.Title == "Second"; });
  // Read and flagged are set so the merge below can be seen to keep them on a changed entry.
  second->SetRead(true);
  second->SetFlagged(true);

  Update({site});
  // The 304 leaves the three items and counts none as new.
  EXPECT_EQ(site->StatusText(), "Not modified");
  EXPECT_EQ(site->NewCount, 0);
  EXPECT_EQ(site->News().Count(), 3u);
  const auto conditional = fServer.RequestsFor("/feed.xml").back();
  EXPECT_EQ(conditional.Header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(conditional.Header("A-IM"), "feed");

  // d is new, b gets a new title, a and c are unchanged.
  feed.Set(Rss({{"d", "Fourth"}, {"a", "First"}, {"b", "Second, corrected"}, {"c", "Third"}}),
           "\"v2\"");
  Update({site});
  EXPECT_EQ(site->StatusText(), "OK");
  // Only d is new; b is updated in the same item object, so second still points at it and keeps
  // read and flagged, leaving a, c and d unread: 3.
  EXPECT_EQ(site->NewCount, 1);
  EXPECT_EQ(site->News().Count(), 4u);
  EXPECT_EQ(second->Title, "Second, corrected");
  EXPECT_TRUE(second->IsRead());
  EXPECT_TRUE(second->IsFlagged());
  EXPECT_EQ(site->GetUnreadCount(), 3);
  EXPECT_EQ(site->ETag, "\"v2\"");
}

TEST_F(FeedUpdateTest, AChannelNamedAfterItsFeedTakesTheTitleAsPlainText) {
  struct Case {
    const char* titleXml;
    const char* name;
  };
  // A double-escaped title is decoded twice into plain text; markup inside CDATA is stripped and
  // spaces trimmed; a title holding only an image leaves nothing, so the name stays.
  const Case cases[] = {
      {"Tom &amp;amp; Jerry &amp;lt;3", "Tom & Jerry <3"},
      {"<![CDATA[ <b>Bold</b> news ]]>", "Bold news"},
      {"<![CDATA[<img src='logo.png'/>]]>", "Before"}, // nothing to show: the name stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleXml);
    // The case's index, from the pointer difference, gives each case its own path.
    const std::string path = "/titled-" + std::to_string(&c - cases) + ".xml";
    fServer.Handle(path, [body = Rss({{"a", "A"}}, c.titleXml)](const httplib::Request&,
                                                                httplib::Response& response) {
      response.set_content(body, "text/xml");
    });
    TNewsFeedSite* site = Subscribe(path);
    // EqualName lets the update rename the site after the feed's title.
    site->EqualName = true;
    site->Name = "Before";
    Update({site});
    EXPECT_EQ(site->StatusText(), "OK");
    EXPECT_EQ(site->Name, c.name);
  }
}

TEST_F(FeedUpdateTest, APermanentRedirectRewritesTheAddressATemporaryOneDoesNot) {
  struct TCase {
    int Status;
    bool Rewrites;
  };
  fServer.Serve("/target.xml", 200, Rss({{"a", "A"}}));
  // 301 and 308 rewrite the stored Url; 302 and 307 keep the subscribed address. Each case uses
  // its own path and site.
  for (const TCase c : {TCase{301, true}, TCase{302, false}, TCase{307, false}, TCase{308, true}}) {
    SCOPED_TRACE(c.Status);
    const std::string path = "/moved" + std::to_string(c.Status);
    fServer.Redirect(path, c.Status, fServer.Url("/target.xml"));
    TNewsFeedSite* site = Subscribe(path);
    Update({site});
    EXPECT_EQ(site->StatusText(), "OK");
    EXPECT_EQ(site->News().Count(), 1u);
    EXPECT_EQ(site->Url, fServer.Url(c.Rewrites ? "/target.xml" : path));
  }
}

TEST_F(FeedUpdateTest, GoneSwitchesCheckingOffOtherErrorsOnlyFail) {
  struct TCase {
    int Status;
    std::string Text;
    bool CheckOff;
  };
  for (const TCase& c :
       {TCase{410, "Gone", true}, TCase{403, "Forbidden", true},
        TCase{500, "Internal Server Error", false}, TCase{404, "Not Found", false}}) {
    SCOPED_TRACE(c.Status);
    const std::string path = "/status" + std::to_string(c.Status);
    fServer.Serve(path, c.Status, "the server's explanation");
    TNewsFeedSite* site = Subscribe(path);
    // Both are switched on first, so switching off can be seen.
    site->InheritSchedule = true;
    site->Schedule.Check = true;
    Update({site});
    EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
    EXPECT_EQ(site->StatusText(), c.Text);
    // The extended status carries the body of the server's answer.
    EXPECT_EQ(site->StatusTextEx(), "the server's explanation");
    EXPECT_EQ(site->Schedule.Check, !c.CheckOff);
    EXPECT_EQ(site->InheritSchedule, !c.CheckOff);
  }
}

TEST_F(FeedUpdateTest, AFaviconRefusedWithGoneLeavesCheckingOnAndIsAskedOnceADay) {
  // Noon of a fixed day, so the day counts below are exact.
  TFixedClock clock(EncodeDateTime({2024, 3, 4, 12, 0, 0, 0}));
  SetModelClock(&clock);
  fServer.Serve("/feed.xml", 200, Rss({{"a", "A"}}));
  fServer.Serve("/favicon.ico", 410, "no icon");
  TNewsFeedSite* site = Subscribe("/feed.xml");
  // The site's own schedule is used, so only Schedule.Check can change.
  site->InheritSchedule = false;
  site->Schedule.Check = true;
  Update({site});
  EXPECT_EQ(site->StatusText(), "OK");
  // A 410 for the icon does not switch checking off as it would for the feed.
  EXPECT_TRUE(site->Schedule.Check);

  fServer.Serve("/favicon.ico", 200, std::string("\0\0\1\0icon", 8), "image/x-icon");
  // Half a day after the refused request: no new icon request.
  clock.Advance(0.5);
  Update({site}); // the refusal counts as this day's attempt
  EXPECT_EQ(fServer.RequestsFor("/favicon.ico").size(), 1u);
  // 1.1 days after the refusal, the icon is asked again and stored.
  clock.Advance(0.6);
  Update({site});
  // The icon file is named by IconFileName of the feed's address inside the data folder.
  EXPECT_TRUE(std::filesystem::exists(fFolder.Path() / site->Icon().IconFileName(site->Url)));
  // The first four bytes of the served icon are skipped, leaving the readable tail.
  EXPECT_EQ(site->Icon().IconData().substr(4), "icon");
  // Same moment: the day's request is spent, so the count stays at two.
  Update({site});
  EXPECT_EQ(fServer.RequestsFor("/favicon.ico").size(), 2u);
}

TEST_F(FeedUpdateTest, ChannelsOfOneHostShareOneIconRequestADay) {
  TFixedClock clock(EncodeDateTime({2024, 3, 4, 12, 0, 0, 0}));
  SetModelClock(&clock);
  fServer.Serve("/favicon.ico", 200, std::string("\0\0\1\0icon", 8), "image/x-icon");
  std::vector<TNewsFeedSite*> sites;
  for (int i = 0; i < 6; ++i) {
    const std::string path = "/feed" + std::to_string(i) + ".xml";
    fServer.Serve(path, 200, Rss({{"a", "A"}}));
    sites.push_back(Subscribe(path));
  }
  // Six feeds of one loopback host update together yet make a single icon request, and each site
  // gets the 8-byte icon.
  Update({sites[0], sites[1], sites[2], sites[3], sites[4], sites[5]});
  EXPECT_EQ(fServer.RequestsFor("/favicon.ico").size(), 1u);
  for (TNewsFeedSite* site : sites) {
    EXPECT_EQ(site->StatusText(), "OK") << site->Name;
    EXPECT_EQ(site->Icon().IconData().size(), 8u) << site->Name;
  }
  // 1.1 days is past the one-day limit.
  clock.Advance(1.1); // the next day one of them asks again
  Update({sites[0], sites[1], sites[2], sites[3], sites[4], sites[5]});
  EXPECT_EQ(fServer.RequestsFor("/favicon.ico").size(), 2u);
}

TEST_F(FeedUpdateTest, RedirectDocumentsAreFollowedAtMostTenTimes) {
  const auto redirectTo = [&](const std::string& location) {
    return "<redirect><newLocation>" + location + "</newLocation></redirect>";
  };
  fServer.Serve("/new.xml", 200, Rss({{"a", "A"}}), "text/xml", {{"ETag", "\"n\""}});
  fServer.Serve("/old.xml", 200, redirectTo(fServer.Url("/new.xml")), "text/xml",
                {{"ETag", "\"o\""}});
  TNewsFeedSite* moved = Subscribe("/old.xml");
  Update({moved});
  EXPECT_EQ(moved->StatusText(), "OK");
  // The redirect document moves the subscription to the new address.
  EXPECT_EQ(moved->Url, fServer.Url("/new.xml"));
  EXPECT_EQ(moved->ETag, "\"n\"");
  EXPECT_EQ(moved->News().Count(), 1u);
  // No If-None-Match is sent to the new address: the old address's ETag "o" is not carried over.
  EXPECT_EQ(fServer.RequestsFor("/new.xml")[0].Header("If-None-Match"), "");

  // An empty newLocation switches checking off, as a gone feed does.
  fServer.Serve("/gone.xml", 200, redirectTo(""), "text/xml");
  TNewsFeedSite* gone = Subscribe("/gone.xml");
  gone->InheritSchedule = true;
  gone->Schedule.Check = true;
  Update({gone});
  EXPECT_FALSE(gone->Schedule.Check);
  EXPECT_FALSE(gone->InheritSchedule);

  fServer.Serve("/loop.xml", 200, redirectTo(fServer.Url("/loop.xml")), "text/xml");
  TNewsFeedSite* loop = Subscribe("/loop.xml");
  Update({loop});
  EXPECT_EQ(loop->UpdateState(), TUpdateState::Error);
  EXPECT_EQ(loop->StatusText(), "Too many redirects");
  // The loop ends after exactly kMaxRedirectDocuments requests.
  EXPECT_EQ(fServer.RequestsFor("/loop.xml").size(), static_cast<size_t>(kMaxRedirectDocuments));

  // A redirect to a file address is refused with Unknown Protocol, and the Url stays as
  // subscribed.
  fServer.Serve("/local.xml", 200, redirectTo("file:///etc/passwd"), "text/xml");
  TNewsFeedSite* local = Subscribe("/local.xml");
  Update({local});
  EXPECT_EQ(local->StatusText(), "Unknown Protocol");
  EXPECT_EQ(local->Url, fServer.Url("/local.xml"));
}

// TDeltaFeed answers a request with validators and "A-IM: feed" with 226 and only the
// entries newer than the client's version.
TEST_F(FeedUpdateTest, ADeltaAnswerAddsWhatIsNewAndNeverReplacesTheNews) {
  // False for the first update of each pass, so it receives the full feed; true for the second.
  std::atomic<bool> delta{false};
  fServer.Handle("/delta.xml", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_header("ETag", "\"d\"");
    // 226 only when the request asks for A-IM: feed.
    if (delta && request.get_header_value("A-IM") == "feed") {
      response.status = 226;
      response.set_header("IM", "feed");
      response.set_content(Rss({{"new", "New"}}), "text/xml");
      return;
    }
    response.set_content(Rss({{"old1", "Old 1"}, {"old2", "Old 2"}}), "text/xml");
  });
  // Each pass subscribes a new site on the same path, with delta reset.
  for (const int deleteBy : {0, 2}) {
    SCOPED_TRACE(deleteBy);
    delta = false;
    TNewsFeedSite* site = Subscribe("/delta.xml");
    site->DeleteBy = deleteBy;
    site->DeleteNews = deleteBy == 2;
    Update({site});
    delta = true;
    Update({site});
    if (deleteBy == 0) {
      // Nothing deleted: the delta's New joins the two kept entries.
      EXPECT_EQ(Titles(*site), (std::vector<std::string>{"New", "Old 1", "Old 2"}));
    } else {
      // A channel that keeps only the latest feed asks for the whole feed every time.
      EXPECT_FALSE(fServer.RequestsFor("/delta.xml").back().HasHeader("A-IM"));
      // DeleteBy 2 keeps only the latest feed, so the full feed comes back and the titles are
      // unchanged.
      EXPECT_EQ(Titles(*site), (std::vector<std::string>{"Old 1", "Old 2"}));
    }
  }
}

TEST_F(FeedUpdateTest, KeepingOnlyTheLatestFeedReplacesTheNewsButNotWithNothing) {
  TScriptedFeed feed;
  feed.Set(Rss({{"a", "A"}, {"b", "B"}}), "\"1\"");
  fServer.Handle("/latest.xml", feed.Handler());
  TNewsFeedSite* site = Subscribe("/latest.xml");
  site->DeleteNews = true;
  site->DeleteBy = 2;
  Update({site});
  // C is new and A is kept; NewCount counts both entries of the replacing feed: 2.
  feed.Set(Rss({{"c", "C"}, {"a", "A"}}), "\"2\"");
  Update({site});
  EXPECT_EQ(Titles(*site), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(site->NewCount, 2);

  // An empty body fails the update and leaves C and A.
  feed.Set("", "\"3\"");
  Update({site});
  EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
  EXPECT_EQ(Titles(*site), (std::vector<std::string>{"C", "A"}));
  // An HTML page is no feed: again an error, and the news stays.
  feed.Set("<html><head></head><body>maintenance</body></html>", "\"4\"");
  Update({site});
  EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
  EXPECT_EQ(Titles(*site), (std::vector<std::string>{"C", "A"}));
  // Validators change only with a document that parsed: neither the empty body's nor the
  // HTML page's were taken.
  EXPECT_EQ(site->ETag, "\"2\"");
}

// A feed that answers with nothing usable fails the update with a clear message and leaves
// the channel as the last good document made it: its properties, schedule hints, news and
// validators.
TEST_F(FeedUpdateTest, EmptyAnswersFailWithoutWipingTheChannel) {
  struct TCase {
    std::string Name;
    std::string Body;
    std::string Status;
    bool CheckOff;
  };
  // The good document sets a ttl of 90, an image and one item, all checked after the bad answer.
  const std::string good =
      "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Kept</title>"
      "<link>http://example.invalid/kept</link><description>Kept description</description>"
      "<ttl>90</ttl><image><url>http://example.invalid/logo.png</url><title>Logo</title>"
      "<link>http://example.invalid/</link></image>"
      "<item><guid>k</guid><title>Kept item</title></item></channel></rss>";
  // Empty and blank bodies fail as Empty document and keep checking on; a redirect with a blank or
  // missing newLocation fails and switches checking off.
  const std::vector<TCase> cases = {
      {"empty", "", "Empty document", false},
      {"blank", " \r\n\t ", "Empty document", false},
      {"redirect", "<redirect><newLocation> </newLocation></redirect>",
       "Redirect document without a target address", true},
      {"redirect-element-missing", "<redirect/>", "Redirect document without a target address",
       true},
  };
  TFixedClock clock(EncodeDateTime({2024, 3, 4, 12, 0, 0, 0}));
  SetModelClock(&clock);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedFeed feed;
    feed.Set(good, "\"good\"");
    const std::string path = "/" + c.Name + ".xml";
    fServer.Handle(path, feed.Handler());
    TNewsFeedSite* site = Subscribe(path);
    site->InheritSchedule = false;
    site->Schedule.Check = true;
    Update({site});
    ASSERT_EQ(site->StatusText(), "OK");

    feed.Set(c.Body, "\"bad\"");
    clock.Advance(0.1); // past the feed's time to live
    // With the clock 0.1 day (144 minutes) later, the ttl of 90 minutes has passed, so the bad
    // answer is fetched.
    Update({site});
    EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
    EXPECT_EQ(site->StatusText(), c.Status);
    EXPECT_FALSE(site->StatusTextEx().empty());
    // The failed update counts nothing as new.
    EXPECT_EQ(site->NewCount, 0);
    EXPECT_EQ(site->Title, "Kept");
    EXPECT_EQ(site->Link, "http://example.invalid/kept");
    EXPECT_EQ(site->Description, "Kept description");
    EXPECT_EQ(site->ImageUrl, "http://example.invalid/logo.png");
    EXPECT_EQ(site->ImageTitle, "Logo");
    EXPECT_EQ(site->Schedule.Ttl, 90);
    EXPECT_EQ(Titles(*site), std::vector<std::string>{"Kept item"});
    // The validator from the last good document is kept.
    EXPECT_EQ(site->ETag, "\"good\"");
    EXPECT_EQ(site->Schedule.Check, !c.CheckOff);
  }
}

// Feeds in the code pages the web still sends are read whether the document names its
// encoding or only the HTTP header does, and whether or not the program's code-page tables
// were loaded (the parser decodes these itself).
TEST_F(FeedUpdateTest, FeedsInWebCodePagesDeclaredInTheDocumentOrTheHeader) {
  struct TCase {
    std::string Charset;
    std::string Bytes; // the title in that charset
    std::string Utf8;
  };
  const std::vector<TCase> cases = {
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
      {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},
      {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},
      {"TIS-620", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2", "ภาษาไทย"},
      {"windows-1255", "\xF9\xEC\xE5\xED", "שלום"},
      {"GB2312", "\xD6\xD0\xCE\xC4", "中文"},
  };
  // The declaration is prepended as given, so an empty one leaves the charset to the HTTP header.
  const auto feed = [](const std::string& declaration, const std::string& title) {
    return declaration + "<rss version=\"2.0\"><channel><title>" + title +
           "</title><link>http://example.invalid/</link><item><guid>1</guid><title>" + title +
           "</title></item></channel></rss>";
  };
  test::TempDir noTables;
  for (const bool tables : {false, true}) {
    // A folder that does not exist loads no tables; the first pass runs without tables, the second
    // with the program's Codepages folder.
    LoadEncoders(tables ? ProgramDataFolder() / "Codepages" : noTables.Path() / "none");
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Charset + (tables ? " with code-page tables" : " without code-page tables"));
      // The suffix gives each pass its own paths.
      const std::string name = c.Charset + (tables ? "-tables" : "");
      // In the document: a header naming another charset does not override it.
      fServer.Serve("/doc-" + name + ".xml", 200,
                    feed("<?xml version=\"1.0\" encoding=\"" + c.Charset + "\"?>", c.Bytes),
                    "text/xml; charset=iso-8859-1");
      // Only in the header, with and without a declaration that names no encoding.
      fServer.Serve("/header-" + name + ".xml", 200, feed("", c.Bytes),
                    "application/rss+xml; charset=" + c.Charset);
      fServer.Serve("/bare-" + name + ".xml", 200, feed("<?xml version=\"1.0\"?>\n", c.Bytes),
                    "text/xml; charset=\"" + c.Charset + "\"");
      for (const std::string kind : {"doc", "header", "bare"}) {
        SCOPED_TRACE(kind);
        // Each kind and charset gets a site of its own.
        TNewsFeedSite* site = Subscribe("/" + kind + "-" + name + ".xml");
        Update({site});
        EXPECT_EQ(site->StatusText(), "OK");
        EXPECT_EQ(site->Title, c.Utf8);
        EXPECT_EQ(Titles(*site), std::vector<std::string>{c.Utf8});
        // Decoded without any repair.
        EXPECT_EQ(site->FixupCount, 0);
      }
    }
  }
  // Leaves the encoders loaded from the absent folder, as in the first pass.
  LoadEncoders(noTables.Path() / "none");
}

// A feed that names no encoding anywhere and is not UTF-8 is read as the 8-bit code page as a
// whole: one repair, whatever the number of accented letters.
TEST_F(FeedUpdateTest, AnUndeclaredLatinFeedIsReadWholeAsTheCodePage) {
  std::string title;
  std::string expected;
  // 150 bytes of the same 8-bit letter, none of them valid UTF-8.
  for (int i = 0; i < 150; ++i) {
    title += "\xE9";
    expected += "é";
  }
  // The item title holds further bytes of the same code page; the expected titles come from
  // reading the whole document in it.
  fServer.Serve("/latin.xml", 200, Rss({{"a", "caf\xE9 \x93quoted\x94"}}, title), "text/xml");
  TNewsFeedSite* site = Subscribe("/latin.xml");
  Update({site});
  EXPECT_EQ(site->StatusText(), "OK");
  // One repair, however many bytes were converted.
  EXPECT_EQ(site->FixupCount, 1);
  EXPECT_EQ(site->Title, expected);
  EXPECT_EQ(Titles(*site), std::vector<std::string>{"café “quoted”"});
}

TEST_F(FeedUpdateTest, ABrokenFeedIsRepairedAndCounted) {
  fServer.Serve("/broken.xml", 200,
                "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>AT&T news</title>"
                "<item><title>Q&A</title><guid>x</guid></item></channel></rss>",
                "text/xml");
  TNewsFeedSite* site = Subscribe("/broken.xml");
  Update({site});
  EXPECT_EQ(site->StatusText(), "OK");
  // Two bare ampersands give two repairs, each kept as a literal "&".
  EXPECT_EQ(site->FixupCount, 2);
  EXPECT_EQ(site->Title, "AT&T news");
  EXPECT_EQ(Titles(*site), std::vector<std::string>{"Q&A"});
}

TEST_F(FeedUpdateTest, RetentionDropsOldEntriesBeforeTheMergeAndKeepsTheNewest) {
  const TDateTime now = EncodeDateTime({2024, 3, 14, 12, 0, 0, 0});
  TFixedClock clock(now);
  SetModelClock(&clock);
  // Dated 9, 11 and 20 days before 14 March at noon: 5 March, 3 March and 24 February.
  fServer.Serve("/aged.xml", 200,
                Rss({{"fresh", "9 days", "Tue, 05 Mar 2024 12:00:00 GMT"},
                     {"old", "11 days", "Sun, 03 Mar 2024 12:00:00 GMT"},
                     {"older", "20 days", "Sat, 24 Feb 2024 12:00:00 GMT"}}),
                "text/xml");
  TNewsFeedSite* aged = Subscribe("/aged.xml");
  aged->DeleteNews = true;
  aged->DeleteBy = 0;
  // Ten days keep only the 9-day entry.
  aged->StoreDays = 10;
  Update({aged});
  EXPECT_EQ(Titles(*aged), std::vector<std::string>{"9 days"});
  EXPECT_EQ(aged->NewCount, 1);
  // The feed still lists the dropped entries, but they are not added again.
  Update({aged}); // the dropped entries do not come back
  EXPECT_EQ(aged->News().Count(), 1u);

  fServer.Serve("/many.xml", 200, Rss({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}), "text/xml",
                {{"ETag", "\"m\""}});
  TNewsFeedSite* many = Subscribe("/many.xml");
  many->DeleteNews = true;
  many->DeleteBy = 1;
  // DeleteBy 1 with StoreNumber 2 keeps two of the four entries.
  many->StoreNumber = 2;
  Update({many});
  EXPECT_EQ(Titles(*many).size(), 2u);
  // The first request asks for no range.
  EXPECT_EQ(fServer.RequestsFor("/many.xml")[0].HasHeader("F-range"), false);
  Update({many});
  const auto second = fServer.RequestsFor("/many.xml").back();
  // The second asks for entries 1 to 2, matching StoreNumber.
  EXPECT_EQ(second.Header("A-IM"), "feed, f-range");
  EXPECT_EQ(second.Header("F-range"), "entries=1-2");
}

// TBlockingFeed holds its answers until released, counting the requests it holds at once.
// It outlives every answer it holds: a client that gave up leaves the server's handler
// waiting here after the test is done with the feed.
struct TBlockingFeed {
  // Opens the gate and waits up to 10 seconds for held handlers to leave, so none touches the feed
  // after it is gone.
  ~TBlockingFeed() {
    Release();
    WaitHolding(0);
  }

  std::mutex Lock;
  std::condition_variable Changed;
  // The gate: once true, every held request and each later one is answered.
  bool Open = false;
  // Requests waiting at this moment.
  int Holding = 0;
  // The highest Holding seen.
  int MostHolding = 0;

  TLoopbackHttpServer::THandler Handler() {
    return [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock guard(Lock);
      ++Holding;
      MostHolding = std::max(MostHolding, Holding);
      Changed.notify_all();
      // Bounded by 10 seconds, so a handler returns even if Release is never called.
      Changed.wait_for(guard, 10s, [&] { return Open; });
      --Holding;
      Changed.notify_all();
      response.set_content(Rss({{"a", "A"}}), "text/xml");
    };
  }
  int Most() {
    std::lock_guard guard(Lock);
    return MostHolding;
  }
  bool WaitHolding(int count) {
    std::unique_lock guard(Lock);
    // False when the count is not reached within 10 seconds.
    return Changed.wait_for(guard, 10s, [&] { return Holding == count; });
  }
  void Release() {
    std::lock_guard guard(Lock);
    Open = true;
    Changed.notify_all();
  }
};

TEST_F(FeedUpdateTest, AtMostConnectionsNumberChannelsUpdateAtOnce) {
  TBlockingFeed feed;
  fServer.Handle("/slow.xml", feed.Handler());
  // Five sites below compete for two connections.
  fScheduler.SetOptions({.ConnectionsNumber = 2});
  std::vector<TNewsFeedSite*> sites;
  for (int i = 0; i < 5; ++i) {
    sites.push_back(Subscribe("/slow.xml"));
    sites.back()->QueueUpdate();
  }
  fScheduler.StartWaiting();
  // Two requests are held, and the running queue has exactly two sites.
  ASSERT_TRUE(feed.WaitHolding(2));
  EXPECT_EQ(Roots().RunningQueue().Count(), 2u);
  feed.Release();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 20s));
  // The number of requests held at once never passed two.
  EXPECT_EQ(feed.Most(), 2);
  for (TNewsFeedSite* site : sites) {
    EXPECT_EQ(site->StatusText(), "OK");
  }
}

// Every update thread makes a client of its own, yet feeds of one server reuse the
// connections that the threads before them left open.
TEST_F(FeedUpdateTest, FeedsOfOneServerShareConnectionsAcrossUpdateThreads) {
  constexpr size_t kFeeds = 12;
  TScriptedFeed feed;
  feed.Set(Rss({{"a", "A"}}), "\"v1\"");
  fServer.Handle("/feed.xml", feed.Handler());
  // Twelve feeds, three connections.
  fScheduler.SetOptions({.ConnectionsNumber = 3});
  std::vector<TNewsFeedSite*> sites;
  for (size_t i = 0; i < kFeeds; ++i) {
    sites.push_back(Subscribe("/feed.xml"));
    sites.back()->QueueUpdate();
  }
  fScheduler.StartWaiting();
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 20s));
  for (TNewsFeedSite* site : sites) {
    EXPECT_EQ(site->StatusText(), "OK");
  }
  const auto requests = fServer.RequestsFor("/feed.xml");
  ASSERT_EQ(requests.size(), kFeeds);
  // Each request's client port; a port seen more than once means a connection was reused.
  std::set<int> connections;
  for (const auto& request : fServer.Requests()) {
    connections.insert(request.ClientPort);
  }
  // Fewer distinct ports than feeds.
  EXPECT_LT(connections.size(), kFeeds);
}

TEST_F(FeedUpdateTest, StoppingDuringAnUpdateEndsItAsStopped) {
  TBlockingFeed feed;
  fServer.Handle("/slow.xml", feed.Handler());
  TNewsFeedSite* site = Subscribe("/slow.xml");
  site->QueueUpdate();
  fScheduler.StartWaiting();
  ASSERT_TRUE(feed.WaitHolding(1));
  // Stops the update while its request is held by the server.
  site->StopUpdate(false);
  ASSERT_TRUE(fLoop.RunUntil([] { return TUpdateScheduler::Idle(); }, 10s));
  // Released only after the scheduler is idle, so the answer arrives after the update has ended.
  feed.Release();
  EXPECT_EQ(site->StatusText(), "Stopped");
  EXPECT_NE(site->UpdateState(), TUpdateState::Error);
  EXPECT_EQ(site->News().Count(), 0u);
}

TEST_F(FeedUpdateTest, BlackoutLocalFilesAndUnknownSchemes) {
  TNewsFeedSite* blackout = Subscribe("/never.xml");
  blackout->InheritBlackout = false;
  // The site's own blackout is on, so it is skipped without a request.
  blackout->Schedule.Blackout = true;
  const auto file = fFolder.Write("local.xml", Rss({{"l", "Local"}}));
  TNewsFeedSite* local = Subscribe("/unused");
  // A file address reads the local document.
  local->Url = "file://" + file.string();
  TNewsFeedSite* missing = Subscribe("/unused");
  missing->Url = "file://" + (fFolder.Path() / "missing.xml").string();
  TNewsFeedSite* gopher = Subscribe("/unused");
  gopher->Url = "gopher://127.0.0.1/feed";
  Update({blackout, local, missing, gopher});

  EXPECT_EQ(blackout->StatusText(), "Skipped");
  EXPECT_EQ(blackout->StatusTextEx(), "Skipped");
  // A skipped site still records the check time.
  EXPECT_GT(blackout->Schedule.LastChecked, 0);
  EXPECT_TRUE(fServer.RequestsFor("/never.xml").empty());
  EXPECT_EQ(Titles(*local), std::vector<std::string>{"Local"});
  EXPECT_EQ(missing->StatusText(), "File not found");
  EXPECT_EQ(missing->UpdateState(), TUpdateState::Error);
  EXPECT_EQ(gopher->StatusText(), "Unknown Protocol");
  EXPECT_EQ(gopher->StatusTextEx(), "Unknown Protocol");
}

TEST_F(FeedUpdateTest, ResolvedLinksStoreTheTargetAndUnreachableOnesComeBackLater) {
  fServer.Redirect("/short", 302, fServer.Url("/article"));
  fServer.Serve("/article", 200, "<html>article</html>", "text/html");
  fServer.Serve(
      "/links.xml", 200,
      Rss({{"ok", "Reachable", "Mon, 04 Mar 2024 10:00:00 GMT", fServer.Url("/short")},
           {"bad", "Unreachable", "Mon, 04 Mar 2024 10:00:00 GMT", fServer.Url("/missing")}}),
      "text/xml");
  TNewsFeedSite* site = Subscribe("/links.xml");
  // Each item link is followed before the entry is stored.
  site->ResolveUrls = true;
  Update({site});
  ASSERT_EQ(Titles(*site), std::vector<std::string>{"Reachable"});
  // The stored Url is the target the redirect led to.
  EXPECT_EQ(site->News().At(0)->Url, fServer.Url("/article"));
  EXPECT_EQ(site->NewCount, 1);
  Update({site});
  // Nothing new on the second update: the reachable entry is already stored.
  EXPECT_EQ(site->NewCount, 0);
  EXPECT_EQ(site->News().Count(), 1u);
  // The unreachable entry was not stored, so the next update tries it again.
  EXPECT_EQ(fServer.RequestsFor("/missing").size(), 2u);
}

TEST_F(FeedUpdateTest, OfflinePagesAreFetchedUnconditionallyWithTheirBase) {
  fServer.Serve("/dir/page.html", 200, "<html><BODY>text</BODY></html>", "text/html",
                {{"ETag", "\"p\""}});
  fServer.Serve("/dir/other.html", 200, "<html><body>other</body></html>", "text/html");
  fServer.Serve(
      "/pages.xml", 200,
      Rss({{"p", "Page", "Mon, 04 Mar 2024 10:00:00 GMT", fServer.Url("/dir/page.html")},
           {"o", "Other", "Mon, 04 Mar 2024 10:00:00 GMT", fServer.Url("/dir/other.html")}}),
      "text/xml");
  TNewsFeedSite* site = Subscribe("/pages.xml");
  Update({site});
  for (const TNewsItemPtr& item : site->News().Items()) {
    // Making an item offline starts the job that fetches its page.
    item->SetOffline(true);
  }
  // Waits until no jobs run and both pages are stored.
  ASSERT_TRUE(fLoop.RunUntil(
      [&] {
        return !site->JobsRunning() && site->News().At(0)->OfflinePage.size() > 0 &&
               site->News().At(1)->OfflinePage.size() > 0;
      },
      10s));
  for (const TNewsItemPtr& item : site->News().Items()) {
    // The base is the directory of the page's address; both pages lie in /dir/.
    EXPECT_TRUE(item->OfflinePage.starts_with("<BASE HREF=\"" + fServer.Url("/dir/") + "\">\r\n"))
        << item->OfflinePage;
  }
  // No request at all carries If-None-Match.
  for (const auto& request : fServer.Requests()) {
    EXPECT_FALSE(request.HasHeader("If-None-Match")) << request.Path;
  }
}

TEST_F(FeedUpdateTest, WatchedCommentFeedsArriveAsRepliesAndRedirectLoopsEnd) {
  // Builds an item whose comment feed is named by wfw:commentRss.
  const auto withComments = [&](const std::string& guid, const std::string& commentPath) {
    return "<item><guid>" + guid + "</guid><title>" + guid +
           "</title><wfw:commentRss xmlns:wfw=\"http://wellformedweb.org/CommentAPI/\">" +
           fServer.Url(commentPath) + "</wfw:commentRss></item>";
  };
  fServer.Serve("/post.xml", 200,
                "<rss version=\"2.0\"><channel><title>Blog</title>" +
                    withComments("post", "/comments.xml") + withComments("loop", "/loop.xml") +
                    "</channel></rss>",
                "text/xml");
  fServer.Serve("/comments.xml", 200, Rss({{"c1", "First comment"}, {"c2", "Second comment"}}),
                "text/xml", {{"ETag", "\"c\""}});
  fServer.Serve("/loop.xml", 200,
                "<redirect><newLocation>" + fServer.Url("/loop.xml") + "</newLocation></redirect>",
                "text/xml");
  TNewsFeedSite* site = Subscribe("/post.xml");
  Update({site});
  ASSERT_EQ(site->News().Count(), 2u);
  TNewsItemPtr post = site->News().FindFirst([](const TNewsItem& i) { return i.Title == "post"; });
  TNewsItemPtr loop = site->News().FindFirst([](const TNewsItem& i) { return i.Title == "loop"; });
  // Watching an item starts the job that reads its comment feed.
  post->SetWatched(true);
  loop->SetWatched(true);
  ASSERT_TRUE(fLoop.RunUntil([&] { return !site->JobsRunning(); }, 10s));

  // Two posts and two comments.
  EXPECT_EQ(site->News().Count(), 4u);
  for (const char* title : {"First comment", "Second comment"}) {
    TNewsItemPtr reply =
        site->News().FindFirst([&](const TNewsItem& i) { return i.Title == title; });
    ASSERT_TRUE(reply) << title;
    // Each comment is stored as a reply to the post.
    EXPECT_EQ(reply->Parent(), post.get());
  }
  // The comment feed's ETag is kept on the post.
  EXPECT_EQ(post->CommentFeedETag, "\"c\"");
  // The looping comment feed ends at the redirect limit.
  EXPECT_EQ(fServer.RequestsFor("/loop.xml").size(), static_cast<size_t>(kMaxRedirectDocuments));

  // An update refreshes the watched comment feed conditionally; a watched item the feed no
  // longer delivered for more than a week loses its watch.
  TFixedClock clock(ModelNow() + 8);
  // The clock now stands eight days later.
  SetModelClock(&clock);
  fServer.Serve("/post.xml", 200, Rss({{"other", "Other"}}), "text/xml");
  Update({site});
  // The post is missing from the new feed and was last delivered eight days ago, so its watch is
  // dropped.
  EXPECT_FALSE(post->IsWatched());
  // The comment feed has still been requested only once.
  EXPECT_EQ(fServer.RequestsFor("/comments.xml").size(), 1u);
}

TEST(PageWithBaseTest, OnlyHtmlPagesGetABaseAndTheAddressCannotBreakOut) {
  struct TCase {
    std::string Page, Url, Expected;
  };
  // The query is dropped and the base is the directory; a host with no path gets "/"; text that is
  // not HTML is left alone; a quote and angle brackets are percent-encoded, so the address stays
  // within the attribute.
  const TCase cases[] = {
      {"<body>x", "http://h/a/b.html?q=1/2", "<BASE HREF=\"http://h/a/\">\r\n<body>x"},
      {"<FRAMESET>", "http://h", "<BASE HREF=\"http://h/\">\r\n<FRAMESET>"},
      {"plain text", "http://h/a/", "plain text"},
      {"<body>", "http://h/\"><script>/x",
       "<BASE HREF=\"http://h/%22%3E%3Cscript%3E/\">\r\n<body>"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PageWithBase(c.Page, c.Url), c.Expected) << c.Url;
  }
}

// A channel's user name and password go to its own server only: item links being resolved,
// an icon, offline pages and reply addresses on another server never receive them, even
// when that server asks for them.
TEST_F(FeedUpdateTest, CredentialsGoOnlyToTheFeedsOwnOrigin) {
  // A second server on its own port: another origin.
  TLoopbackHttpServer other;
  // Answers 401 with a Basic challenge to every request.
  const auto challenge = [](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_header("WWW-Authenticate", "Basic realm=\"other\"");
  };
  for (const char* path : {"/icon.ico", "/page.html", "/item.html", "/reply"}) {
    other.Handle(path, challenge);
  }
  const std::string date = "Mon, 04 Mar 2024 10:00:00 GMT";
  // The page on the feed's own server needs the same user name and password as the feed.
  fServer.ServeProtected("/own.html", test::TAuthScheme::Basic, "reader", "secret",
                         "<html><body>own page</body></html>");
  fServer.ServeProtected("/private.xml", test::TAuthScheme::Basic, "reader", "secret",
                         Rss({{"own", "Own", date, fServer.Url("/own.html")},
                              {"away", "Away", date, other.Url("/page.html")}}));
  TNewsFeedSite* site = Subscribe("/private.xml");
  site->Logon = true;
  site->User = "reader";
  site->Password = "secret";
  // The icon lies on the other server.
  site->Icon().IconUrl = other.Url("/icon.ico");
  Update({site});
  ASSERT_EQ(site->StatusText(), "OK");
  ASSERT_EQ(site->News().Count(), 2u);

  // Offline pages: the page job logs on at the feed's server only.
  for (const TNewsItemPtr& item : site->News().Items()) {
    item->SetOffline(true);
  }
  ASSERT_TRUE(fLoop.RunUntil(
      [&] {
        return !site->JobsRunning() && !other.RequestsFor("/page.html").empty() &&
               !fServer.RequestsFor("/own.html").empty();
      },
      10s));
  // Waits until any page job started after the first condition held has ended too.
  EXPECT_TRUE(fLoop.RunUntil([&] { return !site->JobsRunning(); }, 10s));
  for (const TNewsItemPtr& item : site->News().Items()) {
    if (item->Title == "Own") {
      EXPECT_NE(item->OfflinePage.find("own page"), std::string::npos);
    }
  }

  // Link resolution of a new entry whose link lies on the other server.
  site->ResolveUrls = true;
  // The new entry's link lies on the other server, so resolving it asks there.
  fServer.ServeProtected("/private.xml", test::TAuthScheme::Basic, "reader", "secret",
                         Rss({{"new", "New", date, other.Url("/item.html")}}));
  Update({site});

  // A reply whose comment address lies on the other server.
  TNewsItem reply;
  // The reply goes to the other server.
  reply.CommentApiUrl = other.Url("/reply");
  reply.Title = "Re: Own";
  // The other server answers 401, so the post fails.
  EXPECT_THROW(site->PostReply(reply), Exception);

  // Each of the four addresses was asked, and none received an Authorization header.
  for (const char* path : {"/icon.ico", "/page.html", "/item.html", "/reply"}) {
    SCOPED_TRACE(path);
    const auto requests = other.RequestsFor(path);
    EXPECT_FALSE(requests.empty());
    for (const auto& request : requests) {
      EXPECT_FALSE(request.HasHeader("Authorization"));
    }
  }
  const auto own = fServer.RequestsFor("/own.html");
  // At least one request for the own page carried Authorization.
  EXPECT_TRUE(std::any_of(own.begin(), own.end(),
                          [](const auto& request) { return request.HasHeader("Authorization"); }));
}

TEST_F(FeedUpdateTest, RepliesArePostedAsUtf8Xml) {
  fServer.Serve("/comments", 200, "ok");
  TNewsFeedSite* site = Subscribe("/feed.xml");
  TNewsItem reply;
  reply.CommentApiUrl = fServer.Url("/comments");
  reply.Title = "Re: Café <3";
  reply.Description = "Grüße & more";
  site->PostReply(reply);
  const auto posted = fServer.RequestsFor("/comments");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Method, "POST");
  EXPECT_EQ(posted[0].Header("Content-Type"), "text/xml; charset=utf-8");
  // Markup and ampersands in the reply are escaped in the posted XML.
  EXPECT_NE(posted[0].Body.find("<title>Re: Café &lt;3</title>"), std::string::npos)
      << posted[0].Body;
  EXPECT_NE(posted[0].Body.find("<description>Grüße &amp; more</description>"), std::string::npos);

  fServer.Serve("/closed", 403, "comments closed");
  reply.CommentApiUrl = fServer.Url("/closed");
  // A 403 answer to the post throws.
  EXPECT_THROW(site->PostReply(reply), Exception);
}

TEST_F(FeedUpdateTest, JobStatusReachesTheNodeOnlyWhileItIsNotUpdating) {
  TNewsFeedSite* site = Subscribe("/feed.xml");
  // The link passes a job's status, progress and errors to the site.
  TNodeJobLink link(*site);
  TDownloadJob job;
  link.Status(job, "Downloading", "page");
  EXPECT_EQ(site->StatusText(), "Downloading");
  link.Progress(job, 1, 3);
  // 1 of 3 gives 33 percent, rounded down.
  EXPECT_EQ(site->Progress(), 33);
  link.Progress(job, 0, 0);
  // A total of 0 gives -1: no progress to show.
  EXPECT_EQ(site->Progress(), -1);
  // While the site is updating, job status and errors are ignored.
  site->SetUpdateState(TUpdateState::Updating);
  link.Status(job, "Other", "");
  link.Error(job, "Broken", "");
  EXPECT_EQ(site->StatusText(), "Downloading");
  site->SetUpdateState(TUpdateState::Idle);
  link.Error(job, "Broken", "detail");
  // Once idle again, a job error puts the site in the Error state.
  EXPECT_EQ(site->UpdateState(), TUpdateState::Error);
}

} // namespace
} // namespace qs
