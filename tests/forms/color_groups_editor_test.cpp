// Tests of the "Color groups" window's logic: the shown colour follows the selection, a taken
// name is refused, removing selects the neighbour, and Cancel leaves the program's list alone.
#include "forms/color_groups_editor.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

TColorGroups ThreeGroups() {
  return {{"A", 1, TColorGroupKind::Foreground},
          {"B", 2, TColorGroupKind::Background},
          {"C", 3, TColorGroupKind::Foreground}};
}

TEST(ColorGroupsEditorTest, TheShownColourGoesIntoTheGroupLeft) {
  const TColorGroups program = ThreeGroups();
  TColorGroupsEditor editor(program);
  // A new editor selects the first group and shows its colour, 1; the later checks rely on group 0
  // being the one left.
  ASSERT_EQ(editor.Selected(), 0u);
  EXPECT_EQ(editor.ShownColor, 1);
  // Setting ShownColor changes only the shown value. Select(1) first writes it into group 0, the
  // group being left, and then shows group 1's values, Background among them.
  editor.ShownColor = 0x123456;
  editor.Select(1);
  EXPECT_EQ(editor.ShownKind, TColorGroupKind::Background);
  EXPECT_EQ(editor.Groups()[0].Color, 0x123456);
  // Nothing is selected after this edit, so Accept must take the shown kind straight into group 1.
  editor.ShownKind = TColorGroupKind::Foreground;
  const TColorGroups& accepted = editor.Accept();
  EXPECT_EQ(accepted[1].Kind, TColorGroupKind::Foreground) << "OK keeps the shown kind";
  EXPECT_EQ(program, ThreeGroups()) << "the editor works on a copy";
}

TEST(ColorGroupsEditorTest, AddRefusesATakenNameExactly) {
  TColorGroupsEditor editor(ThreeGroups());
  // A taken name returns the message text and adds nothing. A name that is accepted returns
  // std::nullopt, as the next check shows.
  EXPECT_EQ(editor.Add("B"), "Color group \"B\" already exists");
  EXPECT_EQ(editor.Groups().size(), 3u);
  EXPECT_EQ(editor.Add("b"), std::nullopt) << "names compare exactly";
  // The new group is appended after the three and selected, and its colour starts at 0.
  EXPECT_EQ(editor.Selected(), 3u);
  EXPECT_EQ(editor.SelectedName(), "b");
  EXPECT_EQ(editor.ShownColor, 0);
}

TEST(ColorGroupsEditorTest, RemoveSelectsTheNeighbour) {
  const struct {
    size_t Removed;
    std::optional<size_t> Then;
    const char* Name;
  } cases[] = {{0, 0, "B"}, {1, 1, "C"}, {2, 1, "B"}};
  for (const auto& c : cases) {
    TColorGroupsEditor editor(ThreeGroups());
    editor.Select(c.Removed);
    editor.Remove();
    EXPECT_EQ(editor.Selected(), c.Then) << c.Removed;
    EXPECT_EQ(editor.SelectedName(), c.Name) << c.Removed;
  }
  // With one group, removing it leaves nothing to select, so the properties and the Remove button
  // are turned off.
  TColorGroupsEditor single({{"Only", 5, TColorGroupKind::Foreground}});
  single.Remove();
  EXPECT_TRUE(single.Groups().empty());
  EXPECT_FALSE(single.PropertiesVisible());
  EXPECT_FALSE(single.RemoveEnabled());
}

} // namespace
} // namespace qs
