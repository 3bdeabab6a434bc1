// Tests of the main window's action table, its menu layout (simple mode) and the enabling
// rules of the commands.
#include "forms/main_commands.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "model/smart_folder.h"
#include "settings/configuration.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace qs {
namespace {

// A menu layout entry is a separator "-", a submenu marker beginning with '>', or an action name;
// only action names must resolve through FindMainAction.
TEST(MainActionTableTest, NamesAreUniqueAndEveryLayoutEntryNamesAnAction) {
  std::set<std::string_view> names;
  for (const TActionDef& action : MainActions()) {
    EXPECT_TRUE(names.insert(action.Name).second) << action.Name;
  }
  for (const TMenuEntry& entry : MainMenuLayout()) {
    if (entry.Item != "-" && !entry.Item.starts_with('>')) {
      EXPECT_NE(FindMainAction(entry.Item), nullptr) << entry.Menu << ": " << entry.Item;
    }
  }
}

// An '&' in a caption marks the menu accelerator letter, and an empty shortcut means the action
// has no key.
TEST(MainActionTableTest, CaptionsAndShortcutsOfTheMainCommands) {
  struct Case {
    std::string_view Name, Caption, Shortcut;
  };
  const Case cases[] = {
      {"actSiteNewChannel", "New News&feed Channel...", "Ctrl+N"},
      {"actUpdate", "Update", "F5"},
      {"actUpdateAllIncoming", "Update All &Incoming", "Ctrl+F5"},
      {"actSiteClear", "Clear", "Ctrl+Del"},
      {"actSiteMoveUp", "Move Up", "Ctrl+Shift+Up"},
      {"actSiteCatchUp", "Mark All as Read", "Ctrl+Alt+R"},
      {"actSiteProps", "&Properties...", "Alt+Return"},
      {"actNewsMarkAsRead", "Mark As &Read", "Ctrl+R"},
      {"actNewsNextUnread", "Next Unread", "Alt+Down"},
      {"actOptionsConfiguration", "Preferences...", "Alt+P"},
      {"actViewBrowserMaximize", "&Maximize Browser", "F11"},
      {"actCloseTab", "&Close Tab", "Ctrl+W"},
      {"actSiteDelete", "&Delete", ""},
  };
  for (const Case& c : cases) {
    const TActionDef* action = FindMainAction(c.Name);
    // ASSERT stops the test here, so an unknown name never reaches the dereference below.
    ASSERT_NE(action, nullptr) << c.Name;
    EXPECT_EQ(action->Caption, c.Caption) << c.Name;
    EXPECT_EQ(action->Shortcut, c.Shortcut) << c.Name;
  }
}

// Entries lists a menu's actions and submenus (separators left out).
std::vector<std::string_view> Entries(std::string_view menu, bool simple) {
  std::vector<std::string_view> items;
  // MenuEntries with simple set drops the tagged entries; separators are filtered here so the
  // comparisons below name only actions and submenus.
  for (const TMenuEntry& entry : MenuEntries(menu, simple)) {
    if (entry.Item != "-") {
      items.push_back(entry.Item);
    }
  }
  return items;
}

TEST(MainMenuLayoutTest, SimpleModeKeepsOnlyTheUntaggedEntries) {
  EXPECT_EQ(Entries("&News", true),
            (std::vector<std::string_view>{"actNewsMarkAsRead", "actNewsMarkAsUnread",
                                           "actToggleSaveAttachments"}));
  // The submenu shows up in File as ">&New", yet its own entries are looked up under the plain
  // name "New".
  EXPECT_EQ(Entries("&File", true),
            (std::vector<std::string_view>{
                ">&New", "actSiteProps", "actSiteImport", "actSiteExport", "actFileSyncUpload",
                "actFileSyncDownload", "actSiteWorkOffline", "actNewsPrint", "actSiteExit"}));
  EXPECT_EQ(Entries("New", true),
            (std::vector<std::string_view>{"actSiteNewChannel", "actSiteNewFolder",
                                           "actSiteNewSmartFolder"}));
  // With simple false the tagged entries stay, so the full News menu holds more than twenty.
  EXPECT_GT(Entries("&News", false).size(), 20u);
  // No menu keeps a separator at an end or two in a row.
  for (std::string_view menu : MenuBarMenus()) {
    const std::vector<TMenuEntry> entries = MenuEntries(menu, true);
    for (size_t i = 0; i < entries.size(); ++i) {
      const bool separator = entries[i].Item == "-";
      EXPECT_FALSE(separator && (i == 0 || i + 1 == entries.size())) << menu;
      EXPECT_FALSE(separator && i > 0 && entries[i - 1].Item == "-") << menu;
    }
  }
}

// The fixture builds a tree: a folder under the channels root holding channels First and Second,
// and a smart folder under the Views root; First holds one read and one unread item. Members are
// public so the lambdas in the case tables can reach SelectNodes and the fields.
class MainActionStatesTest : public testing::Test {
public: // the case tables arrange the fixture through these
  void SetUp() override {
    // BuildRoots returns a reference that is kept as a pointer, so the tree lives outside the
    // fixture; TearDown calls BuildRoots again after each run.
    fRoots = &BuildRoots();
    fFolder = fRoots->Channels().Children().Add(std::make_unique<TFolder>());
    fFolder->Name = "Folder";
    fFirst = Channel(*fFolder, "First");
    fSecond = Channel(*fFolder, "Second");
    fSmart = fRoots->Views().Children().Add(std::make_unique<TSmartFolder>());
    fRead = test::MakeItem("read", "read", "https://example.org/read");
    fUnread = test::MakeItem("unread", "unread", "https://example.org/unread");
    fFirst->News().Add(fRead);
    fFirst->News().Add(fUnread);
    // Both items carry kLoaded, and only fUnread also carries kUnread; the read and unread cases
    // depend on this difference.
    fRead->SetFlags(news_flag::kLoaded);
    fUnread->SetFlags(news_flag::kLoaded | news_flag::kUnread);
    // Resetting the whole context keeps earlier focus, Tab or mode values from carrying over; only
    // the Settings pointer is set again.
    fContext = {};
    fContext.Settings = &fSettings;
  }
  void TearDown() override { BuildRoots(); }

  static TNewsContainer* Channel(TFolder& folder, const char* name) {
    auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
    channel->Name = name;
    return channel;
  }
  void SelectNodes(std::vector<TNodeItem*> nodes) {
    fContext.SelectedNodes = nodes;
    // The focused node is the first one selected, or null when nothing is.
    fContext.FocusedNode = nodes.empty() ? nullptr : nodes.front();
  }
  void SelectNews(std::vector<TSelectedNews> rows) {
    // The list always shows fFirst, and an item is focused only when exactly one row is selected.
    fContext.ListNode = fFirst;
    fContext.SelectedNews = rows;
    fContext.FocusedNews = rows.size() == 1 ? rows[0].Item : nullptr;
  }

  TModelRoots* fRoots = nullptr;
  TFolder* fFolder = nullptr;
  TNewsContainer* fFirst = nullptr;
  TNewsContainer* fSecond = nullptr;
  TSmartFolder* fSmart = nullptr;
  TNewsItemPtr fRead;
  TNewsItemPtr fUnread;
  TConfiguration fSettings;
  TCommandContext fContext;
};

// The fixture's SetUp has already run once, so each case calls SetUp and TearDown itself;
// otherwise a Tab or update state set in one case would reach the next. Only the listed actions
// are checked in each case.
TEST_F(MainActionStatesTest, ChannelCommandsFollowTheTreeSelection) {
  struct Case {
    const char* What;
    std::function<void(MainActionStatesTest&)> Arrange;
    std::vector<std::pair<std::string_view, bool>> Enabled;
  };
  const Case cases[] = {
      {"nothing selected",
       [](MainActionStatesTest& t) { t.SelectNodes({}); },
       {{"actSiteDelete", false},
        {"actSiteNewChannel", true},
        {"actSiteNewFolder", true},
        {"actSiteProps", false},
        {"actUpdate", false},
        {"actUpdateAllIncoming", true},
        {"actSiteNewSmartFolder", false}}},
      {"one channel",
       [](MainActionStatesTest& t) { t.SelectNodes({t.fFirst}); },
       {{"actSiteDelete", true},
        {"actSiteClear", true},
        {"actSiteCatchUp", true},
        {"actSiteProps", true},
        {"actUpdate", true},
        {"actStop", false},
        {"actSiteMoveUp", false},
        {"actSiteMoveDn", true},
        {"actSiteNewFavHolder", false}}},
      {"the second channel moves up, not down",
       [](MainActionStatesTest& t) { t.SelectNodes({t.fSecond}); },
       {{"actSiteMoveUp", true}, {"actSiteMoveDn", false}}},
      {"the flat channel list moves nothing",
       [](MainActionStatesTest& t) {
         t.SelectNodes({t.fFirst});
         // With the ChannelList tab showing the flat list, moving is off although deleting the
         // channel is still allowed.
         t.fContext.Tab = TTreeTab::ChannelList;
       },
       {{"actSiteMoveUp", false}, {"actSiteMoveDn", false}, {"actSiteDelete", true}}},
      {"a waiting channel stops, does not update",
       [](MainActionStatesTest& t) {
         t.SelectNodes({t.fFirst});
         // Once the channel is Waiting, Update is off and Stop is on.
         t.fFirst->SetUpdateState(TUpdateState::Waiting);
       },
       {{"actUpdate", false}, {"actStop", true}}},
      {"the recycle bin",
       [](MainActionStatesTest& t) { t.SelectNodes({&t.fRoots->Recycler()}); },
       {{"actSiteDelete", false}, {"actSiteClear", false}, {"actSiteCatchUp", false}}},
      {"a root in the tree",
       [](MainActionStatesTest& t) { t.SelectNodes({&t.fRoots->Channels()}); },
       {{"actSiteDelete", false}, {"actSiteClear", true}}},
      {"a channel and a folder: properties only for channels of one kind",
       [](MainActionStatesTest& t) {
         // A folder mixed into the selection turns properties off, but Delete stays on.
         t.SelectNodes({t.fFirst, t.fFolder});
       },
       {{"actSiteProps", false}, {"actSiteDelete", true}}},
      {"favourites take keepers, not feed channels",
       [](MainActionStatesTest& t) { t.SelectNodes({&t.fRoots->Favourites()}); },
       {{"actSiteNewFavHolder", true}, {"actSiteNewChannel", false}}},
      {"smart folders root takes new smart folders; a smart folder does not",
       [](MainActionStatesTest& t) { t.SelectNodes({&t.fRoots->Views()}); },
       {{"actSiteNewSmartFolder", true}}},
      {"inside a smart folder",
       [](MainActionStatesTest& t) { t.SelectNodes({t.fSmart}); },
       {{"actSiteNewSmartFolder", false}, {"actSiteNewFolder", false}}},
  };
  for (const Case& c : cases) {
    SetUp();
    c.Arrange(*this);
    // The states are looked up by action name and read only for the actions a case lists.
    const TActionStates states = MainActionStates(fContext);
    for (const auto& [name, enabled] : c.Enabled) {
      EXPECT_EQ(states[name].Enabled, enabled) << c.What << ": " << name;
    }
    TearDown();
  }
}

// The table leaves each row's item null, and the loop fills it from items by the same index. The
// row's second field marks a collapsed thread holding an unread reply, which turns Mark As Read on
// even for a read item. There is no SetUp between cases, since SelectNews overwrites the
// selection.
TEST_F(MainActionStatesTest, NewsCommandsFollowTheListSelection) {
  struct Case {
    const char* What;
    std::vector<TSelectedNews> Rows;
    std::vector<std::pair<std::string_view, bool>> Enabled;
  };
  const Case cases[] = {
      {"nothing selected",
       {},
       {{"actNewsMarkAsRead", false},
        {"actNewsMarkAsUnread", false},
        {"actNewsDeleteNews", false},
        {"actNewsColorLabel", false},
        {"actNewsOpenCurrent", false}}},
      {"an unread item",
       {{nullptr, false}},
       {{"actNewsMarkAsRead", true},
        {"actNewsMarkAsUnread", false},
        {"actNewsDeleteNews", true},
        {"actToggleFlagging", true},
        {"actNewsColorLabel", true},
        {"actNewsOpenCurrent", true},
        {"actNewsCopySrcURLToClipboard", true}}},
      {"a read item",
       {{nullptr, false}},
       {{"actNewsMarkAsRead", false}, {"actNewsMarkAsUnread", true}}},
      {"a read collapsed thread holding an unread reply",
       {{nullptr, true}},
       {{"actNewsMarkAsRead", true}, {"actNewsMarkAsUnread", false}}},
  };
  // The rows' items: the unread item for the second case, the read one for the others.
  const TNewsItem* items[] = {nullptr, fUnread.get(), fRead.get(), fRead.get()};
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<TSelectedNews> rows = cases[i].Rows;
    for (TSelectedNews& row : rows) {
      row.Item = items[i];
    }
    // Color groups exist in every case, so the color label command can follow the selection alone.
    fContext.HasColorGroups = true;
    SelectNews(rows);
    const TActionStates states = MainActionStates(fContext);
    for (const auto& [name, enabled] : cases[i].Enabled) {
      EXPECT_EQ(states[name].Enabled, enabled) << cases[i].What << ": " << name;
    }
  }
}

// The delete command follows the focused pane: with the tree focused it refers to the recycle bin
// node, which cannot be deleted; with the list focused it refers to the selected news; with
// neither focused it is off.
TEST_F(MainActionStatesTest, DeleteFollowsThePaneWithTheFocus) {
  SelectNodes({&fRoots->Recycler()});
  SelectNews({{fRead.get(), false}});
  fContext.TreeHasFocus = true;
  EXPECT_FALSE(MainActionStates(fContext)["actDummyDel"].Enabled); // the bin is not deleted
  fContext.TreeHasFocus = false;
  fContext.ListHasFocus = true;
  EXPECT_TRUE(MainActionStates(fContext)["actDummyDel"].Enabled); // its news are
  fContext.ListHasFocus = false;
  EXPECT_FALSE(MainActionStates(fContext)["actDummyDel"].Enabled);
}

// Settings and view switches appear as Checked or Visible states rather than only as Enabled
// states.
TEST_F(MainActionStatesTest, ViewSwitchesAndSettingsShowAsChecks) {
  fSettings.SetOfflineMode(true);
  fSettings.SetHideOutgoing(true);
  fContext.NewspaperMode = true;
  fContext.StatusBarShown = false;
  const TActionStates states = MainActionStates(fContext);
  EXPECT_TRUE(states["actSiteWorkOffline"].Checked);
  EXPECT_FALSE(states["actUpdateAllOutgoing"].Visible);
  EXPECT_TRUE(states["actViewItemsInHtml"].Checked);
  EXPECT_FALSE(states["actViewBrowser"].Enabled); // newspaper mode owns the preview
  EXPECT_FALSE(states["actViewStatusBar"].Checked);
  EXPECT_FALSE(states["actFileSyncUpload"].Visible);
}

// The default-built context must count the preview as shown, because printing turns on before
// BrowserShown is touched; clearing it turns printing off again.
TEST_F(MainActionStatesTest, PrintingNeedsAnItemInTheShownPreview) {
  SelectNodes({fFirst});
  EXPECT_FALSE(MainActionStates(fContext)["actNewsPrint"].Enabled);
  SelectNews({{fUnread.get(), false}});
  EXPECT_TRUE(MainActionStates(fContext)["actNewsPrint"].Enabled);
  fContext.BrowserShown = false;
  EXPECT_FALSE(MainActionStates(fContext)["actNewsPrint"].Enabled);
}

// Even with a channel and an unread item selected, these actions stay disabled.
TEST_F(MainActionStatesTest, CommandsOfAbsentSubsystemsStayDisabled) {
  SelectNodes({fFirst});
  SelectNews({{fUnread.get(), false}});
  const TActionStates states = MainActionStates(fContext);
  for (std::string_view name : {"actSiteNewNNTP", "actSiteNewHTTP", "actNewsSearch",
                                "actToolsBlogClient", "actViewNewsTicker"}) {
    EXPECT_FALSE(states[name].Enabled) << name;
  }
  // Composing is not offered at all while no channel kind takes new news.
  EXPECT_FALSE(states["actNewsCreate"].Visible);
  EXPECT_FALSE(states["actNewsReply"].Visible);
}

} // namespace
} // namespace qs
