// Tests of the stamps journal through real sessions on a temporary data folder, against a
// loopback server that hands out ETags and answers 304 to the current one: a round of
// "not modified" writes only the journal, a load merges it, a real save folds an entry in,
// and a process killed at any moment of its rounds loses no news.
#include "session/application_session.h"

#include "feeds/news_feed_site.h"
#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"
#include "foundation/filer/qs_writer.h"
#include "model/clock.h"
#include "model/message_loop.h"
#include "model/model_roots.h"
#include "session/node_saver.h"
#include "storage/stamp_journal.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace qs {
namespace {

using namespace std::chrono_literals;

// TGrowingFeed serves one feed whose items grow by one whenever Publish is called; its ETag
// is the number of items, and a request naming the current ETag is answered 304.
class TGrowingFeed {
public:
  void Install(test::TLoopbackHttpServer& server, const std::string& path) {
    server.Handle(path, [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(fLock);
      const std::string etag = "\"" + std::to_string(fCount) + "\"";
      if (request.get_header_value("If-None-Match") == etag) {
        response.status = 304;
        return;
      }
      std::string body = "<rss version=\"2.0\"><channel><title>Growing</title>";
      for (int i = fCount; i >= 1; --i) {
        body += Format("<item><title>Item %d</title><guid>item-%d</guid><description>%s"
                       "</description></item>",
                       i, i, fPadding.c_str());
      }
      body += "</channel></rss>";
      response.set_header("ETag", etag);
      response.set_content(body, "application/rss+xml");
    });
  }
  void Publish() {
    std::lock_guard guard(fLock);
    ++fCount;
  }
  int Count() {
    std::lock_guard guard(fLock);
    return fCount;
  }

private:
  std::mutex fLock;
  int fCount = 1;
  // Long descriptions make node files big enough that their saves take a while.
  const std::string fPadding = std::string(2000, 'x');
};

class StampJournalTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetModelClock(&fClock);
    for (int i = 0; i < 2; ++i) {
      fFeeds[i].Install(fServer, Format("/feed%d.xml", i));
    }
  }
  void TearDown() override {
    Close();
    SetModelClock(nullptr);
  }

  std::filesystem::path Data() const { return fFolder.Path() / "data"; }
  std::filesystem::path JournalFile() const { return Data() / kJournalFile; }

  TApplicationSession& Open() {
    TApplicationSessionOptions options;
    options.DataFolder = Data();
    TConfiguration settings;
    settings.SetDoNotDownloadFavicon(true);
    options.Settings = settings;
    fSession = std::make_unique<TApplicationSession>(std::move(options), &fLoop);
    return *fSession;
  }
  void Close() {
    if (fSession != nullptr) {
      EXPECT_TRUE(fSession->SaveModified().empty());
      fSession.reset();
    }
  }

  // Subscribe adds the two loopback feeds and writes the tree with their node files.
  void Subscribe() {
    for (int i = 0; i < 2; ++i) {
      auto site = std::make_unique<TNewsFeedSite>();
      site->Guid = TGuid::NewGuid();
      site->Name = Format("Feed %d", i);
      site->Url = fServer.Url(Format("/feed%d.xml", i));
      Roots().Channels().Children().Add(std::move(site));
    }
    fSession->Database().FlushToDisk(true);
  }
  TNewsFeedSite& Channel(int i) {
    return dynamic_cast<TNewsFeedSite&>(*Roots().Channels().Children().At(i));
  }

  // Round updates every channel an hour after the last round.
  void Round() {
    fClock.Advance(1.0 / 24);
    fSession->Update({&Roots().Channels()});
    fLoop.RunUntil([&] { return fSession->ShutdownDone(); });
    fLoop.ProcessMessages(0ms);
  }

  // FolderFiles maps every file of the data folder but the journal to its bytes.
  std::map<std::string, std::string> FolderFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Data())) {
      if (entry.is_regular_file() && entry.path() != JournalFile()) {
        files[entry.path().string()] = ReadWholeFile(entry.path());
      }
    }
    return files;
  }

  test::TempDir fFolder;
  test::TLoopbackHttpServer fServer;
  TGrowingFeed fFeeds[2];
  TFixedClock fClock{EncodeDate(2026, 3, 10) + 0.5};
  TMessageLoop fLoop{[this](TMessageId id, TMessageParam w, TMessageParam l) {
    return fSession != nullptr ? fSession->Handle(id, w, l) : 0;
  }};
  std::unique_ptr<TApplicationSession> fSession;
};

TEST_F(StampJournalTest, ARoundOfNotModifiedWritesOnlyTheJournalAndALoadMergesIt) {
  Open();
  Subscribe();
  Round();
  Close();
  const auto before = FolderFiles();
  EXPECT_FALSE(std::filesystem::exists(JournalFile())) << "the first round fetched news";

  Open();
  Round();
  const TDateTime checked = fClock.Now();
  EXPECT_EQ(Channel(0).StatusText(), "Not modified");
  Close();
  EXPECT_EQ(FolderFiles(), before) << "a round of 304 rewrote a file besides the journal";
  ASSERT_TRUE(std::filesystem::exists(JournalFile()));

  Open();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Channel(i).Schedule.LastChecked, checked);
    EXPECT_EQ(Channel(i).Schedule.LastUpdated, checked);
    EXPECT_EQ(Channel(i).ETag, "\"1\"");
    EXPECT_EQ(Channel(i).News().Count(), 1);
    EXPECT_TRUE(Channel(i).StampsModified());
  }
  EXPECT_EQ(fSession->Database().Journal().Count(), 2u);
}

TEST_F(StampJournalTest, ARealSaveFoldsTheEntryInAndTheJournalShrinks) {
  Open();
  Subscribe();
  Round();
  fSession->WaitForSaves();
  Round();
  const auto fullSize = std::filesystem::file_size(JournalFile());
  EXPECT_EQ(fSession->Database().Journal().Count(), 2u);

  fFeeds[0].Publish();
  Round();
  const TDateTime checked = fClock.Now();
  Close();
  EXPECT_LT(std::filesystem::file_size(JournalFile()), fullSize);

  Open();
  EXPECT_EQ(fSession->Database().Journal().Count(), 1u) << "the feed with news is in its file";
  EXPECT_EQ(Channel(0).News().Count(), 2);
  EXPECT_EQ(Channel(0).Schedule.LastChecked, checked);
  EXPECT_FALSE(Channel(0).StampsModified());
  EXPECT_EQ(Channel(1).Schedule.LastChecked, checked);
  EXPECT_TRUE(Channel(1).StampsModified());
}

TEST_F(StampJournalTest, AProcessKilledBetweenJournalAndNodeFileLosesNoNews) {
  Open();
  Subscribe();
  Round();
  Close();
  std::mt19937 random(22);
  for (int attempt = 0; attempt < 6; ++attempt) {
    // While the child runs its rounds, news arrives on one feed now and then; every other
    // answer is a 304, so journal writes and node file saves interleave.
    std::atomic<bool> publishing{true};
    std::thread publisher([&] {
      while (publishing) {
        fFeeds[attempt % 2].Publish();
        std::this_thread::sleep_for(20ms);
      }
    });
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        Open();
        for (int round = 0; round < 5; ++round) {
          Round();
        }
        fSession->SaveModified();
        fSession.reset();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 200));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    publishing = false;
    publisher.join();

    // Whatever the journal says, the next round must bring every item the server has.
    fClock.Advance(30);
    Open();
    Round();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Channel(i).News().Count(), fFeeds[i].Count())
          << "feed " << i << " after kill " << attempt;
    }
    Close();
  }
}

TEST_F(StampJournalTest, ADamagedJournalIsKeptAsideReportedAndTakenAsEmpty) {
  Open();
  Subscribe();
  Round();
  Close();
  TQSWriter writer;
  writer.WriteIdent("Something else");
  WriteFileAtomically(JournalFile(), writer.Data());

  Open();
  const std::vector<std::string>& warnings = fSession->Database().Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Unknown journal header \"Something else\"\r\nFile: " + JournalFile().string() +
                "\r\nA copy of the file was kept as " + JournalFile().string() + ".bad.");
  EXPECT_TRUE(std::filesystem::exists(JournalFile().string() + ".bad"));
  EXPECT_EQ(fSession->Database().Journal().Count(), 0u);
  EXPECT_EQ(Channel(0).News().Count(), 1);
}

// TBlockedSave is a node whose file save waits until the test lets it go.
class TBlockedSave : public TNodeItem {
public:
  void SaveNodeFile(bool) override {
    std::unique_lock guard(Lock);
    Entered = true;
    Changed.notify_all();
    Changed.wait(guard, [&] { return Released; });
    ++Saves;
  }
  void Release() {
    std::lock_guard guard(Lock);
    Released = true;
    Changed.notify_all();
  }
  void WaitUntilSaving() {
    std::unique_lock guard(Lock);
    Changed.wait(guard, [&] { return Entered; });
  }

  std::mutex Lock;
  std::condition_variable Changed;
  bool Entered = false;
  bool Released = false;
  int Saves = 0;
};

TEST(NodeSaverStampsTest, StampsNeverOvertakeASaveStillBeingWritten) {
  test::TempDir folder;
  TStampJournal journal(folder.Path() / kJournalFile);
  TBlockedSave node;
  node.Guid = TGuid::NewGuid();
  TNodeSaver saver(1);
  saver.Save(node);
  node.WaitUntilSaving();
  // The file being written may hold news the stamps' validators stand for; until it is on
  // disk, the stamps may only go with a save of their own.
  saver.SaveStamps(node, journal);
  EXPECT_EQ(journal.Count(), 0u);
  node.Release();
  saver.Wait();
  EXPECT_EQ(node.Saves, 2);

  saver.SaveStamps(node, journal);
  EXPECT_EQ(journal.Count(), 1u);
}

} // namespace
} // namespace qs
