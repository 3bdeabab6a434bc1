// Tests of the channel tree's rows in its building modes, the root selector's list and the
// window caption naming the shown node.
#include "forms/channel_tree_rows.h"
#include "forms/main_caption.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/smart_folder.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

class ChannelTreeRowsTest : public testing::Test {
protected:
  // Every test starts from freshly built roots with a loose channel, a folder "News" holding the
  // channel "Inside", and one item in Inside flagged loaded and unread, which keeps Inside in the
  // filtered smart-folder views while Loose drops out.
  void SetUp() override {
    fRoots = &BuildRoots();
    fChannel = Channel(fRoots->Channels(), "Loose");
    fFolder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    fFolder->Name = "News";
    fInside = Channel(*fFolder, "Inside");
    TNewsItemPtr item = test::MakeItem("", "unread");
    fInside->News().Add(item);
    item->SetFlags(news_flag::kLoaded | news_flag::kUnread);
  }
  // Building the roots again keeps the channels added here out of the next test.
  void TearDown() override { BuildRoots(); }

  static TNewsContainer* Channel(TFolder& folder, const char* name) {
    auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
    channel->Name = name;
    return channel;
  }

  // Rows lists every row as its name indented by depth.
  static std::vector<std::string> Rows(const TChannelTreeRows& tree) {
    std::vector<std::string> rows;
    for (const TTreeRow* row : tree.Flat()) {
      // Depth is counted by following Parent links up to a top row, and every level indents two
      // spaces.
      int depth = 0;
      for (const TTreeRow* up = row->Parent; up != nullptr; up = up->Parent) {
        ++depth;
      }
      rows.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + row->Node->Name);
    }
    return rows;
  }

  TModelRoots* fRoots = nullptr;
  TNewsContainer* fChannel = nullptr;
  TFolder* fFolder = nullptr;
  TNewsContainer* fInside = nullptr;
};

TEST_F(ChannelTreeRowsTest, ChannelTreeShowsRootsFoldersFirstAndTheRecycler) {
  TChannelTreeRows tree;
  // With default options every root shows, folders sort before channels (News before Loose), and
  // the recycler comes last.
  tree.Build(*fRoots, {});
  EXPECT_EQ(Rows(tree),
            (std::vector<std::string>{"Channels", "  News", "    Inside", "  Loose", "Outgoing",
                                      "My Blogs", "Favourites", "Recycle Bin"}));
  // With DoNotSortFolders the children keep the order they were added in, so Loose comes first.
  tree.Build(*fRoots, {.DoNotSortFolders = true});
  EXPECT_EQ(Rows(tree)[1], "  Loose") << "list order when folders are not sorted first";

  // Everything hidden: the channels root's children are the top rows.
  tree.Build(*fRoots, {.HideOutgoing = true,
                       .HideBlogs = true,
                       .HideSearches = true,
                       .HideFavourites = true,
                       .HideRecycler = true});
  // When all other roots are hidden, the channels root itself gets no row and its children become
  // the top rows.
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{"News", "  Inside", "Loose"}));
  // Inside has exactly one row here, so RowsOf finds a node's row without duplicates.
  EXPECT_EQ(tree.RowsOf(fInside).size(), 1u);
}

TEST_F(ChannelTreeRowsTest, ChannelListHasNoFolderRowsAndAChosenRootIsTheOnlyTopRow) {
  TChannelTreeRows tree;
  tree.Build(*fRoots, {.Tab = TTreeTab::ChannelList,
                       .HideOutgoing = true,
                       .HideBlogs = true,
                       .HideFavourites = true});
  // The channel list flattens folders: channels are top rows, News gets no row, and the recycler
  // stays because it is not hidden.
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Inside", "Loose", "Recycle Bin"}));

  tree.Build(*fRoots, {.Root = fFolder});
  // A chosen root is the only top row and starts expanded, with its children beneath.
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{"News", "  Inside"}));
  EXPECT_TRUE(tree.Top()[0]->Expanded);
}

TEST_F(ChannelTreeRowsTest, SmartFoldersShowTheirScopeAsTreeOrListFilteredByTheirCriterion) {
  struct TCase {
    TPopulate Populate;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {TPopulate::DontShow, {"Views", "  Unread", "Recycle Bin"}},
      {TPopulate::Tree, {"Views", "  Unread", "    News", "      Inside", "Recycle Bin"}},
      {TPopulate::List, {"Views", "  Unread", "    Inside", "Recycle Bin"}},
  };
  auto* smart = fRoots->Views().Children().Add(
      MakeSmartFolder("Unread", false, {{0x40001, {}}}, fRoots->Channels()));
  smart->Filter().SetSources({&fRoots->Channels()});
  for (const TCase& c : cases) {
    smart->Populate = c.Populate;
    TChannelTreeRows tree;
    tree.Build(*fRoots, {.Tab = TTreeTab::SmartFolders});
    EXPECT_EQ(Rows(tree), c.Rows) << static_cast<int>(c.Populate);
  }
  // "Loose" has no unread news and is filtered out, unless it is the selected row.
  smart->Populate = TPopulate::List;
  TChannelTreeRows tree;
  // The third argument is the selected node: Loose is kept although the filter rejects it, and it
  // is listed before Inside.
  tree.Build(*fRoots, {.Tab = TTreeTab::SmartFolders}, fChannel);
  EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Views", "  Unread", "    Loose", "    Inside",
                                                  "Recycle Bin"}));
  // Rows under a smart folder carry that folder's filter as their criterion.
  EXPECT_EQ(tree.RowsOf(fInside)[0]->Criterion(), &smart->Filter());
}

TEST_F(ChannelTreeRowsTest, RootSelectorListsAllThenFoldersByDepth) {
  const std::vector<TRootChoice> choices =
      RootChoices(*fRoots, {.HideOutgoing = true, .HideBlogs = true});
  // With Outgoing and My Blogs hidden, four choices remain: the null entry for all roots,
  // Channels, News at depth 1, then Favourites.
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].Folder, nullptr);
  EXPECT_EQ(choices[1].Folder, &fRoots->Channels());
  EXPECT_EQ(choices[2].Folder, fFolder);
  EXPECT_EQ(choices[2].Depth, 1);
  EXPECT_EQ(choices[3].Folder, &fRoots->Favourites());
  // On the smart-folder tab, the Views root follows the null entry.
  EXPECT_EQ(RootChoices(*fRoots, {.Tab = TTreeTab::SmartFolders})[1].Folder, &fRoots->Views());
}

} // namespace
} // namespace qs

namespace qs {
namespace {

TEST(MainCaptionTest, NamesTheShownNodeAndOfflineMode) {
  const std::string name = "Tech\tNews";
  // With no node the caption is just the program name; the tab in the name becomes a space, and
  // offline mode adds a bracketed part before the name.
  EXPECT_EQ(MainCaption(nullptr, false), "Quillstream");
  EXPECT_EQ(MainCaption(&name, false), "Quillstream - Tech News");
  EXPECT_EQ(MainCaption(&name, true), "Quillstream - [Offline] - Tech News");
}

} // namespace
} // namespace qs
