// Tests of the "Add Newsfeed Channel" wizard's logic: page order for each way in, weblog
// addresses, and the verification of real feeds from a loopback server by real update
// threads (good, broken, redirected and already subscribed feeds), Finish creating the
// channels with the chosen options in the chosen folder, and closing while feeds are
// verified.
#include "forms/rss_site_wiz.h"

#include "feeds/feed_jobs.h"
#include "feeds/http_site.h"
#include "feeds/news_feed_site.h"
#include "feeds/ocs.h"
#include "model/feed_list.h"
#include "model/folder.h"
#include "model/message_loop.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "tests/support/fixtures.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/content_job_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace qs {
namespace {

using namespace std::chrono_literals;

std::string Rss(const std::string& title, int items) {
  std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                    "</title><link>http://example.invalid/</link><description>d</description>";
  for (int i = 0; i < items; ++i) {
    xml += "<item><guid>" + title + std::to_string(i) + "</guid><title>Item " + std::to_string(i) +
           "</title></item>";
  }
  return xml + "</channel></rss>";
}

TEST(WeblogFeedUrlTest, AddressPatterns) {
  struct TCase {
    int Provider;
    bool Atom;
    const char* Url;
  };
  const std::vector<TCase> cases = {
      {0, false, "http://jo.blogspot.com/rss.xml"},
      {0, true, "http://jo.blogspot.com/atom.xml"},
      {1, false, "http://www.livejournal.com/users/jo/data/rss"},
      {2, true, "http://www.deadjournal.com/users/jo/data/atom"},
      {3, false, "http://jo.typepad.com/blog/index.rss"},
      {4, false, "http://journals.aol.com/jo/diary/rss.xml"},
      {5, false, "http://jo.blogware.com/blog/index.xml"},
      {6, false, "http://jo.blognation.com/blog/index.xml"},
      {7, true, "http://weblogs.asp.net/jo/Atom.aspx"},
      {7, false, "http://weblogs.asp.net/jo/Rss.aspx"},
      {8, false, "http://mblog.com/jo/index.rdf"},
      {9, false, "http://spaces.msn.com/members/jo/feed.rss"},
  };
  ASSERT_EQ(WeblogProviders().size(), 10u);
  for (const TCase& c : cases) {
    EXPECT_EQ(WeblogFeedUrl(c.Provider, " jo ", " diary ", c.Atom), c.Url) << c.Provider;
  }
}

struct TRecordingOwner : INotifier {
  std::vector<TMessageId> Sent;
  TMessageParam Send(TMessageId id, TMessageParam, TMessageParam) override {
    Sent.push_back(id);
    return 0;
  }
  void Post(TMessageId id, TMessageParam, TMessageParam) override { Sent.push_back(id); }
};

class FeedWizardTest : public testing::Test {
protected:
  void SetUp() override {
    BuildRoots().SetDataFolder(fFolder.Path().string());
    SetModelOptions(TModelOptions{});
    SetFeedJobManager(&fJobs);
    RegisterFeedNodeClasses();
    fTarget = Roots().Channels().Children().Add(std::make_unique<TFolder>());
    fTarget->Name = "Tech";
    fServer.Serve("/good.xml", 200, Rss("Good News", 3), "application/rss+xml");
    fServer.Serve("/other.xml", 200, Rss("Other News", 2), "application/rss+xml");
    fServer.Serve("/broken.xml", 200, "this is no feed at all", "text/plain");
    fServer.Redirect("/moved.xml", 301, fServer.Url("/other.xml"));
  }
  void TearDown() override {
    {
      std::lock_guard guard(fHeldLock);
      fHeldRelease = true;
    }
    fHeldReleased.notify_all();
    fWizard.reset();
    fJobs.Shutdown();
    SetFeedJobManager(nullptr);
  }

  // Wizard makes the wizard with CheckAfterCreate on, the program's default.
  TfrmRSSSiteWiz& Wizard() {
    fWizard =
        std::make_unique<TfrmRSSSiteWiz>(Roots().Channels(), fTarget, &fOwner, &fLoop,
                                         TSettingsStore(fFolder.Path() / "settings.ini"), true);
    fWizard->ShowError = [this](const std::string& caption, const std::string& text) {
      fMessages.push_back(caption + ": " + text);
    };
    fWizard->Ask = [this](const std::string& caption, const std::string& text) {
      fMessages.push_back(caption + "? " + text);
      return fAnswer;
    };
    return *fWizard;
  }

  // RunUntilIdle handles the end messages until no verification of the wizard runs.
  void RunUntilIdle() {
    ASSERT_TRUE(fLoop.RunUntil([this] { return fWizard->CanFree(); }, 20s));
  }

  // ServeHeld answers path only once CloseWhileHeld lets it (or after 10 s).
  void ServeHeld(const std::string& path, std::string body, std::string type) {
    fServer.Handle(path, [this, body, type](const httplib::Request&, httplib::Response& response) {
      std::unique_lock wait(fHeldLock);
      fHeldReleased.wait_for(wait, 10s, [&] { return fHeldRelease; });
      response.set_content(body, type);
    });
  }

  // CloseWhileHeld closes the wizard while its downloads wait for the server: it may not be
  // freed until every update has reported its end, and then nothing of it runs.
  void CloseWhileHeld() {
    bool freeable = false;
    fWizard->OnFreeable = [&] {
      freeable = true;
    };
    EXPECT_FALSE(fWizard->Close());
    {
      std::lock_guard guard(fHeldLock);
      fHeldRelease = true;
    }
    fHeldReleased.notify_all();
    ASSERT_TRUE(fLoop.RunUntil([&] { return freeable; }, 20s));
    EXPECT_TRUE(fWizard->CanFree());
    fWizard.reset();
    EXPECT_EQ(Roots().RunningQueue().Count(), 0u);
  }

  std::vector<std::string> Names(const TFolder& folder) const {
    std::vector<std::string> names;
    for (const auto& child : folder.Children()) {
      names.push_back(child->Name);
    }
    return names;
  }

  test::TempDir fFolder;
  test::TLoopbackHttpServer fServer;
  TContentJobManager fJobs;
  TRecordingOwner fOwner;
  std::unique_ptr<TfrmRSSSiteWiz> fWizard;
  // Only the messages of the main thread reach the wizard, as in the window.
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) -> TMessageParam {
    if (fWizard && TMessageLoop::IsMainThreadMessage(id)) {
      fWizard->HandleMessage(id, w, l);
    }
    return 0;
  }};
  TFolder* fTarget = nullptr;
  std::mutex fHeldLock;
  std::condition_variable fHeldReleased;
  bool fHeldRelease = false;
  std::vector<std::string> fMessages;
  bool fAnswer = true;
};

TEST_F(FeedWizardTest, PagesOfEachWayIn) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({}, false, {});
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kStart);
  EXPECT_EQ(wizard.Title(), "New Channel");
  struct TCase {
    TFeedWizardOption Option;
    std::vector<int> Pages;
  };
  const std::vector<TCase> cases = {
      {TFeedWizardOption::Address, {TfrmRSSSiteWiz::kLocation, TfrmRSSSiteWiz::kName}},
      {TFeedWizardOption::Weblog,
       {TfrmRSSSiteWiz::kWeblog, TfrmRSSSiteWiz::kLocation, TfrmRSSSiteWiz::kName}},
      {TFeedWizardOption::Search,
       {TfrmRSSSiteWiz::kSearch, TfrmRSSSiteWiz::kLocation, TfrmRSSSiteWiz::kName}},
  };
  for (const TCase& c : cases) {
    wizard.SetOption(c.Option);
    std::vector<int> pages;
    for (int page = 0; page < wizard.PageCount(); ++page) {
      if (!wizard.Skip(page) && page != TfrmRSSSiteWiz::kStart &&
          page < TfrmRSSSiteWiz::kProperties) {
        pages.push_back(page);
      }
    }
    EXPECT_EQ(pages, c.Pages);
    EXPECT_FALSE(wizard.Skip(TfrmRSSSiteWiz::kProperties));
    EXPECT_FALSE(wizard.Skip(TfrmRSSSiteWiz::kFolder));
    EXPECT_FALSE(wizard.Skip(TfrmRSSSiteWiz::kFinish));
  }
}

TEST_F(FeedWizardTest, WeblogPageBuildsTheAddressForTheLocationPage) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({}, false, {});
  wizard.SetOption(TFeedWizardOption::Weblog);
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kWeblog);
  EXPECT_FALSE(wizard.Buttons().NextEnabled); // the placeholder is no user name
  wizard.SetProvider(4);
  EXPECT_TRUE(wizard.BlogNameEnabled());
  EXPECT_FALSE(wizard.FormatEnabled());
  wizard.SetUserName(" jo ");
  wizard.SetBlogName("diary");
  EXPECT_TRUE(wizard.Buttons().NextEnabled);
  EXPECT_EQ(wizard.WeblogUrl(), "http://journals.aol.com/jo/diary/rss.xml");
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_EQ(wizard.Address, "http://journals.aol.com/jo/diary/rss.xml");
  EXPECT_EQ(wizard.Name, "jo");
}

TEST_F(FeedWizardTest, SearchPageBuildsTheResultFeedOfTheShippedEngines) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.SearchFolder = test::FixturePath("../../data/Search");
  wizard.Setup({}, false, {});
  wizard.SetOption(TFeedWizardOption::Search);
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSearch);
  ASSERT_FALSE(wizard.Engines().empty());
  EXPECT_EQ(wizard.Engine(), 0);
  EXPECT_FALSE(wizard.Buttons().NextEnabled); // the placeholder is no search
  wizard.SetKeywords("c++ ");
  EXPECT_TRUE(wizard.Buttons().NextEnabled);
  EXPECT_NE(wizard.SearchUrl().find("c%2B%2B"), std::string::npos) << wizard.SearchUrl();
  const std::string url = wizard.SearchUrl();
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_EQ(wizard.Address, url);
  EXPECT_EQ(wizard.Name, "Search results for c++");
  // Back on the search page, what the user typed is kept.
  wizard.Prev();
  EXPECT_EQ(wizard.Keywords, "c++ ");
}

TEST_F(FeedWizardTest, OneAddressVerifiedThenCreatedInTheChosenFolder) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.FixupCountOf = [](const TSite& site) {
    return dynamic_cast<const TNewsFeedSite&>(site).FixupCount;
  };
  wizard.Setup({fServer.Url("/good.xml")}, false, {});
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_FALSE(wizard.Buttons().PrevEnabled); // every earlier page is skipped
  EXPECT_TRUE(wizard.Buttons().NextEnabled);
  wizard.Next();
  EXPECT_TRUE(wizard.StatusVisible());
  EXPECT_TRUE(wizard.StopEnabled());
  EXPECT_FALSE(wizard.Buttons().NextEnabled);
  EXPECT_FALSE(wizard.Buttons().CancelEnabled);
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kName);
  EXPECT_EQ(wizard.Name, "Good News");
  EXPECT_TRUE(wizard.FixupNote().empty());
  wizard.SetName("My news");
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kProperties);
  wizard.Properties.CheckH = "2";
  wizard.Properties.ShowNewsTicker = false;
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kFolder);
  EXPECT_EQ(wizard.TargetFolder(), fTarget);
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kFinish);
  EXPECT_TRUE(wizard.Buttons().FinishVisible);

  const std::vector<TSite*> created = wizard.Finish();
  ASSERT_EQ(created.size(), 1u);
  auto* site = dynamic_cast<TNewsFeedSite*>(created.front());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->Parent(), fTarget);
  EXPECT_EQ(site->Name, "My news");
  EXPECT_EQ(site->Url, fServer.Url("/good.xml"));
  EXPECT_EQ(site->News().Count(), 3u); // the news of its verification
  EXPECT_NEAR(site->Schedule.CheckInterval, 2 / 24.0, 1e-9);
  EXPECT_FALSE(site->Actions.ShowTicker);
  EXPECT_EQ(site->Notifier(), &fOwner);
  EXPECT_TRUE(site->Modified());
  // A verified channel is not queued again.
  EXPECT_EQ(fOwner.Sent, (std::vector<TMessageId>{msg::kContentChanged, msg::kRebuildTree}));
  EXPECT_FALSE(site->IsWaiting());
}

TEST_F(FeedWizardTest, BrokenAddressKeepsTheUserOnTheLocationPage) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({fServer.Url("/broken.xml")}, false, {});
  wizard.Next();
  RunUntilIdle();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_FALSE(wizard.StatusText().empty());
  EXPECT_NE(wizard.StatusText(), "OK");
  EXPECT_TRUE(wizard.Buttons().NextEnabled);
  EXPECT_TRUE(wizard.Buttons().CancelEnabled);
  // Without verification the address is taken as it is, and the channel is queued on
  // Finish.
  wizard.DownloadAndVerify = false;
  wizard.SetAddress(fServer.Url("/other.xml"));
  wizard.Logon = true;
  wizard.User = "me";
  wizard.Password = "secret";
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kName);
  wizard.SetName("Unverified");
  wizard.Next();
  wizard.Next();
  wizard.Next();
  const std::vector<TSite*> created = wizard.Finish();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->Url, fServer.Url("/other.xml"));
  EXPECT_TRUE(created[0]->Logon);
  EXPECT_EQ(created[0]->User, "me");
  EXPECT_EQ(created[0]->Password, "secret");
  EXPECT_TRUE(created[0]->IsWaiting());
  ASSERT_GE(fOwner.Sent.size(), 3u);
  EXPECT_EQ(fOwner.Sent[0], msg::kContentChanged);
  EXPECT_EQ(fOwner.Sent[1], msg::kRebuildTree);
  EXPECT_EQ(fOwner.Sent.back(), msg::kStartWaiting);
  created[0]->UnqueueUpdate();
}

TEST_F(FeedWizardTest, AddressAlreadySubscribedAsksFirst) {
  auto* existing = fTarget->Children().Add(std::make_unique<TNewsFeedSite>());
  existing->Name = "Old";
  existing->Url = fServer.Url("/good.xml");
  TfrmRSSSiteWiz& wizard = Wizard();
  std::string url = fServer.Url("/good.xml");
  url.replace(url.find("http"), 4, "HTTP"); // addresses are compared without case
  wizard.Setup({url}, false, {});
  fAnswer = false;
  wizard.Next();
  EXPECT_EQ(fMessages,
            std::vector<std::string>{"Error? Channel \"Old\" already exists. Add it anyway?"});
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kLocation);
  EXPECT_TRUE(wizard.CanFree()); // nothing was started
}

TEST_F(FeedWizardTest, SeveralAddressesVerifiedTogether) {
  auto* existing = fTarget->Children().Add(std::make_unique<TNewsFeedSite>());
  existing->Name = "Old";
  existing->Url = fServer.Url("/dup.xml");
  TfrmRSSSiteWiz& wizard = Wizard();
  const std::vector<std::string> addresses = {fServer.Url("/good.xml"), fServer.Url("/broken.xml"),
                                              fServer.Url("/moved.xml"), fServer.Url("/dup.xml")};
  wizard.Setup(addresses, false, {});
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kVerify);
  EXPECT_FALSE(wizard.Buttons().PrevEnabled);
  ASSERT_EQ(wizard.Rows().size(), 4u);
  for (const TVerifyRow& row : wizard.Rows()) {
    EXPECT_TRUE(row.Ticked);
    EXPECT_EQ(row.Name(), "");
  }
  wizard.Next();
  EXPECT_FALSE(wizard.Buttons().CancelEnabled);
  RunUntilIdle();

  const auto& rows = wizard.Rows();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kVerify); // errors keep the user here
  EXPECT_EQ(wizard.ErrorCount(), 2);
  EXPECT_EQ(wizard.StatusText(), "Errors found: 2");
  EXPECT_EQ(wizard.ProgressPosition(), 3);
  EXPECT_EQ(wizard.ProgressMaximum(), 3);
  EXPECT_EQ(rows[0].Name(), "Good News");
  EXPECT_EQ(rows[0].Mark, kMarkVerified);
  EXPECT_TRUE(rows[0].Ticked);
  EXPECT_EQ(rows[1].Mark, kMarkVerified | kMarkFailed);
  EXPECT_FALSE(rows[1].Ticked);
  EXPECT_EQ(rows[2].Name(), "Other News");
  EXPECT_EQ(rows[2].Mark, kMarkVerified);
  EXPECT_EQ(rows[3].Status, "Already exists");
  EXPECT_EQ(rows[3].Mark, kMarkVerified | kMarkFailed);
  EXPECT_FALSE(rows[3].Ticked);
  EXPECT_TRUE(wizard.Buttons().NextEnabled);

  // The ticked rows are verified now: Next moves on.
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kProperties);
  wizard.Next();
  wizard.Next();
  const std::vector<TSite*> created = wizard.Finish();
  EXPECT_EQ(Names(*fTarget), (std::vector<std::string>{"Old", "Good News", "Other News"}));
  ASSERT_EQ(created.size(), 2u);
  // A feed that moved for good is subscribed at its new address.
  EXPECT_EQ(created[1]->Url, fServer.Url("/other.xml"));
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeedWizardTest, NothingTickedOrVerificationOff) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({fServer.Url("/good.xml"), fServer.Url("/broken.xml")}, false, {"A", "B"});
  wizard.SetTicked(0, false);
  wizard.SetTicked(1, false);
  wizard.Next();
  EXPECT_EQ(fMessages, std::vector<std::string>{
                           "Error: No channels selected. Check at least one channel to proceed."});
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kVerify);
  // Without verification every ticked row is taken as it is.
  wizard.SetTicked(1, true);
  wizard.VerifyChannels = false;
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kProperties);
  EXPECT_TRUE(wizard.CanFree());
  wizard.Next();
  wizard.Next();
  const std::vector<TSite*> created = wizard.Finish();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->Name, "B");
  EXPECT_TRUE(created[0]->IsWaiting()); // unverified: queued
  created[0]->UnqueueUpdate();
}

TEST_F(FeedWizardTest, ClosingWhileVerifyingWaitsForEveryUpdate) {
  ServeHeld("/slow.xml", Rss("Slow", 1), "application/rss+xml");
  TfrmRSSSiteWiz& wizard = Wizard();
  std::vector<std::string> addresses(7, fServer.Url("/slow.xml"));
  wizard.Setup(addresses, false, {});
  wizard.Next();
  int running = 0;
  for (const TVerifyRow& row : wizard.Rows()) {
    running += row.Site->IsUpdating() ? 1 : 0;
  }
  EXPECT_EQ(running, TfrmRSSSiteWiz::kMaxVerifications);
  CloseWhileHeld();
}

// --- The directory route ---------------------------------------------------------------------

std::string Opml(const std::vector<std::pair<std::string, std::string>>& feeds) {
  std::string xml = "<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>Loopback "
                    "Directory</title></head><body>";
  for (const auto& [title, url] : feeds) {
    xml += "<outline text=\"" + title + "\" type=\"rss\" xmlUrl=\"" + url + "\"/>";
  }
  return xml + "</body></opml>";
}

// DirectoryList makes the user's directory list with one entry per (title, address).
std::unique_ptr<TFolder>
DirectoryList(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto list = std::make_unique<TFolder>();
  for (const auto& [title, url] : entries) {
    auto entry = std::make_unique<TFeedList>();
    entry->Title = title;
    entry->Url = url;
    list->Children().Add(std::move(entry));
  }
  return list;
}

TEST_F(FeedWizardTest, DirectoryStartRules) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Addresses;
    bool Directory;
    bool SimpleMode;
    int Page;
    int Index;        // the selected directory entry
    bool ListVisible; // the list box shows
    std::string Address;
  };
  const std::vector<TCase> cases = {
      {"one known directory",
       {"HTTP://DIR.EXAMPLE/B.OPML"},
       true,
       false,
       TfrmRSSSiteWiz::kDirectory,
       1,
       true,
       "http://dir.example/b.opml"},
      {"one unknown directory",
       {" http://other.example/x.opml "},
       true,
       false,
       TfrmRSSSiteWiz::kDirectory,
       -1,
       false,
       "http://other.example/x.opml"},
      {"one feed",
       {"http://dir.example/b.opml"},
       false,
       false,
       TfrmRSSSiteWiz::kLocation,
       0,
       true,
       ""},
      {"several feeds",
       {"http://a.example/", "http://b.example/"},
       true,
       false,
       TfrmRSSSiteWiz::kVerify,
       0,
       true,
       ""},
      {"no address", {}, false, true, TfrmRSSSiteWiz::kStart, 0, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrmRSSSiteWiz& wizard = Wizard();
    wizard.SimpleMode = c.SimpleMode;
    wizard.SetDirectoryList(
        DirectoryList({{"A", "http://dir.example/a.opml"}, {"B", "http://dir.example/b.opml"}}));
    wizard.Setup(c.Addresses, c.Directory, {});
    EXPECT_EQ(wizard.ActivePage(), c.Page);
    EXPECT_EQ(wizard.DirectoryOffered(), !c.SimpleMode);
    EXPECT_EQ(wizard.ManageEnabled(), !c.SimpleMode);
    if (c.Page == TfrmRSSSiteWiz::kDirectory) {
      EXPECT_EQ(wizard.Title(), "Select OCS\\OPML Directory");
      EXPECT_EQ(wizard.Option(), TFeedWizardOption::Directory);
      EXPECT_EQ(wizard.DirectoryIndex(), c.Index);
      EXPECT_EQ(wizard.DirectoryListVisible(), c.ListVisible);
      EXPECT_EQ(wizard.DirectoryAddress, c.Address);
      EXPECT_TRUE(wizard.Buttons().NextEnabled);
      EXPECT_FALSE(wizard.StatusVisible());
    }
  }
}

TEST_F(FeedWizardTest, DirectoryPagesInOrderAndAddressSelectsEntries) {
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.SetDirectoryList(
      DirectoryList({{"A", "http://dir.example/a.opml"}, {"B", "http://dir.example/b.opml"}}));
  wizard.Setup({}, false, {});
  wizard.SetOption(TFeedWizardOption::Directory);
  std::vector<int> pages;
  for (int page = 0; page < wizard.PageCount(); ++page) {
    if (!wizard.Skip(page)) {
      pages.push_back(page);
    }
  }
  EXPECT_EQ(pages, (std::vector<int>{TfrmRSSSiteWiz::kStart, TfrmRSSSiteWiz::kDirectory,
                                     TfrmRSSSiteWiz::kSelect, TfrmRSSSiteWiz::kVerify,
                                     TfrmRSSSiteWiz::kProperties, TfrmRSSSiteWiz::kFolder,
                                     TfrmRSSSiteWiz::kFinish}));
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kDirectory);
  // Entering forward selects the first entry.
  EXPECT_EQ(wizard.DirectoryIndex(), 0);
  EXPECT_EQ(wizard.DirectoryAddress, "http://dir.example/a.opml");
  EXPECT_FALSE(wizard.UseCachedEnabled());
  struct TCase {
    const char* Typed;
    int Index;
    bool Next;
  };
  const std::vector<TCase> cases = {
      {"http://DIR.example/b.opml", 1, true},
      {"http://dir.example/c.opml", -1, true},
      {"  ", -1, false},
      {"http://dir.example/a.opml", 0, true},
  };
  for (const TCase& c : cases) {
    wizard.SetDirectoryAddress(c.Typed);
    EXPECT_EQ(wizard.DirectoryIndex(), c.Index) << c.Typed;
    EXPECT_EQ(wizard.Buttons().NextEnabled, c.Next) << c.Typed;
  }
  // A cached document offers itself.
  wizard.DirectoryEntries()[1]->Cache = "<opml/>";
  wizard.SelectDirectory(1);
  EXPECT_TRUE(wizard.UseCachedEnabled());
  // The list given again (settings applied) keeps the index, or falls back to the first.
  wizard.SetDirectoryList(DirectoryList({{"X", "http://x.example/"}, {"Y", "http://y.example/"}}));
  EXPECT_EQ(wizard.DirectoryIndex(), 1);
  wizard.SetDirectoryList(DirectoryList({{"X", "http://x.example/"}}));
  EXPECT_EQ(wizard.DirectoryIndex(), 0);
  EXPECT_EQ(wizard.DirectoryAddress, "http://x.example/");
}

// A directory downloaded from the loopback server: a 200 fills the entry's cache and the
// select tree, the next visit asks conditionally and parses the cached copy on a 304, and a
// failed download keeps the user on the page with its status.
TEST_F(FeedWizardTest, DirectoryDownloadedConditionallyIntoTheSelectTree) {
  const std::string opml =
      Opml({{"Good", fServer.Url("/good.xml")}, {"Other", fServer.Url("/other.xml")}});
  std::atomic<int> full{0};
  fServer.Handle("/dir.opml", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == "\"v1\"") {
      response.status = 304;
      return;
    }
    ++full;
    response.set_header("ETag", "\"v1\"");
    response.set_content(opml, "text/x-opml");
  });
  fServer.Serve("/dir.rdf", 200, test::ReadFixture("directory/ocs_directory.rdf"),
                "application/rdf+xml");
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.SetDirectoryList(DirectoryList({{"Loopback", fServer.Url("/dir.opml")}}));
  wizard.Setup({fServer.Url("/dir.opml")}, true, {});
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kDirectory);

  // 200: the document becomes the entry's cache and the select page shows it.
  wizard.Next();
  EXPECT_TRUE(wizard.StatusVisible());
  EXPECT_FALSE(wizard.Buttons().PrevEnabled);
  EXPECT_FALSE(wizard.Buttons().CancelEnabled);
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  EXPECT_TRUE(wizard.Buttons().NextEnabled);
  TFeedList& entry = *wizard.DirectoryEntries()[0];
  EXPECT_EQ(entry.Cache, opml);
  EXPECT_EQ(entry.ETag, "\"v1\"");
  EXPECT_TRUE(wizard.DirectoryListChanged());
  std::vector<std::string> texts;
  for (const TSelectRow& row : wizard.SelectRows()) {
    texts.push_back(std::string(static_cast<size_t>(row.Depth), '-') + row.Text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Loopback Directory", "-Good", "-Other"}));

  // Back and Next again: a 304 parses the cached page.
  wizard.Prev();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kDirectory);
  wizard.Directory().Clear();
  wizard.Next();
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  EXPECT_EQ(full.load(), 1);
  EXPECT_EQ(fServer.RequestsFor("/dir.opml").back().Header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(wizard.SelectRows().size(), 3u);

  // The cached copy without any download.
  wizard.Prev();
  wizard.UseCached = true;
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  EXPECT_EQ(fServer.RequestsFor("/dir.opml").size(), 2u);

  // An OCS directory typed as an address (no entry: an unconditional download).
  wizard.Prev();
  wizard.UseCached = false;
  wizard.SetDirectoryAddress(fServer.Url("/dir.rdf"));
  wizard.Next();
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  EXPECT_EQ(wizard.Directory().Title, "Example Directory");
  EXPECT_FALSE(fServer.RequestsFor("/dir.rdf").back().HasHeader("If-None-Match"));

  // Failures keep the user on the page with the reason, the buttons allowed again.
  struct TCase {
    std::string Address;
    std::string Status;
  };
  const std::vector<TCase> failures = {
      {fServer.Url("/missing.opml"), "Not Found"},
      {"gopher://dir.example/", "Unknown Protocol"},
  };
  wizard.Prev();
  for (const TCase& c : failures) {
    ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kDirectory);
    wizard.SetDirectoryAddress(c.Address);
    wizard.Next();
    RunUntilIdle();
    EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kDirectory) << c.Address;
    EXPECT_EQ(wizard.StatusText(), c.Status);
    EXPECT_TRUE(wizard.Hold());
    EXPECT_FALSE(wizard.StopEnabled());
    EXPECT_TRUE(wizard.Buttons().NextEnabled && wizard.Buttons().CancelEnabled);
  }
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeedWizardTest, SelectPageRules) {
  TfrmRSSSiteWiz& wizard = Wizard();
  const std::string path = (fFolder.Path() / "dir.rdf").string();
  { std::ofstream(path) << test::ReadFixture("directory/ocs_directory.rdf"); }
  wizard.Setup({"file://" + path}, true, {});
  wizard.Next();
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  const std::vector<TSelectRow> rows = wizard.SelectRows();
  struct TRow {
    int Depth;
    std::string Text;
    bool Checkable;
    std::string Details;
  };
  const std::vector<TRow> expected = {
      {0, "Example Directory", false,
       "OCS Directory: Example Directory\nLink: http://dir.example/\nCreator: Dir Keeper\n"
       "Description:\nFeeds worth reading"},
      {1, "News", false,
       "Channel: News\nLink: http://news.example/\nCreator: Newsroom\nSubject: World\n"
       "Description:\nDaily news"},
      {2, "Format1", true,
       "Format: http://my.netscape.com/publish/formats/rss-0.91.dtd\n"
       "Link: http://news.example/rss091.xml\nLanguage: en\nUpdate period: hourly\n"
       "Update frequency: 2\nUpdate base: 2000-01-01T12:00+00:00"},
      {2, "Format2", true,
       "Format: http://purl.org/rss/1.0/\nLink: http://news.example/index.rdf\nLanguage: de"},
      // A channel with one feed is a single row showing the feed's details.
      {1, "Blog", true, "Format: \nLink: http://blog.example/feed"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Depth, expected[i].Depth) << i;
    EXPECT_EQ(rows[i].Text, expected[i].Text) << i;
    EXPECT_EQ(rows[i].Format != nullptr, expected[i].Checkable) << i;
    EXPECT_EQ(wizard.Details(rows[i]), expected[i].Details) << i;
  }

  // Nothing ticked: Next refuses.
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  EXPECT_EQ(fMessages, (std::vector<std::string>{
                           "Error: No channels selected. Check at least one channel to proceed."}));
  fMessages.clear();

  // Search: words split at blanks, ";" and ","; all must occur in the title, any case.
  struct TSearch {
    const char* Text;
    size_t Rows;
  };
  const std::vector<TSearch> searches = {{"news", 4},  {"BLOG", 2},      {" ; , ", 5},
                                         {"ne,ws", 4}, {"news blog", 1}, {"", 5}};
  for (const TSearch& search : searches) {
    wizard.SearchText = search.Text;
    wizard.Search();
    EXPECT_EQ(wizard.SelectRows().size(), search.Rows) << search.Text;
  }
  // Select All ticks only what is shown; a hidden ticked feed still counts for Next.
  wizard.SearchText = "blog";
  wizard.Search();
  wizard.SelectAll(true);
  wizard.SearchText = "news";
  wizard.Search();
  EXPECT_FALSE(wizard.SelectRows()[2].Format->Selected);
  wizard.SetSelected(*wizard.SelectRows()[3].Format, true);
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kVerify);
  ASSERT_EQ(wizard.Rows().size(), 2u);
  EXPECT_EQ(wizard.Rows()[0].Name(), "News");
  EXPECT_EQ(wizard.Rows()[0].Address(), "http://news.example/index.rdf");
  EXPECT_EQ(wizard.Rows()[1].Name(), "Blog");
  EXPECT_EQ(wizard.Rows()[1].Address(), "http://blog.example/feed");
  EXPECT_TRUE(wizard.DirectoryListChanged());
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeedWizardTest, DirectoryFeedsVerifiedAndCreatedInTheChosenFolder) {
  fServer.Serve("/dir.opml", 200,
                Opml({{"Good", fServer.Url("/good.xml")}, {"Other", fServer.Url("/moved.xml")}}),
                "text/x-opml");
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({}, false, {});
  wizard.SetOption(TFeedWizardOption::Directory);
  wizard.Next();
  wizard.SetDirectoryAddress(fServer.Url("/dir.opml"));
  wizard.Next();
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kSelect);
  wizard.SelectAll(true);
  wizard.Next();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kVerify);
  wizard.Next();
  RunUntilIdle();
  ASSERT_EQ(wizard.ActivePage(), TfrmRSSSiteWiz::kProperties);
  wizard.Next();
  wizard.Next();
  const std::vector<TSite*> created = wizard.Finish();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(Names(*fTarget), (std::vector<std::string>{"Good News", "Other News"}));
  EXPECT_EQ(created[1]->Url, fServer.Url("/other.xml"));
  // Verified channels hold their news: nothing is queued again.
  EXPECT_EQ(std::count(fOwner.Sent.begin(), fOwner.Sent.end(), msg::kStartWaiting), 0);
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(FeedWizardTest, ClosingWhileADirectoryDownloadsWaitsForItsEnd) {
  ServeHeld("/slow.opml", Opml({{"Good", fServer.Url("/good.xml")}}), "text/x-opml");
  TfrmRSSSiteWiz& wizard = Wizard();
  wizard.Setup({fServer.Url("/slow.opml")}, true, {});
  wizard.Next();
  EXPECT_TRUE(wizard.Fetcher().IsUpdating());
  EXPECT_TRUE(wizard.StopEnabled());
  CloseWhileHeld();
}

TEST(HideCredentialsTest, PasswordsNeverShow) {
  struct TCase {
    const char* Text;
    const char* Password;
    const char* Shown;
  };
  const std::vector<TCase> cases = {
      {"Could not resolve http://jo:s3cret@dir.example/x", "",
       "Could not resolve http://jo:***@dir.example/x"},
      {"Login s3cret refused", "s3cret", "Login *** refused"},
      {"https://jo@dir.example/ fine", "", "https://jo@dir.example/ fine"},
      {"ftp://a:b@h/ and http://c:d@i/", "", "ftp://a:***@h/ and http://c:***@i/"},
      {"Not Found", "s3cret", "Not Found"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(HideCredentials(c.Text, c.Password), c.Shown) << c.Text;
  }
}

} // namespace
} // namespace qs
