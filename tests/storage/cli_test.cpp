// Tests of quillstream-cli's list, news and flush commands, run as a real process on a data
// folder written by the database.
#include "storage/database.h"

#include "model/clock.h"
#include "tests/storage/database_test_support.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using test::RunCli;
using test::TCliRun;

// Cli runs quillstream-cli on a data folder.
TCliRun Cli(const fs::path& data, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--data", data.string()});
  return RunCli(arguments);
}

class CliTest : public ::testing::Test {
protected:
  // A data folder with Tech/Example (two items, one read and flagged) and a second channel
  // also named Example at the top.
  void SetUp() override {
    // The roots are built before the database is opened on fData, and FlushToDisk(true) at the end
    // writes everything to the folder the CLI later reads.
    BuildRoots();
    TDatabase db(fData);
    auto* tech = Roots().Channels().Children().Add(std::make_unique<TFolder>());
    tech->Name = "Tech";
    auto channel = std::make_unique<TNewsContainer>();
    channel->Name = "Example";
    channel->Url = "http://example.org/feed";
    auto first = test::MakeFullItem(1);
    first->SetFlags(news_flag::kLoaded | news_flag::kFlagged);
    first->Created = 45658.5; // 2025-01-01 12:00
    channel->News().Add(first);
    channel->News().Add(test::MakeFullItem(2));
    auto deleted = test::MakeFullItem(3);
    deleted->SetFlags(news_flag::kDeleted);
    deleted->LastSeen = ModelNow(); // seen lately: the purge after loading keeps it
    channel->News().Add(deleted);
    fChannel = tech->Children().Add(std::move(channel));
    // A second channel named Example at the top makes "Example" ambiguous for the lookup tests.
    Roots().Channels().Children().Add(std::make_unique<TNewsContainer>())->Name = "Example";
    // Adds the default smart folders under Views, whose counts ListCountsWhatEachViewShows checks.
    db.AddMyViews(Roots().Views());
    db.FlushToDisk(true);
  }

  TempDir fDir;
  const fs::path fData = fDir.Path() / "data";
  TNewsContainer* fChannel = nullptr;
};

TEST_F(CliTest, ListShowsTheTreesIndentedWithKindsAddressesAndCounts) {
  const TCliRun run = Cli(fData, {"list"});
  ASSERT_EQ(run.Status, 0);
  // Item 1 is loaded and flagged but not unread, and deleted item 3 is not counted, so Example
  // shows 2 total with item 2 as the one unread item.
  EXPECT_NE(run.Out.find("Channels [Folder] (2 total, 1 unread)\n"
                         "  Tech [Folder] (2 total, 1 unread)\n"
                         "    Example [NewsContainer] http://example.org/feed (2 total, 1 unread)\n"
                         "  Example [NewsContainer] (0 total, 0 unread)\n"),
            std::string::npos)
      << run.Out;

  const TCliRun json = Cli(fData, {"list", "--json"});
  ASSERT_EQ(json.Status, 0);
  const auto roots = nlohmann::json::parse(json.Out);
  // list --json returns five roots. Example is reached as the first child at each level: Channels,
  // then Tech, then Example.
  ASSERT_EQ(roots.size(), 5u);
  const auto& example = roots[0]["children"][0]["children"][0];
  EXPECT_EQ(example["guid"], fChannel->Guid.ToString());
  EXPECT_EQ(example["address"], "http://example.org/feed");
  EXPECT_EQ(example["unread"], 1);
}

TEST_F(CliTest, ListCountsWhatEachViewShows) {
  const TCliRun run = Cli(fData, {"list"});
  ASSERT_EQ(run.Status, 0);
  // Example holds two flagged items with an enclosure each, one of them read (and a deleted
  // one that no view shows); nothing arrived today.
  for (const char* row :
       {"Unread [SmartFolder] (1 total, 1 unread)\n", "Flagged [SmartFolder] (2 total, 1 unread)\n",
        "Enclosures [SmartFolder] (2 total, 1 unread)\n",
        "Today [SmartFolder] (0 total, 0 unread)\n", "  Status [Folder] (5 total, 3 unread)\n"}) {
    // Status's 5 total and 3 unread equal the sums of the four view rows above it (1+2+2+0 and
    // 1+1+1+0).
    EXPECT_NE(run.Out.find(row), std::string::npos) << row << run.Out;
  }
}

// Listing is a snapshot of every file below a folder: its path, size and bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Directories map to an empty string, so a created or removed folder also changes the snapshot.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[entry.path().string()] = entry.is_regular_file() ? TempDir::Read(entry.path()) : "";
  }
  return files;
}

TEST_F(CliTest, ReadingCommandsWriteNothingAndNeedAnExistingFolder) {
  const auto before = Snapshot(fData);
  EXPECT_EQ(Cli(fData, {"list"}).Status, 0);
  EXPECT_EQ(Cli(fData, {"news", "Tech/Example"}).Status, 0);
  EXPECT_EQ(Snapshot(fData), before);

  // A data folder that does not exist makes a reading command fail with status 2, and the folder
  // is not created.
  const fs::path missing = fDir.Path() / "missing";
  const TCliRun run = Cli(missing, {"list"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("does not exist"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CliTest, ASecondWriterIsRefusedWhileTheFolderIsInUse) {
  // The data folder is held as a running program holds it.
  const int held = open(fData.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  // LOCK_NB makes flock fail at once rather than wait; here it must succeed, so the folder is held
  // exclusively while the CLI runs.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const auto before = Snapshot(fData);
  const TCliRun add = Cli(fData, {"add", "http://example.org/other.xml"});
  // The add is refused with status 2, names the data folder, and leaves every file as it was. Once
  // close releases the lock, the same add succeeds.
  EXPECT_EQ(add.Status, 2);
  EXPECT_NE(add.Err.find("is in use by another Quillstream program"), std::string::npos) << add.Err;
  EXPECT_NE(add.Err.find(fData.string()), std::string::npos) << add.Err;
  EXPECT_EQ(Snapshot(fData), before);
  // Reading goes on beside it.
  EXPECT_EQ(Cli(fData, {"list"}).Status, 0);
  close(held);
  EXPECT_EQ(Cli(fData, {"add", "http://example.org/other.xml"}).Status, 0);
}

TEST_F(CliTest, ADamagedTreeFileIsWrittenAgainOnlyAfterTheUsersChoice) {
  const fs::path tree = fData / "news.qsw";
  // Keeping only the first 120 bytes damages the tree file.
  const std::string damaged = TempDir::Read(tree).substr(0, 120);
  fDir.Write("data/news.qsw", damaged);

  // Writing fails, points to the repair command, leaves the damaged file in place, and keeps a
  // copy of it as news.qsw.bad.
  const TCliRun add = Cli(fData, {"add", "http://example.org/other.xml"});
  EXPECT_NE(add.Status, 0);
  EXPECT_NE(add.Err.find("Damaged file " + tree.string()), std::string::npos) << add.Err;
  EXPECT_NE(add.Err.find("quillstream-cli repair"), std::string::npos) << add.Err;
  EXPECT_EQ(TempDir::Read(tree), damaged);
  EXPECT_EQ(TempDir::Read(fData / "news.qsw.bad"), damaged);
  EXPECT_EQ(Cli(fData, {"flush"}).Status, 0) << "the other trees are still saved";
  EXPECT_EQ(TempDir::Read(tree), damaged);

  const TCliRun listing = Cli(fData, {"repair"});
  // Without an option, repair lists the damaged files and exits with status 1. With no backup
  // present, --restore-backup also fails and changes nothing.
  EXPECT_EQ(listing.Status, 1);
  EXPECT_NE(listing.Out.find(tree.string() + ": "), std::string::npos) << listing.Out;
  EXPECT_NE(listing.Out.find("backup: (none)"), std::string::npos) << listing.Out;
  EXPECT_EQ(Cli(fData, {"repair", "--restore-backup"}).Status, 1);
  EXPECT_EQ(TempDir::Read(tree), damaged);

  // Only --accept-damaged rewrites the tree file; afterwards repair finds nothing and add works
  // again.
  ASSERT_EQ(Cli(fData, {"repair", "--accept-damaged"}).Status, 0);
  EXPECT_NE(TempDir::Read(tree), damaged);
  EXPECT_EQ(Cli(fData, {"repair"}).Out, "No damaged files\n");
  EXPECT_EQ(Cli(fData, {"add", "http://example.org/other.xml"}).Status, 0);
}

TEST_F(CliTest, NewsFindsAChannelByPathOrGuidAndShowsVisibleItems) {
  // The same channel is named by relative path, full path and GUID. In each case the deleted item
  // 3 is never listed.
  for (const std::string& channel : std::vector<std::string>{
           "Tech/Example", "Channels/Tech/Example", fChannel->Guid.ToString()}) {
    const TCliRun run = Cli(fData, {"news", channel});
    ASSERT_EQ(run.Status, 0) << channel;
    EXPECT_NE(run.Out.find("2025-01-01 12:00\trlf\tTitle 1\thttp://example.org/1\n"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("\tlf\tTitle 2\t"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("Title 3"), std::string::npos) << run.Out;
  }
  const TCliRun json = Cli(fData, {"news", "Tech/Example", "--json"});
  ASSERT_EQ(json.Status, 0);
  // The JSON output also leaves out the deleted item.
  EXPECT_EQ(nlohmann::json::parse(json.Out).size(), 2u);

  // A name that two nodes carry, and one that none does, are refused.
  const TCliRun ambiguous = Cli(fData, {"news", "Example"});
  EXPECT_EQ(ambiguous.Status, 2);
  EXPECT_NE(ambiguous.Err.find("names 2 nodes"), std::string::npos);
  EXPECT_EQ(Cli(fData, {"news", "Nothing"}).Status, 2);
}

TEST_F(CliTest, FlushWritesEveryFileAgainAndANewFolderGetsTheRoots) {
  const fs::path node = fData / "Feeds" / fChannel->FileName;
  const std::string before = TempDir::Read(node);
  fs::remove(fData / "views.qsw");
  // The node file's time is moved an hour back, so a later time after flush proves it was written
  // again, here with the same size. The removed views.qsw is created anew.
  fs::last_write_time(node, fs::last_write_time(node) - std::chrono::hours(1));
  const auto stamp = fs::last_write_time(node);
  ASSERT_EQ(Cli(fData, {"flush"}).Status, 0);
  EXPECT_GT(fs::last_write_time(node), stamp);
  EXPECT_EQ(TempDir::Read(node).size(), before.size());
  EXPECT_TRUE(fs::exists(fData / "views.qsw"));

  const fs::path fresh = fData / "fresh";
  // Unlike reading commands, flush creates a missing data folder with every tree file and the
  // Feeds and Favicons folders.
  ASSERT_EQ(Cli(fresh, {"flush"}).Status, 0);
  for (const char* file : {"news.qsw", "outgoing.qsw", "weblogs.qsw", "favourites.qsw", "views.qsw",
                           "Feeds", "Favicons"}) {
    EXPECT_TRUE(fs::exists(fresh / file)) << file;
  }
  // A new data folder starts with the default views, once.
  Cli(fresh, {"flush"});
  const TCliRun list = Cli(fresh, {"list"});
  EXPECT_NE(list.Out.find("My Views [Folder]"), std::string::npos) << list.Out;
  // Each default view must appear exactly once. The search from just after the first hit must
  // fail, showing that the second flush added no copies.
  for (const char* view : {"Unread", "Flagged", "Enclosures", "Today", "Yesterday", "Last Week"}) {
    const std::string row = std::string(view) + " [SmartFolder]";
    const size_t first = list.Out.find(row);
    EXPECT_NE(first, std::string::npos) << view;
    EXPECT_EQ(list.Out.find(row, first + 1), std::string::npos) << view;
  }
}

TEST_F(CliTest, ADamagedNodeFileIsReportedKeptAsideAndNotWrittenOver) {
  const fs::path node = fData / "Feeds" / fChannel->FileName;
  // Keeping only the first 200 bytes damages the channel's node file.
  const std::string damaged = TempDir::Read(node).substr(0, 200);
  fDir.Write("data/Feeds/" + fChannel->FileName, damaged);
  // Flush still exits with status 0, reports the read error and the .bad copy, and leaves the
  // damaged node file untouched.
  const TCliRun flush = Cli(fData, {"flush"});
  ASSERT_EQ(flush.Status, 0);
  const std::string& errors = flush.Err;
  EXPECT_NE(errors.find("Stream read error"), std::string::npos) << errors;
  EXPECT_NE(errors.find(".bad"), std::string::npos) << errors;
  EXPECT_EQ(TempDir::Read(node), damaged);
  EXPECT_EQ(TempDir::Read(node.string() + ".bad"), damaged);
}

} // namespace
} // namespace qs
