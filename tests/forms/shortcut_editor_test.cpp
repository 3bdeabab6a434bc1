// Tests of the "Edit Shortcuts" window's logic: the rows of the tree, conflicts between actions
// of one set (and none across sets), and "Restore Default" clearing a conflict.
#include "forms/shortcut_editor.h"

#include <gtest/gtest.h>

#include <map>

namespace qs {
namespace {

// Each binding's defaults are its starting keys, so every binding built here starts at its default
// and RestoreDefault brings back exactly these keys.
TShortcutBinding Binding(const char* name, const char* category, const char* caption,
                         const char* primary, const char* secondary = "") {
  return {.Name = name,
          .Category = category,
          .Caption = caption,
          .Primary = primary,
          .Secondary = secondary,
          .DefaultPrimary = primary,
          .DefaultSecondary = secondary};
}

std::vector<TShortcutSet> TwoSets() {
  // "Main Form" puts a View action between two File actions, which lets the first test check
  // category grouping; "Download Manager" holds F9, which the conflict cases reuse to show that
  // keys never clash across sets.
  return {{"Main Form",
           {Binding("actFileNew", "File", "&New", "Ctrl+N"),
            Binding("actViewNext", "View", "&Next", "F6", "Space"),
            Binding("actFileOpen", "File", "&Open...", "Ctrl+O")}},
          {"Download Manager", {Binding("actStart", "Downloads", "&Start", "F9")}}};
}

// RowOf is the row of an action's caption as shown.
size_t RowOf(const TShortcutEditor& editor, std::string_view caption) {
  for (size_t row = 0; row < editor.Rows().size(); ++row) {
    if (editor.Rows()[row].Kind == TShortcutRowKind::Action && editor.Rows()[row].Text == caption) {
      return row;
    }
  }
  // The failure is non-fatal, and row 0 is the "Main Form" set row (see the first test), so a
  // missing caption lets the test go on without editing any action.
  ADD_FAILURE() << "no row " << caption;
  return 0;
}

// Conflicts maps each conflicting action row's caption to its conflict text.
std::map<std::string, std::string> Conflicts(const TShortcutEditor& editor) {
  std::map<std::string, std::string> conflicts;
  for (size_t row = 0; row < editor.Rows().size(); ++row) {
    if (editor.IsConflicting(row)) {
      // The map is keyed by the shown caption, so the expected maps in the cases compare whole and
      // in any row order.
      conflicts[editor.Rows()[row].Text] = editor.ConflictText(row);
    }
  }
  return conflicts;
}

TEST(ShortcutEditorTest, RowsAreSetsThenCategoriesInFirstOrderThenActions) {
  const TShortcutEditor editor(TwoSets());
  using enum TShortcutRowKind;
  // Categories follow the order of their first action, and each category's actions sit under it:
  // "Open..." comes right after "New" even though "Next" lies between them in the set. The texts
  // have already lost their "&".
  const std::vector<std::pair<TShortcutRowKind, std::string>> expected = {
      {Set, "Main Form"},        {Category, "File"},      {Action, "New"},
      {Action, "Open..."},       {Category, "View"},      {Action, "Next"},
      {Set, "Download Manager"}, {Category, "Downloads"}, {Action, "Start"}};
  ASSERT_EQ(editor.Rows().size(), expected.size());
  for (size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(editor.Rows()[row].Kind, expected[row].first) << row;
    EXPECT_EQ(editor.Rows()[row].Text, expected[row].second) << row;
    // Only action rows are editable; set and category rows are not.
    EXPECT_EQ(editor.IsEditable(row), expected[row].first == Action) << row;
  }
  EXPECT_EQ(editor.Shortcut(RowOf(editor, "Next"), TShortcutSlot::Secondary), "Space");
  // The starting keys F6, Space, Ctrl+N and Ctrl+O are all distinct within "Main Form", so nothing
  // is marked yet.
  EXPECT_TRUE(Conflicts(editor).empty());
}

TEST(ShortcutEditorTest, ConflictsAreMarkedWithinOneSet) {
  struct TEdit {
    const char* Caption;
    TShortcutSlot Slot;
    const char* Keys;
  };
  using enum TShortcutSlot;
  const struct {
    const char* Name;
    std::vector<TEdit> Edits;
    std::map<std::string, std::string> Conflicts;
  } cases[] = {
      {"two primaries",
       {{"New", Primary, "F9"}, {"Next", Primary, "F9"}},
       {{"New", "Conflict with 'Next'"}, {"Next", "Conflict with 'New'"}}},
      {"the same key in two sets", {{"Next", Primary, "F9"}}, {}},
      {"a secondary against a primary",
       {{"New", Secondary, "Ctrl+O"}},
       {{"New", "Conflict with 'Open...'"}, {"Open...", "Conflict with 'New'"}}},
      {"two secondaries",
       {{"New", Secondary, "Space"}},
       {{"New", "Conflict with 'Next'"}, {"Next", "Conflict with 'New'"}}},
      {"empty shortcuts", {{"New", Primary, ""}, {"Open...", Primary, ""}}, {}},
      {"primary and secondary of one action", {{"New", Secondary, "Ctrl+N"}}, {}},
      {"three actions name the first other row",
       {{"New", Primary, "F9"}, {"Open...", Primary, "F9"}, {"Next", Secondary, "F9"}},
       {{"New", "Conflict with 'Open...'"},
        {"Open...", "Conflict with 'New'"},
        {"Next", "Conflict with 'New'"}}},
      {"a conflict changed away",
       {{"New", Primary, "F9"}, {"Next", Primary, "F9"}, {"Next", Primary, "F10"}},
       {}},
  };
  // Each case starts from a fresh editor and applies its edits in order. "Three actions" shows
  // that each row names the first other row in tree order with the same key: New names Open...,
  // while Open... and Next both name New. "A conflict changed away" shows that the marks follow
  // the current keys rather than staying once set.
  for (const auto& c : cases) {
    TShortcutEditor editor(TwoSets());
    for (const TEdit& edit : c.Edits) {
      editor.SetShortcut(RowOf(editor, edit.Caption), edit.Slot, edit.Keys);
    }
    EXPECT_EQ(Conflicts(editor), c.Conflicts) << c.Name;
  }
}

TEST(ShortcutEditorTest, RestoreDefaultClearsTheConflict) {
  TShortcutEditor editor(TwoSets());
  const size_t next = RowOf(editor, "Next");
  // Next's primary becomes Ctrl+N, the same as New's, and its secondary is cleared, so exactly New
  // and Next conflict.
  editor.SetShortcut(next, TShortcutSlot::Primary, "Ctrl+N");
  editor.SetShortcut(next, TShortcutSlot::Secondary, "");
  ASSERT_EQ(Conflicts(editor).size(), 2u);
  // Row 0 is the "Main Form" set row: SetShortcut is ignored there and Shortcut reads back empty.
  editor.SetShortcut(0, TShortcutSlot::Primary, "F1"); // a set row: nothing happens
  EXPECT_EQ(editor.Shortcut(0, TShortcutSlot::Primary), "");

  editor.RestoreDefault(next);
  EXPECT_TRUE(Conflicts(editor).empty());
  // Sets() keeps the bindings in their given order (New, Next, Open...), not in row order, so
  // index 1 is actViewNext.
  const TShortcutBinding& restored = editor.Sets()[0].Bindings[1];
  EXPECT_EQ(restored.Primary, "F6");
  EXPECT_EQ(restored.Secondary, "Space");
  EXPECT_TRUE(restored.IsDefault());
}

// A single "&" is dropped and "&&" becomes "&". "&&&Fun" gives "&Fun", and a trailing "&" with
// nothing after it is dropped.
TEST(ShortcutEditorTest, CaptionsLoseTheirMnemonicMarks) {
  const struct {
    const char* Text;
    const char* Shown;
  } cases[] = {{"&New", "New"},
               {"Save && Exit", "Save & Exit"},
               {"&&&Fun", "&Fun"},
               {"End&", "End"},
               {"Plain", "Plain"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CaptionWithoutMarks(c.Text), c.Shown) << c.Text;
  }
}

} // namespace
} // namespace qs
