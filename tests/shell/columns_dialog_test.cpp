// Offscreen tests of the column commands of the news list and the channel tree: the
// "Columns" window driven as a user would (its header, the settings file after saving),
// "Save News List Columns As...", "Manage Columns Settings..." and the header's pop-up menu.
#include "shell/columns_dialog.h"

#include "tests/shell/offscreen_application.h"

#include "forms/columns_settings_list.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/news_container.h"
#include "settings/settings_store.h"
#include "shell/channel_tree_model.h"
#include "shell/channel_tree_pane.h"
#include "shell/manage_columns_dialog.h"
#include "shell/news_list_pane.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace qs {
namespace {

// Row is the row of the list entry with the text (-1 when none).
int Row(const QListWidget& list, const QString& text) {
  for (int row = 0; row < list.count(); ++row) {
    if (list.item(row)->text() == text) {
      return row;
    }
  }
  return -1;
}

// Looks a button up by object name and returns null when the dialog has none, so callers that
// click it need the name to exist.
QPushButton* Button(QDialog& dialog, const char* name) {
  return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Clicks the given standard button of the first button box found in the dialog.
void Press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
  dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

// Matches the text of each menu action exactly; a null result lets a test check that an entry was
// left out.
QAction* Entry(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) {
      return action;
    }
  }
  return nullptr;
}

class ColumnsDialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartOffscreenApplication(); }

  // Each test gets fresh roots with two channels, and one news item is added to Gadgets before the
  // list shows it.
  void SetUp() override {
    fRoots = &BuildRoots();
    fChannel = AddChannel("Gadgets");
    fOther = AddChannel("Other");
    auto item = std::make_shared<TNewsItem>();
    item->Title = "Apple news";
    fChannel->AddNews(item, true, 46000);
    fList.Show(fChannel);
  }
  void TearDown() override {
    // The list stops showing fChannel before BuildRoots is called again for the next test.
    fList.Show(nullptr);
    BuildRoots();
  }

  TNewsContainer* AddChannel(const char* name) {
    auto* channel = fRoots->Channels().Children().Add(std::make_unique<TNewsContainer>());
    channel->Name = name;
    return channel;
  }
  // Stored is the common set as the settings file holds it after SaveState.
  THeaderState Stored() {
    // Saves the pane's state into qs.ini in the temporary folder and reads the news header back.
    // Starting from the default header leaves anything the file lacks at its default, and the
    // check fails if the key is missing.
    const std::filesystem::path file = fFolder.Path() / "qs.ini";
    {
      TSettingsStore store(file);
      fList.SaveState(store);
      store.Save();
    }
    THeaderState header = DefaultNewsHeader();
    EXPECT_TRUE(ReadHeaderState(TSettingsStore(file), kNewsHeaderKey, header));
    return header;
  }
  QHeaderView& Header() const { return *fList.View()->header(); }

  test::TempDir fFolder;
  TModelRoots* fRoots = nullptr;
  TNewsContainer* fChannel = nullptr;
  TNewsContainer* fOther = nullptr;
  TNewsListPane fList;
};

TEST_F(ColumnsDialogTest, TheColumnsWindowChangesTheListAndTheActiveSetAtOnce) {
  // Visual place of Headline (section 4) before the dialog, so the MoveUp below can be checked as
  // a single step left.
  const int headlineAt = Header().visualIndex(4);
  Header().resizeSection(5, 150); // Author, about to be hidden
  // RunDialog is called with the built dialog in place of showing it modally. The result it
  // returns decides what EditColumns reports: true after OK, false after Cancel.
  fList.RunDialog = [](QDialog& shown) {
    auto& dialog = dynamic_cast<TfrmColumns&>(shown);
    EXPECT_EQ(dialog.windowTitle(), "Columns");
    auto* list = dialog.findChild<QListWidget*>("Sections");
    auto* width = dialog.findChild<QLineEdit*>("Width");
    EXPECT_EQ(list->count(), kNewsSectionCount);
    EXPECT_EQ(list->item(4)->text(), "Read Toggler") << "in display order";
    EXPECT_EQ(list->item(Row(*list, "Category"))->checkState(), Qt::Unchecked);

    // The first row cannot move up and the last cannot move down; the buttons follow the current
    // row.
    list->setCurrentRow(0);
    EXPECT_FALSE(Button(dialog, "MoveUp")->isEnabled());
    EXPECT_TRUE(Button(dialog, "MoveDown")->isEnabled());
    list->setCurrentRow(list->count() - 1);
    EXPECT_FALSE(Button(dialog, "MoveDown")->isEnabled());

    // Author is unchecked and Category is checked by double-click, so afterwards section 5 is
    // hidden and section 10 is shown.
    list->item(Row(*list, "Author"))->setCheckState(Qt::Unchecked);
    const int category = Row(*list, "Category");
    emit list->itemDoubleClicked(list->item(category)); // a double-click checks it
    EXPECT_EQ(list->item(category)->checkState(), Qt::Checked);

    list->setCurrentRow(Row(*list, "Headline"));
    EXPECT_EQ(width->text(), "300");
    width->clear();
    QTest::keyClicks(width, "abc"); // ignored
    width->clear();
    QTest::keyClicks(width, "180");
    // MoveUp keeps Headline current while moving it one row up. OK then applies the checks, the
    // width and the order to the header.
    Button(dialog, "MoveUp")->click();
    EXPECT_EQ(list->currentItem()->text(), "Headline");
    Press(dialog, QDialogButtonBox::Ok);
    return dialog.result();
  };
  ASSERT_TRUE(fList.EditColumns(nullptr));
  EXPECT_TRUE(Header().isSectionHidden(5));
  EXPECT_FALSE(Header().isSectionHidden(10));
  EXPECT_EQ(Header().sectionSize(4), 180);
  EXPECT_EQ(Header().visualIndex(4), headlineAt - 1);

  THeaderState stored = Stored();
  EXPECT_FALSE(stored.Find(5)->Visible);
  EXPECT_TRUE(stored.Find(10)->Visible);
  EXPECT_EQ(stored.Find(4)->Width, 180);
  EXPECT_EQ(stored.Find(5)->Width, 150) << "a hidden column keeps its width";
  Header().resizeSection(4, 200); // the header, not the dialog, changes now
  // Reading again picks up a width changed on the header after the dialog closed, so the set
  // follows the header itself.
  stored = Stored();
  EXPECT_EQ(stored.Find(4)->Width, 200);
  EXPECT_EQ(stored.Find(5)->Width, 150) << "a hidden column keeps its width";
  EXPECT_EQ(stored.SortSection, 8) << "the sort is untouched";

  // Cancel changes nothing, in the list or in the set.
  const std::string before = fList.Columns().Common().SectionsOrder;
  // Uncheck the first row and move it, then Cancel. The rejected result makes EditColumns false,
  // the order string is unchanged and the first visual column still shows.
  fList.RunDialog = [](QDialog& shown) {
    auto* list = shown.findChild<QListWidget*>("Sections");
    list->item(0)->setCheckState(Qt::Unchecked);
    list->setCurrentRow(0);
    Button(shown, "MoveDown")->click();
    Press(shown, QDialogButtonBox::Cancel);
    return shown.result();
  };
  EXPECT_FALSE(fList.EditColumns(nullptr));
  EXPECT_EQ(fList.Columns().Common().SectionsOrder, before);
  EXPECT_FALSE(Header().isSectionHidden(Header().logicalIndex(0)));
}

TEST_F(ColumnsDialogTest, AChannelWithPrivateColumnsKeepsTheDialogsResultInItsOwnSet) {
  // Showing nothing, switching to private columns and showing the channel again makes the pane
  // load the channel's own set. Clearing Modified afterwards lets the last check see the dialog's
  // change alone.
  fList.Show(nullptr);
  fChannel->UseOwnColumns = true;
  fList.Show(fChannel);
  fChannel->SetModified(false);
  fList.RunDialog = [](QDialog& shown) {
    auto* list = shown.findChild<QListWidget*>("Sections");
    list->item(Row(*list, "Channel"))->setCheckState(Qt::Checked);
    Press(shown, QDialogButtonBox::Ok);
    return shown.result();
  };
  ASSERT_TRUE(fList.EditColumns(nullptr));
  // Section 11, Channel, is visible in the channel's own set but not in the common one.
  EXPECT_TRUE(ApplyColumns(fChannel->Columns).Find(11)->Visible);
  EXPECT_FALSE(ApplyColumns(fList.Columns().Common()).Find(11)->Visible);
  EXPECT_TRUE(fChannel->Modified()) << "its node file keeps the private set";
}

TEST_F(ColumnsDialogTest, SaveAsMakesANamedSetTheChannelUses) {
  fList.Show(nullptr);
  fChannel->UseOwnColumns = true;
  fList.Show(fChannel);
  Header().setSectionHidden(6, false);

  QStringList asked;
  // An empty optional is a cancelled prompt: SaveColumnsAs reports false and makes no named set.
  fList.AskName = [&](QWidget*, const QString& title, const QString&) {
    asked << title;
    return std::optional<QString>();
  };
  EXPECT_FALSE(fList.SaveColumnsAs(nullptr)) << "cancelled";
  EXPECT_TRUE(fList.Columns().Named().empty());
  EXPECT_EQ(asked, QStringList{"Save Columns Settings as"});

  // The name has a dash and an umlaut, to check that it survives the settings file.
  fList.AskName = [](QWidget*, const QString&, const QString&) {
    return std::optional<QString>("Wide – ä");
  };
  ASSERT_TRUE(fList.SaveColumnsAs(nullptr));
  ASSERT_EQ(fList.Columns().Named().size(), 1u);
  const TColumnsSettings& named = fList.Columns().Named()[0];
  EXPECT_EQ(named.Name, "Wide – ä");
  // Saving moves the channel off its private set and onto the new named set by its GUID, with
  // section 6 visible as it was on the header.
  EXPECT_FALSE(fChannel->UseOwnColumns) << "private settings off";
  EXPECT_EQ(fChannel->GlobalColumnsGuid, named.Guid);
  EXPECT_TRUE(ApplyColumns(named).Find(6)->Visible);

  // Later changes of the list go into the named set; the common set stays as it was.
  Header().setSectionHidden(7, false);
  EXPECT_TRUE(ApplyColumns(fList.Columns().Named()[0]).Find(7)->Visible);
  EXPECT_FALSE(ApplyColumns(fList.Columns().Common()).Find(7)->Visible);
  // Called only to write qs.ini; the named set is stored under MainForm\NewsListColumns\0 with its
  // name and GUID.
  Stored();
  const TSettingsStore store(fFolder.Path() / "qs.ini");
  EXPECT_EQ(store.ReadString("MainForm\\NewsListColumns\\0", "Name", ""), "Wide – ä");
  EXPECT_EQ(store.ReadString("MainForm\\NewsListColumns\\0", "GUID", ""), named.Guid.ToString());
}

TEST_F(ColumnsDialogTest, ManageRenamesAndDeletesSetsPuttingTheirNodesOnTheCommonSet) {
  THeaderState wide = DefaultNewsHeader();
  wide.Find(10)->Visible = true;
  // fOther is given to SaveAs and fChannel is pointed at Doomed by hand, so both nodes are on the
  // set that gets deleted later.
  const TGuid doomed = fList.Columns().SaveAs("Doomed", wide, fOther).Guid;
  fList.Columns().SaveAs("Kept", DefaultNewsHeader(), nullptr);
  fChannel->GlobalColumnsGuid = doomed;
  fList.Show(nullptr);
  fList.Show(fChannel);
  ASSERT_FALSE(Header().isSectionHidden(10)) << "the channel shows the named set";
  fChannel->SetModified(false);

  QStringList asked;
  // Records the prompt's title and starting text: a rename asks for "New Name" with the old name
  // filled in.
  fList.AskName = [&](QWidget*, const QString& title, const QString& text) {
    asked << title << text;
    return std::optional<QString>("Renamed");
  };
  fList.RunDialog = [](QDialog& shown) {
    auto* list = shown.findChild<QListWidget*>("Sets");
    EXPECT_EQ(list->count(), 2);
    list->setCurrentRow(Row(*list, "Kept"));
    Button(shown, "Rename")->click();
    EXPECT_EQ(list->item(1)->text(), "Renamed");
    list->setCurrentRow(Row(*list, "Doomed"));
    // Deleting Doomed puts both of its nodes back on the common set and marks them modified. The
    // shown channel then uses the common columns, where section 10 is hidden.
    Button(shown, "Delete")->click();
    EXPECT_EQ(list->count(), 1);
    Press(shown, QDialogButtonBox::Close);
    return shown.result();
  };
  fList.ManageColumnSets(nullptr);
  EXPECT_EQ(asked, (QStringList{"New Name", "Kept"}));
  ASSERT_EQ(fList.Columns().Named().size(), 1u);
  EXPECT_EQ(fList.Columns().Named()[0].Name, "Renamed");
  for (TNewsContainer* node : {fChannel, fOther}) {
    EXPECT_TRUE(node->GlobalColumnsGuid.IsNull()) << node->Name;
    EXPECT_TRUE(node->Modified()) << node->Name;
  }
  EXPECT_TRUE(Header().isSectionHidden(10)) << "the shown channel is on the common set now";
}

TEST_F(ColumnsDialogTest, TheHeaderMenuSortsAndChoosesTheChannelsColumns) {
  QAction edit("Edit News List Columns...");
  QAction saveAs("Save News List Columns As...");
  // Edit and Save As are given but Manage is not, so the menu holds the edit action itself, some
  // Save entry and no Manage entry.
  fList.SetColumnCommands(&edit, &saveAs, nullptr);
  {
    QMenu menu;
    fList.PopulateHeaderMenu(menu);
    // With no named sets, the menu shows a disabled placeholder; the default sort is descending on
    // section 8.
    EXPECT_TRUE(Entry(menu, "Sort Descending")->isChecked());
    EXPECT_TRUE(Entry(menu, "Common Columns Settings")->isChecked());
    EXPECT_FALSE(Entry(menu, "No Global Columns Settings Defined")->isEnabled());
    EXPECT_EQ(Entry(menu, "Edit News List Columns..."), &edit) << "the main window's action";
    EXPECT_NE(Entry(menu, "Save News List Columns As..."), nullptr);
    EXPECT_EQ(Entry(menu, "Manage Columns Settings..."), nullptr) << "none given";

    // Sort Ascending flips the order but keeps section 8, and the common set stores it as sort
    // mode 1.
    Entry(menu, "Sort Ascending")->trigger();
    EXPECT_EQ(Header().sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(fList.Columns().Common().SortSection, 8);
    EXPECT_EQ(ApplyColumns(fList.Columns().Common()).SortMode(), 1);

    // Private columns are turned on inside the block, so later header changes go only to the
    // channel's own set.
    Entry(menu, "Private Columns Settings")->trigger();
    EXPECT_TRUE(fChannel->UseOwnColumns);
  }
  Header().setSectionHidden(9, false); // now only in the channel's own set
  EXPECT_FALSE(ApplyColumns(fList.Columns().Common()).Find(9)->Visible);

  // Once a named set exists, the placeholder is gone and the set has its own entry. Choosing it
  // links the channel by GUID, ends private columns and shows the default header, where section 9
  // is hidden; choosing Common clears the GUID.
  const TGuid named = fList.Columns().SaveAs("Named", DefaultNewsHeader(), nullptr).Guid;
  QMenu menu;
  fList.PopulateHeaderMenu(menu);
  EXPECT_TRUE(Entry(menu, "Private Columns Settings")->isChecked());
  EXPECT_EQ(Entry(menu, "No Global Columns Settings Defined"), nullptr);
  Entry(menu, "Named")->trigger();
  EXPECT_EQ(fChannel->GlobalColumnsGuid, named);
  EXPECT_FALSE(fChannel->UseOwnColumns);
  EXPECT_TRUE(Header().isSectionHidden(9)) << "the named set is shown";
  Entry(menu, "Common Columns Settings")->trigger();
  EXPECT_TRUE(fChannel->GlobalColumnsGuid.IsNull());
}

TEST_F(ColumnsDialogTest, TheTreeShowsTheColumnsCheckedAndKeepsThemInTheSettingsFile) {
  // Rebuild fills the tree from the fixture's roots, so Gadgets can be found in the model below.
  TChannelTreePane tree;
  tree.Rebuild();
  // The tree's dialog lists four sections; Unread is checked and moved up to first place.
  tree.RunDialog = [](QDialog& shown) {
    auto* list = shown.findChild<QListWidget*>("Sections");
    EXPECT_EQ(list->count(), 4);
    list->item(Row(*list, "Unread"))->setCheckState(Qt::Checked);
    list->setCurrentRow(Row(*list, "Unread"));
    Button(shown, "MoveUp")->click();
    Press(shown, QDialogButtonBox::Ok);
    return shown.result();
  };
  ASSERT_TRUE(tree.EditColumns(nullptr));
  const QHeaderView& header = *tree.View()->header();
  EXPECT_FALSE(header.isSectionHidden(TChannelTreeModel::kUnreadColumn));
  EXPECT_EQ(header.visualIndex(TChannelTreeModel::kUnreadColumn), 0);
  // With Unread shown in its own column beside the name, the header appears and the Gadgets row
  // shows only its name.
  EXPECT_FALSE(tree.View()->isHeaderHidden()) << "two columns show their captions";
  const QModelIndex gadgets = tree.Model()->IndexOf(tree.Model()->Rows().RowsOf(fChannel).front());
  EXPECT_EQ(gadgets.data().toString(), "Gadgets") << "the unread count has its own column";

  // Saves to tree.ini and loads the file into a fresh pane, so Unread's visibility and first place
  // must survive the file.
  const std::filesystem::path file = fFolder.Path() / "tree.ini";
  {
    TSettingsStore store(file);
    tree.SaveState(store);
    store.Save();
  }
  TChannelTreePane loaded;
  loaded.LoadState(TSettingsStore(file));
  EXPECT_FALSE(loaded.View()->header()->isSectionHidden(TChannelTreeModel::kUnreadColumn));
  EXPECT_EQ(loaded.View()->header()->visualIndex(TChannelTreeModel::kUnreadColumn), 0);
}

} // namespace
} // namespace qs
