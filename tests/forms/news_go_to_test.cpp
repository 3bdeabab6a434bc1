// Tests of the steps of going to a news item: which question comes first, which answers
// stop, and that a walk through the questions ends.
#include "forms/news_go_to.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

using Step = TGoToStep;

// The cases fix the order in which NextGoToStep checks things. A failed quick filter is asked
// about before hidden deleted items. A target with Item false reaches Select even when Listable
// and PassesQuickFilter are false, so the item checks apply only when Item is true.
TEST(NewsGoToTest, EachSituationLeadsToItsQuestion) {
  // Each case starts from an item whose row is found and changes only the fields it names. The
  // first case leads to Select, so the other defaults of TGoToState must be Listable, passing the
  // filter and deleted items not hidden.
  const auto state = [](auto change) {
    TGoToState s;
    s.Item = true;
    s.RowFound = true;
    change(s);
    return s;
  };
  const struct {
    const char* Name;
    TGoToState State;
    Step Expected;
  } cases[] = {
      {"shown as things stand", state([](TGoToState&) {}), Step::Select},
      {"filtered out", state([](TGoToState& s) { s.PassesQuickFilter = false; }),
       Step::AskDisableQuickFilter},
      {"filter before deleted", state([](TGoToState& s) {
         s.PassesQuickFilter = false;
         s.DeletedHidden = true;
       }),
       Step::AskDisableQuickFilter},
      {"deleted and not shown", state([](TGoToState& s) { s.DeletedHidden = true; }),
       Step::AskShowDeleted},
      {"never listable", state([](TGoToState& s) { s.Listable = false; }), Step::Stop},
      {"a node alone ignores item checks", state([](TGoToState& s) {
         s.Item = false;
         s.Listable = false;
         s.PassesQuickFilter = false;
       }),
       Step::Select},
      {"not in the smart folder", state([](TGoToState& s) {
         s.RowFound = false;
         s.Tab = TTreeTab::SmartFolders;
       }),
       Step::AskSwitchToChannelTree},
      {"smart folder declined, root chosen", state([](TGoToState& s) {
         s.RowFound = false;
         s.Tab = TTreeTab::SmartFolders;
         s.SmartFolderAsked = true;
         s.RootChosen = true;
       }),
       Step::AskResetRootFolder},
      {"smart folder declined, no root", state([](TGoToState& s) {
         s.RowFound = false;
         s.Tab = TTreeTab::SmartFolders;
         s.SmartFolderAsked = true;
       }),
       Step::Stop},
      {"outside the chosen root", state([](TGoToState& s) {
         s.RowFound = false;
         s.Tab = TTreeTab::ChannelList;
         s.RootChosen = true;
       }),
       Step::AskResetRootFolder},
      {"root asked already", state([](TGoToState& s) {
         s.RowFound = false;
         s.RootChosen = true;
         s.RootFolderAsked = true;
       }),
       Step::Stop},
      {"no row and nothing to change", state([](TGoToState& s) { s.RowFound = false; }),
       Step::Stop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextGoToStep(c.State), c.Expected) << c.Name;
  }
}

// Walk answers every question as given and applies what a Yes changes, as the window does;
// the channel's row appears once the tab is the channel tree and no root restricts it.
std::vector<Step> Walk(TGoToState state, bool yes) {
  std::vector<Step> steps;
  // Ten rounds is more than the four questions plus a final step. A loop that keeps asking reaches
  // ADD_FAILURE instead of running forever.
  for (int guard = 0; guard < 10; ++guard) {
    // RowFound is recomputed each round from the tab and the root, so a Yes that switches the tab
    // or clears the root makes the row appear on the next call.
    state.RowFound = state.Tab != TTreeTab::SmartFolders && !state.RootChosen;
    const Step step = NextGoToStep(state);
    steps.push_back(step);
    switch (step) {
    case Step::AskDisableQuickFilter:
      // A No to the filter or deleted question ends the walk right after it.
      if (!yes) {
        return steps;
      }
      state.PassesQuickFilter = true;
      break;
    case Step::AskShowDeleted:
      if (!yes) {
        return steps;
      }
      state.DeletedHidden = false;
      break;
    case Step::AskSwitchToChannelTree:
      // The question is marked asked whatever the answer, so a No moves on to the root question
      // instead of repeating this one.
      state.SmartFolderAsked = true;
      if (yes) {
        state.Tab = TTreeTab::ChannelTree;
      }
      break;
    case Step::AskResetRootFolder:
      // The flag is set before the answer is checked; a No then ends the walk with this question
      // as the last step.
      state.RootFolderAsked = true;
      if (!yes) {
        return steps;
      }
      state.RootChosen = false;
      break;
    case Step::Select:
    case Step::Stop:
      return steps;
    }
  }
  ADD_FAILURE() << "the walk did not end";
  return steps;
}

// The start state has every obstacle at once. All Yes answers meet each question once in order and
// end on Select. All No answers stop after the first question.
TEST(NewsGoToTest, EveryQuestionIsAskedOnceAndTheWalkEnds) {
  TGoToState state;
  state.Item = true;
  state.PassesQuickFilter = false;
  state.DeletedHidden = true;
  state.Tab = TTreeTab::SmartFolders;
  state.RootChosen = true;
  EXPECT_EQ(Walk(state, true), (std::vector<Step>{Step::AskDisableQuickFilter, Step::AskShowDeleted,
                                                  Step::AskSwitchToChannelTree,
                                                  Step::AskResetRootFolder, Step::Select}));
  EXPECT_EQ(Walk(state, false), (std::vector<Step>{Step::AskDisableQuickFilter}));
  // With filter and deleted items cleared, the trace runs as follows. Round one is on SmartFolders
  // and asks to switch; No only sets SmartFolderAsked. Round two still has no row under the chosen
  // root and asks to reset; No returns.
  state.PassesQuickFilter = true;
  state.DeletedHidden = false;
  // No to the smart folder question still offers the root; No there stops.
  EXPECT_EQ(Walk(state, false),
            (std::vector<Step>{Step::AskSwitchToChannelTree, Step::AskResetRootFolder}));
}

// Each text is compared through std::string, so a step without a question must still return a
// non-null, empty text.
TEST(NewsGoToTest, QuestionsCarryTheirTexts) {
  EXPECT_EQ(std::string(GoToQuestion(Step::AskDisableQuickFilter)),
            "The news item could not be displayed because of the current Quick Filter options. "
            "Do you want to disable Quick Filter in order to proceed?");
  EXPECT_EQ(std::string(GoToQuestion(Step::AskResetRootFolder)),
            "The channel could not be displayed in current root folder. Do you want to reset the "
            "root folder?");
  EXPECT_EQ(std::string(GoToQuestion(Step::Select)), "");
}

} // namespace
} // namespace qs
