// Tests of quillstream-cli's mark command and of news on a smart folder, run as a real
// process on a data folder written by the database.
#include "model/smart_folder.h"
#include "storage/database.h"

#include "tests/storage/database_test_support.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qs {
namespace {

namespace fs = std::filesystem;

// Cli runs quillstream-cli on a data folder.
test::TCliRun Cli(const fs::path& data, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--data", data.string()});
  return test::RunCli(arguments);
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A channel "Example" with three unread items and a smart folder "Unread" over Channels.
class CliMarkTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildRoots();
    TDatabase db(fData);
    auto channel = std::make_unique<TNewsContainer>();
    channel->Name = "Example";
    for (int i = 1; i <= 3; ++i) {
      auto item = test::MakeFullItem(i);
      item->SetFlags(news_flag::kLoaded | news_flag::kUnread);
      fGuids.push_back(item->Guid.ToString());
      channel->News().Add(item);
    }
    Roots().Channels().Children().Add(std::move(channel));
    Roots().Views().Children().Add(
        MakeSmartFolder("Unread", false, {{0x40001, {}}}, Roots().Channels()));
    db.FlushToDisk(true);
  }

  test::TempDir fDir;
  const fs::path fData = fDir.Path() / "data";
  std::vector<std::string> fGuids;
};

TEST_F(CliMarkTest, MarkedItemsLeaveTheUnreadViewAndStaySaved) {
  ASSERT_EQ(Lines(Cli(fData, {"news", "Unread"}).Out), 3u);

  const test::TCliRun mark = Cli(fData, {"mark", "Example", "--read", fGuids[0], fGuids[2]});
  ASSERT_EQ(mark.Status, 0);
  EXPECT_EQ(mark.Out, "Changed 2 of 2 items\n");
  const test::TCliRun unread = Cli(fData, {"news", "Unread"});
  EXPECT_EQ(Lines(unread.Out), 1u) << unread.Out;

  // Through the view itself, every item it shows.
  ASSERT_EQ(Cli(fData, {"mark", "Unread", "--flag"}).Status, 0);
  EXPECT_NE(Cli(fData, {"news", "Example"}).Out.find("\tlf\t"), std::string::npos);
}

TEST_F(CliMarkTest, UnknownItemsOrMarksChangeNothing) {
  EXPECT_NE(Cli(fData, {"mark", "Example", "--read", fGuids[0], "nosuchitem"}).Status, 0);
  EXPECT_NE(Cli(fData, {"mark", "Example", "--read", "--unread"}).Status, 0);
  EXPECT_NE(Cli(fData, {"mark", "Example"}).Status, 0);
  EXPECT_EQ(Lines(Cli(fData, {"news", "Unread"}).Out), 3u);
}

} // namespace
} // namespace qs
