// Tests of the command links of rendered pages: how a link is split, what each command does
// to the item it names, that a command asking for the state an item already has changes and
// announces nothing, and that bad arguments run nothing.
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "presentation/command_link.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::MakeItem;

// TRecordingHost logs each host call as a "verb name" string in Calls, so one comparison checks
// both which calls were made and their order. AddDownload answers with DownloadAnswer, which a
// test can set to nonzero to make the host refuse.
class TRecordingHost : public ICommandLinkHost {
public:
  void ShowNodePage(TNodeItem& node) override { Calls.push_back("channel " + node.Name); }
  void OpenNodeProperties(TNodeItem& node) override { Calls.push_back("props " + node.Name); }
  void ShowFolderNews(TFolder& folder) override { Calls.push_back("folder " + folder.Name); }
  void CatchUp(TNodeItem& node) override { Calls.push_back("catch_up " + node.Name); }
  void ShowNewspaper(TNodeItem& node) override { Calls.push_back("newspaper " + node.Name); }
  int AddDownload(TNewsItem&, int index) override {
    Calls.push_back("download " + std::to_string(index));
    return DownloadAnswer;
  }
  void Play(const std::string& path) override { Calls.push_back("play " + path); }
  std::vector<std::string> Calls;
  int DownloadAnswer = 0;
};

TEST(CommandLinkTest, SplitsCommandAndArgument) {
  const struct {
    const char* Address;
    bool IsLink;
    const char* Command;
    const char* Argument;
  } cases[] = {
      {"qs://set_read/{0A}", true, "set_read", "{0A}"},
      {"qs://Set_Read/%7B0A%7D", true, "set_read", "{0A}"},
      {"qs://download_enclosure/{0A}#2", true, "download_enclosure", "{0A}#2"},
      {"qs://play/file:///home/a%20b.mp3", true, "play", "file:///home/a b.mp3"},
      {"qs://catch_up", true, "catch_up", ""},
      {"qs:", true, "", ""},
      {"QS://set_read/x", false, "", ""},
      {"https://example.org/qs://set_read", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto link = ParseCommandLink(c.Address);
    // ASSERT rather than EXPECT, so a case that parses the wrong way stops before link is
    // dereferenced below.
    ASSERT_EQ(link.has_value(), c.IsLink) << c.Address;
    if (link) {
      EXPECT_EQ(link->Command, c.Command) << c.Address;
      EXPECT_EQ(link->Argument, c.Argument) << c.Address;
    }
  }
}

class CommandLinkRunTest : public ::testing::Test {
protected:
  // The tree is root channels, then folder Tech, then channel Example, then one item with two
  // attachments, so item commands have valid indices 1 and 2. fWindow is cleared last, so messages
  // from the adds are not counted as changes.
  void SetUp() override {
    fRoots = &BuildRoots();
    fFolder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    fFolder->Name = "Tech";
    fFolder->Guid = TGuid::NewGuid();
    fChannel = fFolder->Children().Add(std::make_unique<TNewsContainer>());
    fChannel->Name = "Example";
    fChannel->Guid = TGuid::NewGuid();
    fChannel->SetNotifier(&fWindow);
    fItem = MakeItem("id-1", "Title");
    fItem->Attachments.resize(2);
    fChannel->News().Add(fItem);
    fWindow.Clear();
  }

  // The parse result is dereferenced unchecked, so every address given to Run must parse as a
  // "qs:" link.
  bool Run(const std::string& address) {
    return RunCommandLink(*ParseCommandLink(address), *fRoots, fHost);
  }
  std::string Item() const { return fItem->Guid.ToString(); }
  // Counts only the kNewsChanged messages fWindow has received since its last Clear.
  int Changes() { return fWindow.Count(msg::kNewsChanged); }

  TModelRoots* fRoots = nullptr;
  TFolder* fFolder = nullptr;
  TNewsContainer* fChannel = nullptr;
  TNewsItemPtr fItem;
  test::TRecordingNotifier fWindow;
  TRecordingHost fHost;
};

TEST_F(CommandLinkRunTest, ItemStatesChangeOnlyWhenNotAlreadyAsAsked) {
  const struct {
    const char* Verb; // the state's commands are set_<Verb>, reset_<Verb>, toggle_<Verb>
    std::function<bool(const TNewsItem&)> Get;
  } states[] = {
      {"read",
       [](const TNewsItem& i) {
         return i.IsRead();
       }},
      {"flag",
       [](const TNewsItem& i) {
         return i.IsFlagged();
       }},
      {"download",
       [](const TNewsItem& i) {
         return i.IsOffline();
       }},
      {"watch",
       [](const TNewsItem& i) {
         return i.IsWatched();
       }},
  };
  for (const auto& state : states) {
    const std::string verb = state.Verb;
    // Each state starts from the same flags, and the window is cleared, so the counts of 0, 1 and
    // 2 below are per state.
    fItem->SetFlags(news_flag::kLoaded); // unread, nothing set
    fWindow.Clear();
    const bool initially = state.Get(*fItem);
    // setTo asks for the state the item already has. For read, an unread item gives "reset_read",
    // which must leave the item as it is and send no message.
    const char* setTo = initially ? "set_" : "reset_";
    EXPECT_TRUE(Run("qs://" + std::string(setTo) + verb + "/" + Item()));
    EXPECT_EQ(state.Get(*fItem), initially) << verb;
    EXPECT_EQ(Changes(), 0) << verb << ": already as asked";

    // The toggle flips the state and sends the first message. The same set/reset command then
    // restores the initial state, and because the state now differs, it sends a second message,
    // for a total of 2.
    EXPECT_TRUE(Run("qs://toggle_" + verb + "/" + Item()));
    EXPECT_EQ(state.Get(*fItem), !initially) << verb;
    EXPECT_EQ(Changes(), 1) << verb;
    EXPECT_TRUE(Run("qs://" + std::string(initially ? "set_" : "reset_") + verb + "/" + Item()));
    EXPECT_EQ(state.Get(*fItem), initially) << verb;
    EXPECT_EQ(Changes(), 2) << verb;
  }
}

// Delete differs from the states above: reset_delete on an item that is not deleted still sends
// one change message.
TEST_F(CommandLinkRunTest, DeleteMarkIsReportedEvenWhenUnchanged) {
  EXPECT_TRUE(Run("qs://reset_delete/" + Item()));
  EXPECT_FALSE(fItem->IsDeleted());
  EXPECT_EQ(Changes(), 1);
  EXPECT_TRUE(Run("qs://toggle_delete/" + Item()));
  EXPECT_TRUE(fItem->IsDeleted());
}

TEST_F(CommandLinkRunTest, BadArgumentsRunNothing) {
  // Each address fails in a different way: a text that is not a guid, a guid of no item, an empty
  // argument, no "#index", index 0 and index 3 outside 1..2, trailing characters after the index,
  // a channel command given an item's guid, and folder_newslist given a channel's guid rather than
  // a folder's.
  for (const std::string& address : std::vector<std::string>{
           "qs://set_read/not-a-guid", "qs://set_read/{00000000-0000-0000-0000-000000000001}",
           "qs://set_read/", "qs://download_enclosure/" + Item(),
           "qs://download_enclosure/" + Item() + "#0", "qs://download_enclosure/" + Item() + "#3",
           "qs://download_enclosure/" + Item() + "#1x", "qs://channel/" + Item(),
           "qs://folder_newslist/" + fChannel->Guid.ToString()}) {
    // The return value is ignored here; the test only checks that nothing reached the host and
    // nothing changed.
    Run(address);
    EXPECT_TRUE(fHost.Calls.empty()) << address;
    EXPECT_EQ(Changes(), 0) << address;
  }
  // An unknown command is the one case where Run returns false, unlike the recognised but
  // ineffective "download" below.
  EXPECT_FALSE(Run("qs://format_disk/" + Item())) << "an unknown command";
  EXPECT_TRUE(Run("qs://download/" + Item())) << "recognised, does nothing";
}

TEST_F(CommandLinkRunTest, WindowCommandsReachTheHost) {
  // The host is handed the named nodes themselves, so Calls shows their Name fields: "Example" for
  // the channel and "Tech" for the folder.
  Run("qs://channel/" + fChannel->Guid.ToString());
  Run("qs://node_props/" + fFolder->Guid.ToString());
  Run("qs://folder_newslist/" + fFolder->Guid.ToString());
  Run("qs://catch_up/" + fChannel->Guid.ToString());
  Run("qs://newspaper/" + fFolder->Guid.ToString());
  Run("qs://play/file:///music/a%20b.mp3");
  fHost.DownloadAnswer = 1; // refused: the item is not marked queued
  Run("qs://download_enclosure/" + Item() + "#2");
  // Index 2 is passed to AddDownload as written, and the host's answer of 1 leaves
  // kAttachmentsQueued unset.
  EXPECT_FALSE(fItem->HasFlag(news_flag::kAttachmentsQueued));
  fHost.DownloadAnswer = 0;
  Run("qs://download_enclosure/" + Item() + "#1");
  // Only an answer of 0 marks the item queued.
  EXPECT_TRUE(fItem->HasFlag(news_flag::kAttachmentsQueued));
  // The expected list follows the order in which the commands were run above.
  EXPECT_EQ(fHost.Calls, (std::vector<std::string>{
                             "channel Example", "props Tech", "folder Tech", "catch_up Example",
                             "newspaper Tech", "play /music/a b.mp3", "download 2", "download 1"}));
}

} // namespace
} // namespace qs
