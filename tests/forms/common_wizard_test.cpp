// Tests of the wizard frame: which page Start, Next, Prev and GoToPage reach with pages
// skipped, what Hold does, and the button states after each step.
#include "forms/common_wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// TFiveStepWizard has five pages; each show is recorded with the direction it came from.
class TFiveStepWizard : public TfrmCommonWizard {
public:
  TFiveStepWizard() {
    for (const char* caption : {"A", "B && C", "D", "E", "F"}) {
      AddPage(caption);
    }
  }
  std::vector<std::string> Shows;
  bool RefuseLeaving = false;

protected:
  void PageShow(int page) override {
    const char* how = Direction() == TWizardDirection::Forward ? "+"
                      : Direction() == TWizardDirection::Back  ? "-"
                                                               : "=";
    Shows.push_back(how + std::to_string(page));
  }
  bool LeavePage(int /*page*/) override { return !RefuseLeaving; }
};

// Buttons writes the button states as four letters: P/p Prev enabled or not, N/n Next,
// C/c/- Cancel enabled, disabled or hidden, F/- Finish shown or not.
std::string Buttons(const TfrmCommonWizard& wizard) {
  const TWizardButtons b = wizard.Buttons();
  std::string text;
  text += b.PrevEnabled ? 'P' : 'p';
  text += b.NextEnabled ? 'N' : 'n';
  text += !b.CancelVisible ? '-' : (b.CancelEnabled ? 'C' : 'c');
  text += b.FinishVisible ? 'F' : '-';
  return text;
}

TEST(CommonWizardTest, SequencingWithSkippedPages) {
  struct TStep {
    const char* Action; // start, next, prev, goto3, skip0, skip3, unskip3
    int Page;
    const char* Buttons;
  };
  const std::vector<TStep> steps = {
      {"skip0", -1, "pNC-"}, // before Start nothing is active
      {"start", 1, "pNC-"},  // the first page is skipped: B is the first
      {"skip3", 1, "pNC-"},
      {"next", 2, "PNC-"},
      {"next", 4, "Pn-F"}, // E skipped: F is the
                           // last page
      {"prev", 2, "PNC-"},
      {"unskip3", 2, "PNC-"},
      {"next", 3, "PNC-"},
      {"next", 4, "Pn-F"},
      {"goto3", 3, "pNC-"}, // everything before E is skipped now
      {"prev", 3, "pNC-"},  // nowhere to go back to
  };
  TFiveStepWizard wizard;
  for (const TStep& step : steps) {
    const std::string action = step.Action;
    if (action == "start") {
      wizard.Start();
    } else if (action == "next") {
      wizard.Next();
    } else if (action == "prev") {
      wizard.Prev();
    } else if (action == "goto3") {
      wizard.GoToPage(3);
    } else if (action == "skip0") {
      wizard.SetSkip(0, true);
    } else if (action == "skip3") {
      wizard.SetSkip(3, true);
    } else if (action == "unskip3") {
      wizard.SetSkip(3, false);
    }
    EXPECT_EQ(wizard.ActivePage(), step.Page) << action;
    EXPECT_EQ(Buttons(wizard), step.Buttons) << action;
  }
  EXPECT_EQ(wizard.Shows, (std::vector<std::string>{"=1", "+2", "+4", "-2", "+3", "+4", "+3"}));
}

TEST(CommonWizardTest, HoldRunsTheShowHandlerAgainInsteadOfMoving) {
  TFiveStepWizard wizard;
  wizard.Start();
  wizard.SetHold(true);
  wizard.Next();
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), 0);
  EXPECT_EQ(wizard.Shows, (std::vector<std::string>{"=0", "+0", "+0"}));
  wizard.SetHold(false);
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), 1);
  EXPECT_EQ(wizard.Title(), "B & C");
  // Prev drops Hold.
  wizard.SetHold(true);
  wizard.Prev();
  EXPECT_FALSE(wizard.Hold());
  EXPECT_EQ(wizard.ActivePage(), 0);
}

TEST(CommonWizardTest, AllowedFlagsAndARefusedLeave) {
  TFiveStepWizard wizard;
  int changes = 0;
  wizard.OnChanged = [&] {
    ++changes;
  };
  wizard.Start();
  wizard.Next();
  wizard.SetButtonsAllowed(false); // a download runs
  EXPECT_EQ(Buttons(wizard), "pnc-");
  changes = 0;
  wizard.SetPrevAllowed(false); // no change: no refresh
  EXPECT_EQ(changes, 0);
  wizard.SetButtonsAllowed(true);
  EXPECT_EQ(Buttons(wizard), "PNC-");
  EXPECT_GT(changes, 0);
  // Next turns PrevAllowed and NextAllowed on again, even when the page refuses to be left.
  wizard.SetNextAllowed(false);
  wizard.RefuseLeaving = true;
  wizard.Next();
  EXPECT_EQ(wizard.ActivePage(), 1);
  EXPECT_EQ(Buttons(wizard), "PNC-");
}

} // namespace
} // namespace qs
