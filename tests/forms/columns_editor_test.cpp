// Tests of the "Columns" window's logic: moving the selected section and the ends where a
// move is disabled, the width box taking only integers, checking and toggling sections, and
// the layout OK takes.
#include "forms/columns_editor.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// Three sections in display order: Headline, Author (hidden), Received.
std::vector<THeaderSection> Three() {
  // Each entry is index, width, visibility and sort mode. Only Received has a non-zero sort mode,
  // and the OK test expects that mode to come back unchanged.
  return {{4, 250, true, 0}, {5, 120, false, 0}, {6, 90, true, 2}};
}

// Collects the section indexes in display order, so a move shows as a reordered list such as {5,
// 6, 4}.
std::vector<int> Order(const TColumnsEditor& editor) {
  std::vector<int> order;
  for (const THeaderSection& section : editor.Sections()) {
    order.push_back(section.Index);
  }
  return order;
}

TEST(ColumnsEditorTest, MovesAreEnabledOnlyTowardsANeighbour) {
  struct TCase {
    std::optional<size_t> Selected;
    bool Up;
    bool Down;
  };
  // No selection, and an index past the end (7 of three), disable both moves. The first section
  // can only go down and the last only up.
  const TCase cases[] = {{std::nullopt, false, false},
                         {0, false, true},
                         {1, true, true},
                         {2, true, false},
                         {7, false, false}};
  for (const TCase& c : cases) {
    TColumnsEditor editor(Three());
    editor.Select(c.Selected);
    EXPECT_EQ(editor.MoveUpEnabled(), c.Up) << c.Selected.value_or(99);
    EXPECT_EQ(editor.MoveDownEnabled(), c.Down) << c.Selected.value_or(99);
  }

  TColumnsEditor editor(Three());
  editor.Select(0);
  editor.MoveUp(); // disabled: nothing moves
  EXPECT_EQ(Order(editor), (std::vector<int>{4, 5, 6}));
  // Two moves down carry Headline from the top to the end, 4,5,6 then 5,4,6 then 5,6,4, and the
  // selection follows it each time.
  editor.MoveDown();
  editor.MoveDown();
  EXPECT_EQ(Order(editor), (std::vector<int>{5, 6, 4}));
  EXPECT_EQ(editor.Selected(), 2u) << "the moved section stays selected";
  EXPECT_FALSE(editor.MoveDownEnabled());
  editor.MoveDown();
  EXPECT_EQ(Order(editor), (std::vector<int>{5, 6, 4}));
  // Moving up from the last place swaps Headline with Author, its neighbour above.
  editor.MoveUp();
  EXPECT_EQ(Order(editor), (std::vector<int>{5, 4, 6}));
}

TEST(ColumnsEditorTest, TheWidthBoxTakesIntegersAndIgnoresOtherText) {
  struct TCase {
    const char* Typed;
    int Width;
  };
  // Only text that reads as a whole integer changes the width. The integer may have a sign and
  // surrounding spaces, and negative values are taken too. Units, fractions, empty text and a
  // number too large for an int leave Received at 90.
  const TCase cases[] = {{"120", 120}, {" 75 ", 75}, {"+40", 40}, {"-3", -3},         {"abc", 90},
                         {"12px", 90}, {"", 90},     {"1.5", 90}, {"99999999999", 90}};
  for (const TCase& c : cases) {
    TColumnsEditor editor(Three());
    editor.Select(2);
    EXPECT_EQ(editor.WidthText(), "90");
    editor.WidthTyped(c.Typed);
    EXPECT_EQ(editor.Sections()[2].Width, c.Width) << c.Typed;
    EXPECT_EQ(editor.Sections()[0].Width, 250) << "only the selected section";
  }
  TColumnsEditor editor(Three());
  // With no selection, WidthText is empty and any typed width is dropped.
  EXPECT_EQ(editor.WidthText(), "") << "no selection shows no width";
  editor.WidthTyped("10");
  EXPECT_EQ(editor.Sections(), Three()) << "no selection takes no width";
}

TEST(ColumnsEditorTest, OkTakesOrderVisibilityAndWidthsOfEverySection) {
  TColumnsEditor editor(Three());
  editor.SetVisible(0, false);
  // Toggle flips the visibility of the section at that index, so Author, hidden in Three(),
  // becomes visible.
  editor.Toggle(1); // a double-click on Author
  editor.Select(1);
  editor.WidthTyped("140");
  // Author, now 140 wide and visible, moves above Headline. The later "abc" then leaves Received
  // at 90.
  editor.MoveUp();
  editor.Select(2);
  editor.WidthTyped("abc");
  const std::vector<THeaderSection> expected{
      {5, 140, true, 0}, {4, 250, false, 0}, {6, 90, true, 2}};
  EXPECT_EQ(editor.Sections(), expected) << "sort modes ride along unchanged";
  // After the move, index 0 holds Author, so this Toggle hides it again.
  editor.Toggle(0);
  editor.Toggle(9); // out of range: nothing
  EXPECT_FALSE(editor.Sections()[0].Visible);
}

} // namespace
} // namespace qs
