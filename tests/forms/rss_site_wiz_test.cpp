// Tests of the "Add Newsfeed Channel" wizard's logic: page order for each way in, weblog
// addresses, and the verification of real feeds from a loopback server by real update
// threads (good, broken, redirected and already subscribed feeds), Finish creating the
// channels with the chosen options in the chosen folder, and closing while feeds are
// verified.
#include "forms/rss_site_wiz.h"

#include "feeds/feed_jobs.h"
#include "feeds/news_feed_site.h"
#include "model/folder.h"
#include "model/message_loop.h"
#include "model/model_options.h"
#include "model/model_roots.h"
#include "tests/support/fixtures.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "transfer/content_job_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>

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
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  fServer.Handle("/slow.xml", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock wait(lock);
    released.wait_for(wait, 10s, [&] { return release; });
    response.set_content(Rss("Slow", 1), "application/rss+xml");
  });
  TfrmRSSSiteWiz& wizard = Wizard();
  std::vector<std::string> addresses(7, fServer.Url("/slow.xml"));
  wizard.Setup(addresses, false, {});
  wizard.Next();
  int running = 0;
  for (const TVerifyRow& row : wizard.Rows()) {
    running += row.Site->IsUpdating() ? 1 : 0;
  }
  EXPECT_EQ(running, TfrmRSSSiteWiz::kMaxVerifications);

  bool freeable = false;
  wizard.OnFreeable = [&] {
    freeable = true;
  };
  EXPECT_FALSE(wizard.Close());
  {
    std::lock_guard guard(lock);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(fLoop.RunUntil([&] { return freeable; }, 20s));
  EXPECT_TRUE(wizard.CanFree());
  fWizard.reset();
  EXPECT_EQ(Roots().RunningQueue().Count(), 0u);
}

} // namespace
} // namespace qs
