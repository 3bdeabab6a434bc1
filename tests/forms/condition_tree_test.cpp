// Tests of the editable condition tree: adding conditions and blocks where the selection
// says, moving rows up, down, in and out, removing, dragging, which commands a selection
// allows, and the conditions built on OK, also after loading a stored filter.
#include "forms/condition_tree.h"
#include "foundation/filer/qs_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

const TDateTime kDay = EncodeDate(2024, 3, 1);

// Describe writes conditions compactly: blocks as ALL{...} or ANY{...}, conditions as their
// code in hexadecimal and P1.
std::string Describe(const TFilterConditions& conditions, bool andAll) {
  std::string text = andAll ? "ALL{" : "ANY{";
  for (size_t i = 0; i < conditions.Count(); ++i) {
    const TFilterCriteria& c = conditions.At(i);
    text += i == 0 ? "" : " ";
    if (c.IsBlock()) {
      text += Describe(c.CRIT, c.CAND);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(c.T));
      text += std::string(code) + ":" + c.P1;
    }
  }
  return text + "}";
}

std::string Stored(const TConditionTree& tree) {
  TFilterState state;
  tree.Store(state);
  return Describe(state.Conditions, state.And);
}

TCritData Title(const std::string& text) {
  return {0x10002, text};
}

// A tree to move rows in: top (any) with a, B{b1 b2}, c, D{}, e.
class ConditionTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    a = &tree.AddCondition(Title("a"));
    B = &tree.AddBlock();
    b1 = &tree.AddCondition(Title("b1"));
    b2 = &tree.AddCondition(Title("b2"));
    tree.Select({});
    c = &tree.AddCondition(Title("c"));
    tree.Select({});
    D = &tree.AddBlock();
    tree.Select({});
    e = &tree.AddCondition(Title("e"));
    // D is empty and therefore left out of what is stored.
    ASSERT_EQ(Stored(tree), "ANY{10002:a ANY{10002:b1 10002:b2} 10002:c 10002:e}");
  }

  TConditionTree tree;
  TConditionRow *a, *B, *b1, *b2, *c, *D, *e;
};

TEST_F(ConditionTreeTest, AddsWhereTheSelectionPoints) {
  tree.Select({b1});
  tree.AddCondition(Title("into B, after b2"));
  tree.Select({B});
  TConditionRow& nested = tree.AddBlock();
  EXPECT_EQ(nested.Text(), "Match any condition");
  EXPECT_EQ(tree.Selection(), std::vector<TConditionRow*>{&nested});
  tree.AddCondition(Title("into nested"));
  tree.SetMatchAll(nested, true);
  tree.SetMatchAll(tree.Top(), true);
  tree.Select({D});
  tree.AddCondition({0x40001});
  EXPECT_EQ(Stored(tree), "ALL{10002:a ANY{10002:b1 10002:b2 10002:into B, after b2 "
                          "ALL{10002:into nested}} 10002:c ANY{40001:} 10002:e}");
  EXPECT_EQ(tree.Top().Text(), "Match all conditions");
  EXPECT_EQ(tree.Rows().size(), 12u);
}

TEST_F(ConditionTreeTest, MovesUpAndDownTogetherWithoutPassingEachOther) {
  tree.Select({a, B}); // already first: neither moves
  tree.MoveUp();
  EXPECT_EQ(Stored(tree), "ANY{10002:a ANY{10002:b1 10002:b2} 10002:c 10002:e}");
  tree.Select({B, c}); // move as one
  tree.MoveUp();
  EXPECT_EQ(Stored(tree), "ANY{ANY{10002:b1 10002:b2} 10002:c 10002:a 10002:e}");
  tree.Select({b2, e});
  tree.MoveUp();
  EXPECT_EQ(Stored(tree), "ANY{ANY{10002:b2 10002:b1} 10002:c 10002:a 10002:e}");
  EXPECT_EQ(e->IndexInParent(), 3) << "e passed the empty block D";
  tree.Select({b2, D, e});
  tree.MoveDown(); // D and e are last together: they stay
  EXPECT_EQ(Stored(tree), "ANY{ANY{10002:b1 10002:b2} 10002:c 10002:a 10002:e}");
  EXPECT_EQ(D->IndexInParent(), 4);
}

TEST_F(ConditionTreeTest, MovesInToTheNearestBlockAboveAndOutAfterIt) {
  D->Expanded = false;
  tree.Select({c, e});
  tree.MoveIn(); // c into B (past no block), e into D (the nearest block above it)
  EXPECT_EQ(Stored(tree), "ANY{10002:a ANY{10002:b1 10002:b2 10002:c} ANY{10002:e}}");
  EXPECT_TRUE(D->Expanded);
  tree.Select({a});
  tree.MoveIn(); // no block above a
  EXPECT_EQ(a->Parent(), &tree.Top());

  tree.Select({b1, c});
  tree.MoveOut(); // right after B, in their order
  EXPECT_EQ(Stored(tree), "ANY{10002:a ANY{10002:b2} 10002:b1 10002:c ANY{10002:e}}");
  tree.Select({a});
  tree.MoveOut(); // a top-level row stays
  EXPECT_EQ(a->IndexInParent(), 0);

  // A block moves in with its rows.
  tree.Select({D});
  tree.MoveIn();
  EXPECT_EQ(Stored(tree), "ANY{10002:a ANY{10002:b2 ANY{10002:e}} 10002:b1 10002:c}");
}

TEST_F(ConditionTreeTest, RemovesSelectedRowsWithTheirRowsOnce) {
  tree.Select({b1, B, &tree.Top(), e}); // b1 goes with B; the top block stays
  tree.RemoveSelected();
  EXPECT_TRUE(tree.Selection().empty());
  EXPECT_EQ(Stored(tree), "ANY{10002:a 10002:c}");
  EXPECT_EQ(tree.Top().Children().size(), 3u); // a, c and the empty D
}

TEST_F(ConditionTreeTest, CommandsFollowTheSelection) {
  struct Case {
    std::vector<TConditionRow*> Selection;
    TConditionCommands Commands;
  };
  const auto commands = [](bool edit, bool remove, bool up, bool down, bool in, bool out) {
    TConditionCommands c;
    c.Edit = edit;
    c.Remove = remove;
    c.MoveUp = up;
    c.MoveDown = down;
    c.MoveIn = in;
    c.MoveOut = out;
    return c;
  };
  const Case cases[] = {
      {{}, commands(false, false, false, false, false, false)},
      {{&tree.Top()}, commands(true, false, false, false, false, false)},
      {{a}, commands(true, true, false, true, false, false)},
      {{c}, commands(true, true, true, true, true, false)},
      {{b1}, commands(true, true, false, true, false, true)},
      {{b2}, commands(true, true, true, false, false, true)},
      {{e}, commands(true, true, true, false, true, false)},
      {{a, B}, commands(false, true, false, true, false, false)},
      {{D, e}, commands(false, true, true, false, true, false)},
      // b1 moves with B: only B counts.
      {{B, b1}, commands(false, true, true, true, false, false)},
  };
  for (const Case& test : cases) {
    tree.Select(test.Selection);
    EXPECT_EQ(tree.Commands(), test.Commands) << "case " << (&test - cases);
  }
}

TEST_F(ConditionTreeTest, DropsOnlyOntoANestedBlockOutsideTheSelection) {
  tree.Select({B});
  EXPECT_FALSE(tree.CanDropOn(*B)) << "onto itself";
  EXPECT_FALSE(tree.CanDropOn(tree.Top())) << "the top block has no parent";
  EXPECT_FALSE(tree.CanDropOn(*c)) << "a condition";
  ASSERT_TRUE(tree.CanDropOn(*D));
  tree.DropOn(*D);
  EXPECT_FALSE(tree.CanDropOn(*B)) << "inside the dragged block";
  tree.Select({a, e});
  ASSERT_TRUE(tree.CanDropOn(*B));
  tree.DropOn(*B);
  EXPECT_EQ(Stored(tree), "ANY{10002:c ANY{ANY{10002:b1 10002:b2 10002:a 10002:e}}}");
  tree.Select({D});
  EXPECT_FALSE(tree.CanDropOn(*B)) << "B lies inside D now";
}

TEST(ConditionTreeStoreTest, EmptyBlocksAreLeftOut) {
  TConditionTree tree;
  tree.AddBlock();
  tree.AddBlock(); // a block holding only an empty block
  tree.Select({});
  tree.AddCondition({0x40001});
  TFilterState state;
  tree.Store(state);
  // Stored, the blocks would be conditions of no field that never match, emptying an AND.
  EXPECT_EQ(Describe(state.Conditions, state.And), "ANY{40001:}");
}

// A filter as stored: nested blocks of both kinds, every operand, and values that only the
// stored form holds (a block's own T, a condition's CAND, a condition of no field).
TFilterState StoredFilter() {
  TFilterState state;
  state.And = true;
  state.Conditions.Append().Assign(TFilterCriteria(0x10006, "Re: ", 0, 0));
  TFilterCriteria block(0x30000, "kept", 4, kDay);
  block.CAND = false;
  block.CRIT.Append().Assign(TFilterCriteria(0x20202, {}, 0, kDay + 0.5));
  TFilterCriteria inner;
  inner.CAND = true;
  inner.CRIT.Append().Assign(TFilterCriteria(0x30403, {}, 100000));
  inner.CRIT.Append().Assign(TFilterCriteria(0x50001, "Red"));
  block.CRIT.Append().Assign(inner);
  state.Conditions.Append().Assign(block);
  TFilterCriteria lone(0x40004);
  lone.CAND = true;
  state.Conditions.Append().Assign(lone);
  state.Conditions.Append().Assign(TFilterCriteria(0)); // an empty block stored earlier
  return state;
}

std::string Bytes(const TFilterState& state) {
  TFilter filter;
  filter.Assign(state.Clone());
  TQSWriter writer;
  filter.Write(writer);
  return writer.Data();
}

TEST(ConditionTreeStoreTest, LoadingAndStoringGivesTheSameFilter) {
  const TFilterState original = StoredFilter();
  TConditionTree tree;
  tree.Load(original);

  std::vector<std::string> texts;
  for (const TConditionRow* row : tree.Rows()) {
    texts.push_back(row->Text());
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Match all conditions", "Title begins with \"Re: \"",
                                      "Match any condition", "Received date is before 2024-03-01",
                                      "Match all conditions", "Size (bytes) is greater than 100000",
                                      "Color group isn't \"Red\"", "Message has attachment", ""}));

  std::vector<TConditionIcon> icons;
  for (const TConditionRow* row : tree.Rows()) {
    icons.push_back(row->Icon());
  }
  using I = TConditionIcon;
  EXPECT_EQ(icons, (std::vector<I>{I::Block, I::Text, I::Block, I::DateOrNumber, I::Block,
                                   I::DateOrNumber, I::StatusOrColor, I::StatusOrColor, I::None}));

  TFilterState rebuilt;
  tree.Store(rebuilt);
  EXPECT_EQ(Bytes(rebuilt), Bytes(original));

  // Editing after loading keeps the rest as it was.
  TConditionRow* title = tree.Rows()[1];
  tree.SetCondition(*title, {0x10007, "!", 0, 0});
  tree.Select({title});
  tree.MoveDown();
  tree.Store(rebuilt);
  EXPECT_EQ(Describe(rebuilt.Conditions, rebuilt.And),
            "ALL{ANY{20202: ALL{30403: 50001:Red}} 10007:! 40004: 0:}");
}

TEST(ConditionTreeStoreTest, LoadingReplacesTheRowsAndTheSelection) {
  TConditionTree tree;
  tree.AddCondition(Title("old"));
  TFilterState empty;
  tree.Load(empty);
  EXPECT_TRUE(tree.Selection().empty());
  EXPECT_EQ(tree.Focused(), nullptr);
  EXPECT_EQ(tree.Rows().size(), 1u);
  EXPECT_EQ(Stored(tree), "ANY{}");
}

} // namespace
} // namespace qs
