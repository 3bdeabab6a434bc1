// Tests of the smart folder properties window's logic: the scope tree and its check marks,
// what OK does to the folder (sources, conditions, Populate, fields, views, the rebuild
// message), a refused OK, and the new smart folder the window opens for.
#include "forms/smart_folder_editor.h"
#include "foundation/filer/qs_writer.h"
#include "model/model_roots.h"
#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

using test::MakeItem;

// A fixed time lets AddDate be compared exactly.
const TDateTime kNow = EncodeDateTime({2024, 3, 4, 12, 0, 0, 0});

// Channels: z, F1 {x, F2 {y}}; a smart folder in the Views root with x and F2 as sources.
class SmartFolderEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    fRoots = &BuildRoots();
    TFolder& channels = fRoots->Channels();
    z = AddChannel(channels, "z");
    F1 = channels.Children().Add(std::make_unique<TFolder>());
    F1->Name = "F1";
    F1->Guid = TGuid::NewGuid();
    F1->Expanded = true;
    x = AddChannel(*F1, "x");
    F2 = F1->Children().Add(std::make_unique<TFolder>());
    F2->Name = "F2";
    F2->Guid = TGuid::NewGuid();
    y = AddChannel(*F2, "y");
    // Only z and x hold news, one item each; y has none.
    z->AddNews(MakeItem("<1>", "hello world"), true, kNow);
    x->AddNews(MakeItem("<2>", "hello again"), true, kNow);

    smart = fRoots->Views().Children().Add(std::make_unique<TSmartFolder>());
    smart->Name = "Mine";
    // F2 holds only y, which has no items, so before any edit the folder counts x's item alone.
    smart->Filter().SetSources({x, F2});
    smart->Filter().AddCondition(TFilterCriteria(0x10002, "again"));
    // The notifier records the rebuild message that OK sends.
    smart->SetNotifier(&fNotifier);
  }

  TNewsContainer* AddChannel(TFolder& folder, const std::string& name) {
    auto* channel = folder.Children().Add(std::make_unique<TNewsContainer>());
    channel->Guid = TGuid::NewGuid();
    channel->Name = name;
    return channel;
  }

  // Each row becomes its name prefixed with one dot per depth level; with checkedOnly set,
  // unchecked rows are left out.
  static std::vector<std::string> Names(const TSmartFolderEditor& editor, bool checkedOnly) {
    std::vector<std::string> names;
    for (const TScopeRow& row : editor.ScopeRows()) {
      if (!checkedOnly || row.Checked) {
        names.push_back(std::string(static_cast<size_t>(row.Depth), '.') + row.Node->Name);
      }
    }
    return names;
  }

  // The folder's properties are written inside one list, so a whole before/after state can be
  // compared as one string.
  std::string StoredForm() const {
    TQSWriter writer;
    writer.WriteListBegin();
    smart->WriteProperties(writer, true);
    writer.WriteListEnd();
    return writer.Take();
  }

  TModelRoots* fRoots = nullptr;
  test::TRecordingNotifier fNotifier;
  TNewsContainer *x, *y, *z;
  TFolder *F1, *F2;
  TSmartFolder* smart;
};

TEST_F(SmartFolderEditorTest, ScopeTreeListsFoldersFirstWithTheSourcesChecked) {
  TSmartFolderEditor sorted(*smart, false);
  EXPECT_EQ(Names(sorted, false),
            (std::vector<std::string>{"Channels", ".F1", "..F2", "...y", "..x", ".z"}));
  EXPECT_EQ(Names(sorted, true), (std::vector<std::string>{"..F2", "..x"}));
  EXPECT_TRUE(sorted.ScopeRows()[0].Expanded);
  EXPECT_TRUE(sorted.ScopeRows()[1].Expanded);
  // F1 was marked Expanded in SetUp and F2 was not; the root row is expanded too.
  EXPECT_FALSE(sorted.ScopeRows()[2].Expanded) << "as in the main tree";
  EXPECT_TRUE(sorted.ScopeRows()[2].IsFolder);
  EXPECT_FALSE(sorted.ScopeRows()[3].IsFolder);

  TSmartFolderEditor unsorted(*smart, true);
  EXPECT_EQ(Names(unsorted, false),
            (std::vector<std::string>{"Channels", ".z", ".F1", "..x", "..F2", "...y"}));

  // SelectAll leaves only the root row checked rather than every row, and UnselectAll clears them
  // all.
  unsorted.SelectAll();
  EXPECT_EQ(Names(unsorted, true), (std::vector<std::string>{"Channels"}));
  unsorted.UnselectAll();
  EXPECT_TRUE(Names(unsorted, true).empty());
}

TEST_F(SmartFolderEditorTest, OkGivesTheFolderWhatTheWindowShows) {
  EXPECT_EQ(smart->GetFilteredTotal(nullptr), 1); // x's "hello again"
  TSmartFolderEditor editor(*smart, false);
  EXPECT_EQ(editor.Caption(), "Smart Folder Properties");
  ASSERT_EQ(editor.Conditions().Rows().size(), 2u);
  EXPECT_EQ(editor.Conditions().Rows()[1]->Text(), "Title contains (case insensitive) \"again\"");

  editor.Name = "Hello";
  editor.Populate = TPopulate::List;
  for (TScopeRow& row : editor.ScopeRows()) {
    // Checking z, F2 and x widens the scope to every channel that holds news.
    row.Checked = row.Node == z || row.Node == F2 || row.Node == x;
  }
  TConditionTree& conditions = editor.Conditions();
  conditions.SetCondition(*conditions.Rows()[1], {0x10002, "hello"});
  conditions.Select({});
  conditions.AddCondition({0x40001});
  conditions.SetMatchAll(conditions.Top(), true);
  // Messages recorded before this point are dropped, so only OK's messages are counted.
  fNotifier.Clear();
  ASSERT_EQ(editor.Accept(), "");

  EXPECT_EQ(smart->Name, "Hello");
  EXPECT_EQ(smart->Populate, TPopulate::List);
  EXPECT_TRUE(smart->Modified());
  const auto state = smart->Filter().State();
  // The sources come out in the sorted tree's order: F1's F2 and x, then z.
  EXPECT_EQ(state->Sources, (std::vector<TNodeItem*>{F2, x, z})) << "in tree order";
  EXPECT_TRUE(state->And);
  ASSERT_EQ(state->Conditions.Count(), 2u);
  EXPECT_EQ(state->Conditions.At(0).P1, "hello");
  // The cached views follow the new conditions and scope.
  EXPECT_EQ(smart->GetFilteredTotal(nullptr), 2);
  ASSERT_EQ(fNotifier.Count(msg::kRebuildTree), 1);
  // WParam carries the smart folder itself.
  EXPECT_EQ(fNotifier.Messages().back().WParam, ToParam(static_cast<TNodeItem*>(smart)));
}

TEST_F(SmartFolderEditorTest, OkWithoutChangesKeepsTheStoredForm) {
  // A non-default state is built: a nested condition block, match-all and Tree view. The sources
  // are given in tree order so that OK writes them back the same way.
  smart->Populate = TPopulate::Tree;
  TFilterCriteria block;
  block.CAND = true;
  block.CRIT.Append().Assign(TFilterCriteria(0x30101, {}, 3));
  block.CRIT.Append().Assign(TFilterCriteria(0x50000, "Red"));
  smart->Filter().AddCondition(block);
  smart->Filter().SetAnd(true);
  smart->Filter().SetSources({F2, x}); // OK lists the sources in tree order
  const std::string before = StoredForm();
  TSmartFolderEditor editor(*smart, false);
  ASSERT_EQ(editor.Accept(), "");
  // Accepting without any change leaves the written form exactly as it was.
  EXPECT_EQ(StoredForm(), before);
}

TEST_F(SmartFolderEditorTest, RefusesAnEmptyNameAndChangesNothing) {
  const std::string before = StoredForm();
  TSmartFolderEditor editor(*smart, false);
  // A name of spaces alone is refused, and the unchecked scope is not applied either.
  editor.Name = "  ";
  editor.UnselectAll();
  EXPECT_EQ(editor.Accept(), "The smart folder needs a name.");
  EXPECT_EQ(StoredForm(), before);
  // A refused OK sends no rebuild message.
  EXPECT_EQ(fNotifier.Count(msg::kRebuildTree), 0);
}

TEST_F(SmartFolderEditorTest, NewSmartFolderStartsWithTheWholeChannelsTree) {
  auto created = CreateUntitledSmartFolder(fRoots->Channels(), kNow);
  EXPECT_EQ(created->Name, "Untitled");
  EXPECT_EQ(created->AddDate, kNow);
  EXPECT_TRUE(created->Syndicate);
  EXPECT_EQ(created->Populate, TPopulate::Tree);
  EXPECT_FALSE(created->Guid.IsNull());
  EXPECT_EQ(created->Filter().State()->Sources, std::vector<TNodeItem*>{&fRoots->Channels()});

  // The third argument gives the "New Smart Folder" caption instead of "Smart Folder Properties".
  TSmartFolderEditor editor(*created, false, true);
  EXPECT_EQ(editor.Caption(), "New Smart Folder");
  EXPECT_EQ(Names(editor, true), (std::vector<std::string>{"Channels"}));
  EXPECT_EQ(editor.Populate, TPopulate::Tree);
  // PopulateChoices is indexed by the Populate value.
  EXPECT_EQ(TSmartFolderEditor::PopulateChoices()[static_cast<size_t>(editor.Populate)],
            "Show as Tree");
  ASSERT_EQ(editor.Accept(), "");
  // Both items, from z and x, match.
  EXPECT_EQ(created->GetFilteredTotal(nullptr), 2) << "no conditions: every item";
}

TEST_F(SmartFolderEditorTest, NewSmartFolderGoesIntoTheSelectedViewsFolder) {
  TFolder& views = fRoots->Views();
  auto* group = views.Children().Add(std::make_unique<TFolder>());
  auto* inner = group->Children().Add(std::make_unique<TSmartFolder>());
  struct Case {
    TNodeItem* Selected;
    TFolder* Parent;
  };
  // A selected folder in Views receives the new smart folder, and a selected smart folder gets it
  // beside it. Any other node, including the Channels root and its folders, sends it to the Views
  // root.
  const Case cases[] = {
      {nullptr, &views}, {&views, &views},
      {group, group},    {inner, group}, // beside the selected smart folder, never inside it
      {smart, &views},                   // a smart folder at the top of the Views tree
      {x, &views},                       // a channel (also one shown below a smart folder)
      {F1, &views},      {&fRoots->Channels(), &views},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(&NewSmartFolderParent(views, c.Selected), c.Parent)
        << (c.Selected != nullptr ? c.Selected->Name : "none");
  }
}

} // namespace
} // namespace qs
