// Tests of the news list's column sets and the main window's pane sizes: the order text,
// header states under a settings key, the common and named sets and which one a node uses.
#include "forms/columns_settings_list.h"
#include "forms/pane_sizes.h"
#include "model/folder.h"
#include "model/news_container.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qs {
namespace {

// Returns a path in the test's temporary directory and deletes any file left there, so each store
// starts empty.
std::filesystem::path StoreFile(const char* name) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::remove(file);
  return file;
}

TEST(OrderTextTest, WritesEverySectionAndReadsEntriesInTurn) {
  const std::vector<THeaderSection> pair{{4, 250, true, 0}, {5, 120, false, 2}};
  // Each section is written as index, width, visibility as t or f, and sort mode. Every entry ends
  // with a comma, the last one included.
  EXPECT_EQ(FormatSectionsOrder(pair), "i4:w250:vt:s0,i5:w120:vf:s2,");

  struct TCase {
    const char* Text;
    std::vector<int> Order;
    int WidthOf5;
  };
  // Named sections move to the front in the order the text gives, and sections the text leaves out
  // follow in their old order. In the second case index 9 matches no section and is skipped, so 6
  // comes first and then 4 and 5. In the third case the entry with an empty width still places
  // section 5 but keeps its width of 120.
  const TCase cases[] = {
      {"i5:w99:vt:s1,i4:w250:vt:s0,", {5, 4, 6}, 99},
      {"i9:w10:vt:s0,i6:w50:vt:s0,", {6, 4, 5}, 120}, // an unknown index is skipped
      {"garbage,i5:w:vt,", {5, 4, 6}, 120},           // bad entries and widths are ignored
      {"", {4, 5, 6}, 120},
  };
  for (const TCase& c : cases) {
    std::vector<THeaderSection> sections{{4, 250, true, 0}, {5, 120, true, 0}, {6, 80, true, 0}};
    ApplySectionsOrder(sections, c.Text);
    std::vector<int> order;
    for (const THeaderSection& s : sections) {
      order.push_back(s.Index);
    }
    EXPECT_EQ(order, c.Order) << c.Text;
    for (const THeaderSection& s : sections) {
      if (s.Index == 5) {
        EXPECT_EQ(s.Width, c.WidthOf5) << c.Text;
      }
    }
  }
}

TEST(ColumnsSettingsTest, DefaultHeaderShowsTheSpecifiedSectionsSortedByModified) {
  const THeaderState header = DefaultNewsHeader();
  // The default header holds 13 sections, of which eight are visible, and it sorts on section 8
  // with mode 2.
  ASSERT_EQ(header.Sections.size(), 13u);
  EXPECT_EQ(header.Sections[4].Index, 12) << "Read Toggler before Headline";
  EXPECT_EQ(header.Sections[5].Index, 4);
  std::vector<int> visible;
  for (const THeaderSection& s : header.Sections) {
    if (s.Visible) {
      visible.push_back(s.Index);
    }
  }
  EXPECT_EQ(visible, (std::vector<int>{0, 1, 2, 3, 12, 4, 5, 8}));
  EXPECT_EQ(header.SortSection, 8);
  EXPECT_EQ(header.SortMode(), 2);
}

TEST(ColumnsSettingsTest, HeaderStateAndNamedSetsRoundTripThroughTheStore) {
  const std::filesystem::path file = StoreFile("columns.ini");
  TColumnsSettingsList list;
  THeaderState header = DefaultNewsHeader();
  // The sort, the visibility change and the swap make this header differ from the default, so a
  // load that fell back to defaults would fail the comparison.
  header.SortBy(4, 1);
  header.Find(6)->Visible = true;
  std::swap(header.Sections[0], header.Sections[5]);
  CaptureColumns(header, list.Common());
  TNewsContainer node;
  // SaveAs links the node to the new set by its Guid but leaves it on shared columns. The name
  // holds non-ASCII characters to show that they survive the store.
  TColumnsSettings& named = list.SaveAs("Wide – ä", DefaultNewsHeader(), &node);
  EXPECT_EQ(node.GlobalColumnsGuid, named.Guid);
  EXPECT_FALSE(node.UseOwnColumns);
  {
    TSettingsStore store(file);
    list.Save(store);
    store.Save();
  }
  TSettingsStore store(file);
  // Each section's sort mode is stored as "Sort N" under kNewsHeaderKey. Named sets go under
  // numbered subkeys of MainForm\NewsListColumns.
  EXPECT_EQ(store.ReadString(kNewsHeaderKey, "Sort 4", ""), "1");
  EXPECT_EQ(store.ReadString("MainForm\\NewsListColumns\\0", "Name", ""), "Wide – ä");
  TColumnsSettingsList loaded;
  loaded.Load(store);
  EXPECT_EQ(ApplyColumns(loaded.Common()), header);
  ASSERT_EQ(loaded.Named().size(), 1u);
  EXPECT_EQ(loaded.Named()[0].Guid, named.Guid);
  // After loading, the node's Guid resolves to the loaded copy of the named set.
  EXPECT_EQ(&loaded.ActiveFor(&node), loaded.Find(named.Guid));

  // Header state: missing key reads nothing; a stored SortSection makes the highest-numbered
  // section with a sort mode the sort section.
  THeaderState untouched = DefaultNewsHeader();
  EXPECT_FALSE(ReadHeaderState(store, "MainForm\\Missing", untouched));
  EXPECT_EQ(untouched, DefaultNewsHeader());
  store.WriteString("MainForm\\Other", "SectionsOrder", "i7:w10:vt:s0,");
  store.WriteInteger("MainForm\\Other", "Sort 3", 1);
  store.WriteInteger("MainForm\\Other", "Sort 9", 2);
  store.WriteInteger("MainForm\\Other", "SortSection", 0);
  THeaderState other = DefaultNewsHeader();
  ASSERT_TRUE(ReadHeaderState(store, "MainForm\\Other", other));
  // The order text's only entry brings section 7 to the front, and sections 3 and 9 keep their
  // places.
  EXPECT_EQ(other.Sections[0].Index, 7);
  EXPECT_EQ(other.SortSection, 9);
  EXPECT_EQ(other.Find(8)->SortMode, 0) << "absent sort modes become 0";
}

TEST(ColumnsSettingsTest, ActiveSetReloadAndDeletion) {
  TColumnsSettingsList list;
  TFolder root;
  auto* privateNode = root.Children().Add(std::make_unique<TNewsContainer>());
  privateNode->UseOwnColumns = true;
  auto* namedNode = root.Children().Add(std::make_unique<TNewsContainer>());
  auto* plain = root.Children().Add(std::make_unique<TNewsContainer>());
  auto* dangling = root.Children().Add(std::make_unique<TNewsContainer>());
  // No set carries this Guid, so ActiveFor has to fall back to the common set.
  dangling->GlobalColumnsGuid = TGuid::NewGuid();
  const TGuid guid = list.SaveAs("set", DefaultNewsHeader(), namedNode).Guid;

  // ActiveFor takes a node's own columns when UseOwnColumns is set, then a named set found by the
  // node's Guid, and otherwise the common set. A null node also gets the common set.
  EXPECT_EQ(&list.ActiveFor(privateNode), &privateNode->Columns);
  EXPECT_EQ(&list.ActiveFor(namedNode), list.Find(guid));
  EXPECT_EQ(&list.ActiveFor(plain), &list.Common());
  EXPECT_EQ(&list.ActiveFor(dangling), &list.Common()) << "a set that no longer exists";
  EXPECT_EQ(&list.ActiveFor(nullptr), &list.Common());

  struct TCase {
    const TNodeItem* From;
    const TNodeItem* To;
    bool Reload;
  };
  // In these cases a reload is needed whenever the node changes, including from no node. Staying
  // on the same node needs none.
  const TCase cases[] = {{nullptr, plain, true},     {plain, privateNode, true},
                         {privateNode, plain, true}, {plain, namedNode, true},
                         {plain, plain, false},      {namedNode, namedNode, false}};
  for (const TCase& c : cases) {
    EXPECT_EQ(ColumnsNeedReload(c.From, c.To), c.Reload);
  }

  EXPECT_TRUE(list.Rename(guid, "Renamed"));
  EXPECT_EQ(list.Find(guid)->Name, "Renamed");
  // Renaming with a Guid that no set carries returns false.
  EXPECT_FALSE(list.Rename(TGuid::NewGuid(), "x"));

  // Delete searches the given roots and clears the Guid of each node that used the set, so those
  // nodes fall back to the common set.
  list.Delete(guid, {&root});
  EXPECT_TRUE(namedNode->GlobalColumnsGuid.IsNull());
  EXPECT_EQ(list.Find(guid), nullptr);
}

TEST(ColumnsSettingsTest, ChoosingPrivateOrSharedColumnsForANode) {
  TColumnsSettingsList list;
  THeaderState shown = DefaultNewsHeader();
  shown.SortBy(5, 1);
  // Saved with no node, so nothing is linked to the set until UseShared is called.
  const TGuid guid = list.SaveAs("set", DefaultNewsHeader(), nullptr).Guid;

  // A node that never kept columns of its own starts from the header shown.
  TNewsContainer fresh;
  // The node has no columns of its own yet, so UsePrivate copies the shown header into them,
  // switches the node to own columns and marks it modified.
  list.UsePrivate(fresh, shown);
  EXPECT_TRUE(fresh.UseOwnColumns);
  EXPECT_TRUE(fresh.Modified());
  EXPECT_EQ(ApplyColumns(fresh.Columns), shown);

  // One that kept them gets them back.
  TNewsContainer kept;
  THeaderState own = DefaultNewsHeader();
  own.Find(10)->Visible = true;
  CaptureColumns(own, kept.Columns);
  kept.GlobalColumnsGuid = guid;
  // Here the node already has its own columns, so UsePrivate keeps them instead of copying the
  // shown header. ActiveFor then ignores the node's link to the named set.
  list.UsePrivate(kept, shown);
  EXPECT_EQ(&list.ActiveFor(&kept), &kept.Columns);
  EXPECT_EQ(ApplyColumns(kept.Columns), own);

  // UseShared turns off own columns and links the node to the given set. An empty Guid links it to
  // the common set.
  list.UseShared(kept, guid);
  EXPECT_FALSE(kept.UseOwnColumns);
  EXPECT_EQ(&list.ActiveFor(&kept), list.Find(guid));
  list.UseShared(kept, TGuid());
  EXPECT_EQ(&list.ActiveFor(&kept), &list.Common());
  EXPECT_EQ(ApplyColumns(kept.Columns), own) << "the private set is kept for later";

  TNewsContainer unchanged;
  list.UseShared(unchanged, TGuid());
  EXPECT_FALSE(unchanged.Modified()) << "no change of choice, nothing to save";
}

} // namespace
} // namespace qs

namespace qs {
namespace {

TEST(PaneSizesTest, ThreeLayoutsRoundTripUnderTheirKeys) {
  const std::filesystem::path file = StoreFile("panes.ini");
  std::array<TPaneSizes, 3> sizes;
  // Only layout 1 is filled in. Layouts 0 and 2 keep their default values, and these must read
  // back equal too.
  sizes[1] = {true, 250, 600, 700, 300, 700, 280};
  {
    TSettingsStore store(file);
    WritePaneSizes(store, sizes);
    store.Save();
  }
  const TSettingsStore store(file);
  EXPECT_EQ(store.ReadInteger("MainForm\\Layouts1\\1", "Tree.X", 0), 250);
  EXPECT_EQ(store.ReadInteger("MainForm\\Layouts1\\1", "News.Y", 0), 280);
  EXPECT_EQ(ReadPaneSizes(store), sizes);
  // Reading a store whose file does not exist gives layouts with Defined false.
  EXPECT_FALSE(ReadPaneSizes(TSettingsStore(StoreFile("none.ini")))[0].Defined);
}

} // namespace
} // namespace qs
