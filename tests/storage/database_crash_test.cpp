// Tests that a save that fails half-way leaves the previous files intact and loadable: a
// write that runs out of room (the file size limit stands in for a full disk) and a process
// killed at random moments while it saves.
#include "storage/database.h"

#include "foundation/base/atomic_file.h"
#include "tests/storage/database_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// TFileSizeLimit makes writes past `bytes` fail (EFBIG) for as long as it lives.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &fOld);
    rlimit limit = fOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &fOld);
    std::signal(SIGXFSZ, fOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit fOld{};
  void (*fOldHandler)(int) = nullptr;
};

// FillChannels puts `count` channels of `items` items each into Channels.
void FillChannels(int count, int items) {
  for (int i = 0; i < count; ++i) {
    Roots().Channels().Children().Add(test::FilledContainer("Channel " + std::to_string(i), items));
  }
}

TEST(SafeFileTest, AFailedWriteLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  const fs::path target = dir.Write("news.qsw", "previous");
  {
    TFileSizeLimit limit(4096);
    EXPECT_THROW(WriteFileAtomically(target, std::string(100000, 'x')), Exception);
  }
  EXPECT_EQ(TempDir::Read(target), "previous");
  EXPECT_FALSE(fs::exists(dir.Path() / "news.qst"));
}

TEST(DatabaseCrashTest, ASaveThatRunsOutOfRoomKeepsTheLastGoodFiles) {
  TempDir dir;
  BuildRoots();
  std::vector<TStorageProblem> problems;
  TDatabaseHooks hooks;
  hooks.Prompt = [&](const TStorageProblem& problem) {
    problems.push_back(problem);
    return TStorageAnswer::Abort;
  };
  auto db = std::make_unique<TDatabase>(dir.Path(), hooks);
  FillChannels(3, 5);
  db->FlushToDisk(true);
  const std::string tree = TempDir::Read(dir.Path() / "news.qsw");

  // Every channel grows far past what the disk still takes.
  for (const auto& node : Roots().Channels().Children()) {
    auto& channel = dynamic_cast<TNewsContainer&>(*node);
    for (int i = 0; i < 200; ++i) {
      channel.News().Add(test::MakeFullItem(100 + i));
    }
  }
  Roots().Channels().Children().Add(test::FilledContainer("New", 1));
  {
    TFileSizeLimit limit(64 * 1024);
    EXPECT_THROW(db->FlushToDisk(true), EStorageAbort);
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Operation, TStorageOperation::Write);
  EXPECT_EQ(TempDir::Read(dir.Path() / "news.qsw"), tree);
  db.reset();

  BuildRoots();
  TDatabase reopened(dir.Path());
  reopened.LoadRoots(true);
  ASSERT_EQ(Roots().Channels().Children().Count(), 3u);
  for (const auto& node : Roots().Channels().Children()) {
    EXPECT_EQ(dynamic_cast<TNewsContainer&>(*node).News().Count(), 5u);
  }
  EXPECT_TRUE(reopened.Warnings().empty());
}

TEST(DatabaseCrashTest, ADataFolderSurvivesKillsDuringSaves) {
  TempDir dir;
  {
    BuildRoots();
    TDatabase db(dir.Path());
    FillChannels(20, 30);
    db.FlushToDisk(true);
  }
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child changes the trees and saves them over and over until it is killed.
      BuildRoots();
      TDatabase db(dir.Path());
      db.LoadRoots(true);
      for (int i = 0;; ++i) {
        Roots().Channels().Children().Add(test::FilledContainer("Round " + std::to_string(i), 3));
        db.FlushToDisk(true);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 150));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    BuildRoots();
    TDatabase db(dir.Path());
    db.LoadRoots(true);
    EXPECT_TRUE(db.Warnings().empty()) << db.Warnings().front();
    EXPECT_GE(Roots().Channels().Children().Count(), 20u);
    for (const auto& node : Roots().Channels().Children()) {
      EXPECT_TRUE(node->FullyLoaded);
      EXPECT_TRUE(fs::exists(dir.Path() / "Feeds" / node->FileName));
    }
    auto& first = dynamic_cast<TNewsContainer&>(*Roots().Channels().Children().At(0));
    EXPECT_EQ(first.News().Count(), 30u);
  }
}

} // namespace
} // namespace qs
